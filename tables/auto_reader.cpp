// Reading the autoscaler's CSV (its format and its row reader are the suite's
// one, common/autoscale_csv.h) into a month: the rows of the month are taken,
// with their values as written; the month of a row is the month of its day
// file's name; the value is empty when the autoscaler gave none (then its
// letters may still say why).
#include <vector>

#include "autoscale_csv.h"
#include "readers.h"
#include "text.h"

namespace vxtab {
namespace {

// A parameter of the CSV as vxtab tabulates it.
std::optional<Characteristic> characteristic_of(const vx::AutoscaleParam& param) {
  return characteristic_of_column(param.name);
}

// A letter field: blank for none.
char letter(char c) {
  return c == '\0' ? ' ' : c;
}

}  // namespace

ReadTally read_autoscaler_csv(std::string_view text, const std::string& file_name,
                              StationMonth& month) {
  const std::vector<std::string_view> lines = vx::text_lines(text);
  ReadTally tally;
  int number = 0;
  auto report = [&](std::string what) {
    month.problems.push_back({file_name, number, std::move(what)});
    ++tally.reported;
  };
  // A value is tabulated in three digits of its characteristic's unit.
  vx::AutoscaleRowLimits limits{
      .month = month.month,
      .year = month.year,
      .days_in_month = month.days_in_month,
      .value_fits =
          [](const vx::AutoscaleParam& param, double value) {
            // (A parameter vxtab does not tabulate is reported below.)
            const std::optional<Characteristic> c = characteristic_of(param);
            return !c || to_units(*c, value) <= 999;
          },
      .param_title =
          [](const vx::AutoscaleParam& param) {
            const std::optional<Characteristic> c = characteristic_of(param);
            return std::string(c ? info(*c).name : param.name);
          },
  };
  vx::AutoscaleCsvReader reader(std::move(limits));
  for (const std::string_view line : lines) {
    ++number;
    ++tally.lines;
    if (number == 1) {
      std::string_view header = line;
      if (header.starts_with("\xEF\xBB\xBF")) header.remove_prefix(3);  // a byte-order mark
      if (!vx::is_autoscale_csv_header(header)) {
        // One report for the whole file: none of its lines is taken.
        report("not the autoscaler's CSV header; the file is not read");
        tally.lines = static_cast<int>(lines.size());
        tally.reported = tally.lines;
        return tally;
      }
      ++tally.structure;
      continue;
    }
    if (line.empty()) {
      ++tally.blank;
      continue;
    }
    const vx::AutoscaleRowRead r = reader.read(line);
    if (r.verdict == vx::RowVerdict::other_month) {
      ++tally.other_months;
      continue;
    }
    if (r.verdict == vx::RowVerdict::problem) {
      report(r.problem);
      continue;
    }
    const vx::AutoscaleRow& row = r.row;
    const std::optional<Characteristic> c = characteristic_of_column(row.param);
    // The fitted profile's parameters (hmF2, ymF2, hmE and their bands) are
    // the autoscaler's own: no product tabulates them.
    if (!c && vx::autoscale_param(row.param) != nullptr) {
      ++tally.not_tabulated;
      continue;
    }
    if (!c) {
      report("row with an unknown parameter '" + row.param + "'");
      continue;
    }
    ScaledValue v;
    v.source = Source::autoscaler;
    v.value = row.value;
    if (row.value) v.value_text = std::string(r.value_text);
    v.qualifying = letter(row.ql);
    v.descriptive = letter(row.dl);
    v.confidence = std::string(r.conf_text);
    v.line = number;
    if (month.autoscaled_day_file.empty()) {
      const std::size_t slash = file_name.find_last_of('/');
      month.autoscaled_day_file =
          (slash == std::string::npos ? std::string() : file_name.substr(0, slash + 1)) + row.file;
    }
    Ionogram& ionogram = month.ionogram(row.day, row.hour, row.minute);
    ionogram.in_auto = true;
    ionogram.auto_values[static_cast<std::size_t>(index_of(*c))] = std::move(v);
    ++tally.taken;
  }
  return tally;
}

}  // namespace vxtab
