// The SAO.XML reader (libxml2) on arbitrary bytes: no crash, hang or leak,
// nothing fetched or expanded from outside, and every record read can be
// written again: the document reads back without a fault, and after one
// writing a record and its text stay as they are.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sao_xml.h"

namespace {

using vxfuzz::require;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  vxfuzz::absolute_artifacts(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vx::saoxml::ListRead list = vx::saoxml::parse_list(text);
  require(list.error || !list.records.empty());
  if (list.error) require(list.error->line >= 0 && !list.error->what.empty());
  for (const vx::saoxml::Record& r : list.records) {
    const std::vector<vx::saoxml::Record> one = {r};
    const std::string first = vx::saoxml::format_list(one);
    const vx::saoxml::ListRead again = vx::saoxml::parse_list(first);
    require(!again.error && again.records.size() == 1);
    const std::string second = vx::saoxml::format_list(again.records);
    require(second == first);
    const vx::saoxml::ListRead third = vx::saoxml::parse_list(second);
    require(!third.error && third.records == again.records);
  }
  return 0;
}
