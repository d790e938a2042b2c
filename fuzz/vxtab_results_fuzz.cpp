// vxtab's reader of the operator's results table on arbitrary text: no crash
// or hang, every line accounted for (a bad one reported, the rows of another
// station's block reported together), and every value
// taken is the whole value field of a well-formed row of its line, so that a
// damaged or half-written line never reaches a median.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "text.h"
#include "vxtab_fuzz_checks.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  vxfuzz::absolute_artifacts(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  vxtab::StationMonth month = vxfuzz::june_1993();
  const vxtab::ReadTally tally = vxtab::read_results_table(text, "VARNOX.DAT", month);
  const std::vector<std::string_view> lines = vx::text_lines(text);
  vxfuzz::tally_adds_up(tally, lines.size());
  // A reported line is one problem; the rows of another station's block are
  // one problem for the block (at least one row each).
  const int runs = static_cast<int>(month.problems.size()) - tally.reported;
  vxfuzz::require(runs >= 0 && runs <= tally.other_stations);
  vxfuzz::require((runs == 0) == (tally.other_stations == 0));
  for (const vxtab::Problem& p : month.problems) {
    vxfuzz::require(p.line >= 1 && p.line <= static_cast<int>(lines.size()));
    vxfuzz::require(p.last_line == 0 ||
                    (p.last_line > p.line && p.last_line <= static_cast<int>(lines.size())));
  }
  for (const auto& [key, ionogram] : month.ionograms) {
    vxfuzz::require(ionogram.in_results && !ionogram.in_auto);
    vxfuzz::require(ionogram.day >= 1 && ionogram.day <= 30 && ionogram.hour < 24 &&
                    ionogram.minute < 60);
    for (const auto& v : ionogram.operator_values) {
      if (!v) continue;
      vxfuzz::require(v->value.has_value());
      vxfuzz::text_is_value(*v);
      const std::string_view line = lines[static_cast<std::size_t>(v->line - 1)];
      // The whole six-character field, blanks in front, is the value's text.
      vxfuzz::require(v->column + 6 <= line.size());
      std::string_view field = line.substr(v->column, 6);
      while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
      vxfuzz::require(field == v->value_text);
      const char ql = v->column + 6 < line.size() ? line[v->column + 6] : ' ';
      const char dl = v->column + 7 < line.size() ? line[v->column + 7] : ' ';
      vxfuzz::require(ql == v->qualifying && dl == v->descriptive);
    }
  }
  vxfuzz::products_hold(month);
  return 0;
}
