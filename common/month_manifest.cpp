/*
 * Turns the record of a finished month into lines of text and back, and compares it with the files
 * now on disk. The writer and the parser share one strict layout, so a change to either needs the
 * same change in the other. A caller collects the present inputs through file_state, reads the
 * recorded manifest and passes both to month_verdict, which looks up the recorded outputs itself.
 * Reading yields either a whole manifest or nothing, and nothing leads to the verdict not_made.
 */
#include "month_manifest.h"

#include <cerrno>

#include "atomic_file.h"
#include "file.h"
#include "os.h"

namespace vx {
namespace {

constexpr std::string_view kFirstLine = "VARNOX month manifest";

std::string file_line(std::string_view kind, const FileState& f) {
  return std::string(kind) + " " + std::to_string(f.size) + " " + std::to_string(f.modified_ns) +
         " " + f.name + "\n";
}

// A number of digits only; false for anything else.
bool read_number(std::string_view text, std::int64_t& out) {
  if (text.empty() || text.size() > 19) return false;
  std::int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  out = n;
  return true;
}

// "SIZE TIME NAME" of an input or output line.
std::optional<FileState> read_file_line(std::string_view rest) {
  // Only the first two spaces separate fields, so a name may itself hold spaces: "12 34 a b.csv"
  // gives size 12, time 34 and name "a b.csv".
  const std::size_t a = rest.find(' ');
  if (a == std::string_view::npos) return std::nullopt;
  const std::size_t b = rest.find(' ', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  FileState f;
  if (!read_number(rest.substr(0, a), f.size) ||
      !read_number(rest.substr(a + 1, b - a - 1), f.modified_ns))
    return std::nullopt;
  f.name = std::string(rest.substr(b + 1));
  if (f.name.empty()) return std::nullopt;
  return f;
}

}  // namespace

std::optional<FileState> file_state(const std::string& path, std::string name) {
  struct stat st {};
  // Any failure of stat, not just a missing file, gives nothing.
  if (os::ops().stat(path.c_str(), &st) != 0) return std::nullopt;
  FileState f;
  f.name = std::move(name);
  f.size = static_cast<std::int64_t>(st.st_size);
  // The seconds are widened to 64 bits before the multiplication: 1749123456 s and 123456789 ns
  // give 1749123456123456789.
  f.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                  static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  return f;
}

std::string manifest_text(const MonthManifest& m) {
  std::string text = std::string(kFirstLine) + "\n";
  text += "program " + m.program + "\n";
  text += "version " + m.version + "\n";
  // Without options the line is the bare word, with no space behind it; the parser accepts a
  // missing space for this key alone.
  text += "options" + (m.options.empty() ? "" : " " + m.options) + "\n";
  text += "month " + m.month + "\n";
  for (const FileState& f : m.inputs) text += file_line("input", f);
  for (const FileState& f : m.outputs) text += file_line("output", f);
  text += "end\n";
  return text;
}

std::optional<MonthManifest> parse_manifest(std::string_view text) {
  MonthManifest m;
  std::size_t at = 0;
  int line_number = 0;
  bool ended = false;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return std::nullopt;  // cut short
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (ended) return std::nullopt;  // nothing follows the end
    ++line_number;
    if (line_number == 1) {
      if (line != kFirstLine) return std::nullopt;
      continue;
    }
    const std::size_t space = line.find(' ');
    // Without a space, find returns npos and the key is the whole line.
    const std::string_view key = line.substr(0, space);
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    // The four fields come in their order, on lines 2 to 5.
    if (line_number <= 5) {
      static constexpr std::string_view kKeys[] = {"program", "version", "options", "month"};
      if (key != kKeys[line_number - 2]) return std::nullopt;
      if (space == std::string_view::npos && key != "options") return std::nullopt;
      std::string* fields[] = {&m.program, &m.version, &m.options, &m.month};
      *fields[line_number - 2] = std::string(rest);
    } else if (line == "end") {
      ended = true;
    } else if (key == "input" || key == "output") {
      std::optional<FileState> f = read_file_line(rest);
      if (!f) return std::nullopt;
      if (key == "input") {
        if (!m.outputs.empty()) return std::nullopt;  // inputs come first
        m.inputs.push_back(std::move(*f));
      } else {
        m.outputs.push_back(std::move(*f));
      }
    } else {
      return std::nullopt;
    }
  }
  // An empty text, or one that stops at a line boundary before "end", is refused here.
  if (!ended) return std::nullopt;
  return m;
}

std::optional<MonthManifest> read_manifest(const std::string& path) {
  File file = File::open_read(path);
  if (!file.is_open()) return std::nullopt;
  std::string text;
  char buffer[1 << 14];
  for (;;) {
    const std::size_t n = file.read(buffer, sizeof buffer);
    text.append(buffer, n);
    // A short read means the end or an error; the error is checked below, before anything is
    // parsed.
    if (n < sizeof buffer) break;
    if (text.size() > (1 << 22)) return std::nullopt;  // no manifest is this long
  }
  if (file.error() != 0) return std::nullopt;
  return parse_manifest(text);
}

std::optional<FileError> write_manifest(const std::string& path, const MonthManifest& manifest) {
  return write_file_atomically(path, manifest_text(manifest));
}

// The first difference found decides the verdict. The outputs of `wanted` are not consulted.
MonthVerdict month_verdict(const std::optional<MonthManifest>& recorded,
                           const MonthManifest& wanted, const std::string& output_folder) {
  if (!recorded) return MonthVerdict::not_made;
  if (recorded->program != wanted.program || recorded->version != wanted.version ||
      recorded->options != wanted.options || recorded->month != wanted.month)
    return MonthVerdict::other_program;
  // Vectors compare element by element, so the same inputs listed in another order count as
  // changed.
  if (recorded->inputs != wanted.inputs) return MonthVerdict::inputs_changed;
  for (const FileState& out : recorded->outputs) {
    // The recorded name is passed back in, so only size and time can differ.
    const std::optional<FileState> now = file_state(output_folder + out.name, out.name);
    if (!now || *now != out) return MonthVerdict::outputs_changed;
  }
  return MonthVerdict::up_to_date;
}

}  // namespace vx
