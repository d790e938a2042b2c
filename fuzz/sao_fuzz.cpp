// The SAO 4.3 reader on arbitrary text: no crash or hang, the error names a
// line of the text, and every record read can be written again: its text
// reads back without a fault, and after one writing a record and its text
// stay as they are (nothing the reader takes falls across a field, and no
// count of the data index disagrees with the lines written).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "sao.h"

namespace {

using vxfuzz::require;

std::size_t line_count(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n + (!text.empty() && text.back() != '\n');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  vxfuzz::absolute_artifacts(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vx::sao::DayRead day = vx::sao::parse_day(text);
  if (day.error) {
    require(day.error->line >= 1 &&
            static_cast<std::size_t>(day.error->line) <= line_count(text) + 1);
    require(!day.error->what.empty());
  }
  for (const vx::sao::Record& r : day.records) {
    const std::string first = vx::sao::format_record(r);
    const vx::sao::DayRead again = vx::sao::parse_day(first);
    require(!again.error && again.records.size() == 1);
    // Once written, the record is one the format holds as it is.
    require(!vx::sao::record_problem(again.records[0]));
    const std::string second = vx::sao::format_record(again.records[0]);
    require(second == first);
    const vx::sao::DayRead third = vx::sao::parse_day(second);
    require(!third.error && third.records.size() == 1 && third.records[0] == again.records[0]);
  }
  return 0;
}
