// The manifest of a month made from an archive: what a program wrote for one
// station month and from what, so that a later run knows whether the month
// is still as it left it.
//
//   VARNOX month manifest
//   program vxauto
//   version 1.0.0
//   options --sao
//   month 1993/JUN93
//   input 225760 1749123456123456789 JUN93.01
//   ...
//   output 1013221 1749123460987654321 JUN93.csv
//   ...
//   end
//
// An input or output line gives the file's size in bytes, its time of last
// change in nanoseconds since 1970 and its name (a name in its folder, or a
// label the program chooses: the rest of the line). The manifest is written
// whole (AtomicFile) after every output of the month is in place, so a month
// whose manifest is there was finished; one that was killed on the way has the
// manifest of the run before, which no longer describes its outputs.
//
// A month is up to date when its manifest was written by the same program and
// version with the same options, its inputs are now as the manifest lists
// them (the same files, each of the same size and time), and each output is
// still there as written. Comparing each input's own time with the one
// recorded catches more than comparing it with the outputs' time: a day file
// replaced by an older copy (copied with its time kept), a day added or
// removed, a results table edited, all show as changed inputs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exit_status.h"

namespace vx {

struct FileState {
  std::string name;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  bool operator==(const FileState&) const = default;
};

// The size and time of the file at `path` (stat through the OS seam), named
// `name` in the manifest; nothing when there is no such file.
std::optional<FileState> file_state(const std::string& path, std::string name);

struct MonthManifest {
  std::string program;  // "vxauto", "vxtab"
  std::string version;  // the suite's version
  std::string options;  // the options that shape the outputs, on one line
  std::string month;    // the job's name, e.g. "1993/JUN93"
  std::vector<FileState> inputs;
  std::vector<FileState> outputs;
  bool operator==(const MonthManifest&) const = default;
};

std::string manifest_text(const MonthManifest& manifest);
// Nothing for a text that is not a whole manifest.
std::optional<MonthManifest> parse_manifest(std::string_view text);

// The manifest at `path`; nothing when there is none or it is not a whole
// manifest (what a later run then takes as a month never finished).
std::optional<MonthManifest> read_manifest(const std::string& path);
std::optional<FileError> write_manifest(const std::string& path, const MonthManifest& manifest);

// Whether a month must be made again.
enum class MonthVerdict {
  up_to_date,
  not_made,         // no manifest, or one that cannot be read
  other_program,    // made by another program, version or with other options
  inputs_changed,   // an input added, gone, or of another size or time
  outputs_changed,  // an output gone, or of another size or time than written
};
// `wanted` holds the program, version, options, month and inputs of this run;
// the outputs are looked for in `output_folder` (with its trailing '/', or
// empty for the current folder).
MonthVerdict month_verdict(const std::optional<MonthManifest>& recorded,
                           const MonthManifest& wanted, const std::string& output_folder);

}  // namespace vx
