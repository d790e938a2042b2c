#include "characteristics.h"

#include <cmath>

namespace vxtab {

const std::array<CharacteristicInfo, kCharacteristicCount>& characteristics() {
  static const std::array<CharacteristicInfo, kCharacteristicCount> table = {{
      {Characteristic::foF2, "foF2", "foF2", "00", "0.1 MHz", "MHz", 10.0},
      {Characteristic::M3000, "M(3000)F2", "M3000", "03", "0.01", "", 100.0},
      {Characteristic::foF1, "foF1", "foF1", "10", "0.01 MHz", "MHz", 100.0},
      {Characteristic::hF, "h'F", "hF", "16", "km", "km", 1.0},
      {Characteristic::foE, "foE", "foE", "20", "0.01 MHz", "MHz", 100.0},
      {Characteristic::hE, "h'E", "hE", "24", "km", "km", 1.0},
      {Characteristic::foEs, "foEs", "foEs", "30", "0.1 MHz", "MHz", 10.0},
      {Characteristic::hEs, "h'Es", "hEs", "34", "km", "km", 1.0},
      {Characteristic::fmin, "fmin", "fmin", "42", "0.1 MHz", "MHz", 10.0},
  }};
  return table;
}

const CharacteristicInfo& info(Characteristic c) {
  return characteristics()[static_cast<std::size_t>(index_of(c))];
}

std::optional<Characteristic> characteristic_of_column(std::string_view column) {
  for (const CharacteristicInfo& c : characteristics())
    if (column == c.column) return c.id;
  return std::nullopt;
}

namespace {

namespace table = vx::results_table;

struct OperatorColumn {
  table::Column column;
  Characteristic id;
};

// The operator's cursors: F1 foE, F2 foF (the F2 critical frequency), F3 fmin,
// F4 fEs, F5 h1 (h'E), F6 H2 (h'F), F7 the transmission curve's M(3000).
constexpr std::array<OperatorColumn, table::kColumnCount> kOperatorColumns = {{
    {table::Column::foE, Characteristic::foE},
    {table::Column::foF, Characteristic::foF2},
    {table::Column::fmin, Characteristic::fmin},
    {table::Column::fEs, Characteristic::foEs},
    {table::Column::h1, Characteristic::hE},
    {table::Column::H2, Characteristic::hF},
    {table::Column::M3000, Characteristic::M3000},
}};

}  // namespace

std::optional<Characteristic> characteristic_of_heading(std::string_view heading) {
  const std::optional<table::Column> column = table::column_of_name(heading);
  if (!column) return std::nullopt;
  return characteristic_of_table_column(*column);
}

Characteristic characteristic_of_table_column(vx::results_table::Column column) {
  for (const OperatorColumn& c : kOperatorColumns)
    if (c.column == column) return c.id;
  return Characteristic::foE;  // every column is in the list
}

vx::results_table::RowSubject row_subject(Characteristic c) {
  table::RowSubject subject;
  for (const OperatorColumn& column : kOperatorColumns)
    if (column.id == c) subject.column = column.column;
  subject.sporadic_e_height = c == Characteristic::hEs;
  return subject;
}

int to_units(Characteristic c, double value) {
  // A hair above the product, so that a half written in decimal (8.65 MHz in
  // 0.1 MHz) rounds up although its binary value lies just below it.
  return static_cast<int>(std::lround(value * info(c).units_per_value + 1e-9));
}

}  // namespace vxtab
