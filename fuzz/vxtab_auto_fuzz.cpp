// vxtab's reader of the autoscaler's CSV on arbitrary text: no crash or hang,
// every line accounted for (a bad one reported), and every value taken is the
// whole value field of a well-formed row of its line.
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
  const vxtab::ReadTally tally = vxtab::read_autoscaler_csv(text, "vxauto.csv", month);
  const std::vector<std::string_view> lines = vx::text_lines(text);
  vxfuzz::tally_adds_up(tally, lines.size());
  for (const vxtab::Problem& p : month.problems)
    vxfuzz::require(p.line >= 1 && p.line <= static_cast<int>(lines.size()));
  for (const auto& [key, ionogram] : month.ionograms) {
    vxfuzz::require(ionogram.in_auto && !ionogram.in_results);
    for (const auto& v : ionogram.auto_values) {
      if (!v) continue;
      vxfuzz::text_is_value(*v);
      const std::string_view line = lines[static_cast<std::size_t>(v->line - 1)];
      // Ten fields, and the seventh is the value's text.
      std::vector<std::string_view> fields;
      std::size_t start = 0;
      for (std::size_t comma; (comma = line.find(',', start)) != std::string_view::npos;
           start = comma + 1)
        fields.push_back(line.substr(start, comma - start));
      fields.push_back(line.substr(start));
      vxfuzz::require(fields.size() == 10);
      vxfuzz::require(fields[6] == v->value_text);
      vxfuzz::require(fields[9] == v->confidence);
    }
  }
  vxfuzz::products_hold(month);
  return 0;
}
