/*
 * Settles which scaled value stands for a characteristic, files ionograms by their minute of the
 * month, and checks month names. An operator's entry wins over the autoscaler's.
 */
#include "month_values.h"

#include <cctype>

#include "names.h"

namespace vxtab {

const char* source_name(Source source) {
  return source == Source::operator_scaled ? "operator" : "autoscaler";
}

bool Ionogram::reviewed_by_operator(Characteristic c) const {
  if (!in_results) return false;
  vx::results_table::CarriedColumns carried{};
  for (std::size_t i = 0; i < vx::results_table::kColumnCount; ++i) {
    const auto column = static_cast<vx::results_table::Column>(i);
    const auto& v =
        operator_values[static_cast<std::size_t>(index_of(characteristic_of_table_column(column)))];
    // An operator entry without a value does not count as carried.
    carried[i] = v && v->value;
  }
  return vx::results_table::row_decision(row_subject(c), carried) !=
         vx::results_table::RowDecision::not_the_rows;
}

const ScaledValue* Ionogram::merged(Characteristic c) const {
  const auto i = static_cast<std::size_t>(index_of(c));
  if (operator_values[i]) return &*operator_values[i];
  // Null here keeps the autoscaler's value from filling in what the operator reviewed and left
  // without an entry.
  if (reviewed_by_operator(c)) return nullptr;
  if (auto_values[i]) return &*auto_values[i];
  return nullptr;
}

Ionogram& StationMonth::ionogram(int day, int hour, int minute) {
  // Day 2 at 01:05 gives key 1440 + 60 + 5 = 1505; an hour above 23 or minute above 59 would share
  // another time's key.
  Ionogram& ionogram = ionograms[(day - 1) * 1440 + hour * 60 + minute];
  ionogram.day = day;
  ionogram.hour = hour;
  ionogram.minute = minute;
  return ionogram;
}

std::optional<MonthName> parse_month_name(const std::string& text) {
  // Three letters of the month and the last two digits of the year, as the
  // day files of the month are named (JUN93.01 ... JUN93.30).
  if (text.size() != 5) return std::nullopt;
  for (int i = 0; i < 3; ++i)
    if (!std::isalpha(static_cast<unsigned char>(text[static_cast<std::size_t>(i)])))
      return std::nullopt;
  if (!std::isdigit(static_cast<unsigned char>(text[3])) ||
      !std::isdigit(static_cast<unsigned char>(text[4])))
    return std::nullopt;
  const vx::MonthYear my = vx::getmonth(text);
  // The shape checks let any three letters through, so the month's range is tested too.
  if (my.month < 1 || my.month > 12) return std::nullopt;
  return MonthName{my.month, my.year};
}

}  // namespace vxtab
