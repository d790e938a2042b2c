// vxmend: checks a day file and, on request, writes a repaired copy.
//
// A day file's ionograms lie back to back on 16-byte blocks. When a recording
// loses or gains a few bytes (a tape drop-out, a glitch of the recorder's
// interface), every ionogram behind the damage is off the grid and the usual
// header walk reads garbage. vxmend checks the file header's date against the
// file's name, trusts the first ionograms as they come (the sequential stage),
// and then searches the rest of the file byte by byte for ionogram headers that
// pass a set of field and time-order tests, counting a break wherever a header
// is not where the previous ionogram's length put it. With a negative count it
// writes the repaired copy "n" + name: every trusted or found ionogram back on
// the grid, and the true count in the header. Given a month name it checks
// every day of the month and appends a line per day to ScanFix.txt.
//
// The file being checked is only ever read.
//
// Exit statuses: 0 after a complete run, after Esc at the search prompt, and
// when no file argument is given; 1 when the day file cannot be opened, after
// Esc at the date warning, and when the file ends among the trusted ionograms;
// 2 when the repaired copy or ScanFix.txt cannot be created or written, or the
// day file cannot be read (a read error, not its end); 3 when the keyboard
// input ends while a key is awaited.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "atomic_file.h"
#include "dayfile.h"
#include "exit_status.h"
#include "file.h"
#include "header_search.h"
#include "names.h"

namespace vxmend {

// Day mode checks (and may repair) one day file; month mode checks every day
// of a month into the report ScanFix.txt.
enum class Mode { day, month };

// The day file in hand, read through a buffer: the search reads 16 bytes at a
// time and steps back to a candidate's first byte, which inside the buffer
// costs no system call.
struct DayInput {
  vx::File file;
  vx::BufferedReader in;
  explicit DayInput(vx::File f) : file(std::move(f)), in(file) {}
  DayInput(const DayInput&) = delete;
  DayInput& operator=(const DayInput&) = delete;
};

// The repaired copy. Its blocks are gathered in memory and written in large
// pieces.
// The copy is written into a temporary file beside its name and renamed over
// it only when whole: a copy cut short by a full disk is never left under the
// name, and an older copy stays as it was.
struct RepairedFile {
  std::unique_ptr<vx::AtomicFile> file;
  std::vector<std::uint8_t> pending;
  bool open = false;
};

// Which file that vxmend makes could not be made or written.
enum class MadeFile { repaired_copy, report };

// Why a run ends. A failure of a file that vxmend makes is carried here up to
// the body, which reports it before it closes the rest.
struct RunEnd {
  vx::ExitStatus status = vx::ExitStatus::success;
  std::optional<vx::FileError> failure;
  MadeFile failed_file = MadeFile::repaired_copy;
};
// The end of a run with this status and no failure to report.
inline RunEnd ending(vx::ExitStatus status) {
  RunEnd end;
  end.status = status;
  return end;
}
// What a piece of the work leaves behind: nothing while the run goes on.
using Outcome = std::optional<RunEnd>;

struct Vxmend {
  // The name as typed (in month mode: of the day in hand), and its parts.
  std::string day_file_name;
  vx::PathParts path;
  std::string repaired_name = "n";

  // Count argument, made positive in write mode: the ionograms trusted, and
  // (when not 0) a prompt after every 10 accepted headers.
  std::int16_t count = 20;
  bool write_mode = false;
  Mode mode = Mode::day;
  int month_day = 0;  // month mode: the day of the file in hand, 1..31

  // The year the name promises (the file header must show it); the month and
  // day the headers must show are in the search's rules.
  std::int16_t expected_year = 0;

  std::int16_t announced_count = 0;  // fnum as read
  std::int16_t valid_count = 0;      // ionograms trusted or accepted
  std::int16_t break_count = 0;
  bool bad_header = false;  // the file header was judged bad

  int accepted_since_prompt = 0;

  // The header search: what the headers must show, the time and number of the
  // last trusted or accepted ionogram, the block counter (shown as unsigned)
  // and the window of 48 bytes.
  vx::HeaderSearch search;
  vx::fhead file_header{};  // as read, then as corrected

  std::unique_ptr<DayInput> day_input;
  RepairedFile repaired;

  // Month mode.
  // The check report ScanFix.txt: what it held before this run, and this run's
  // part (DOS text), written together at the end of the run into a temporary
  // file renamed over it, so that the report is whole with this run's part or
  // as it was, and a report that was not there is not left empty.
  std::string report_earlier;
  std::string report_text;
  bool report_due = false;    // the month walk began: the report is to be written
  int last_reported_day = 0;  // month_day when the last report line was written

  // Steps that cannot find a header are taken on the input's buffer in place
  // (off only to show that this changes nothing).
  bool run_ahead = true;

  // A read of the day file failed (not its end): the run ends with status 2.
  bool read_failed = false;
  bool read_failure_noted = false;  // ... and has been reported for the file in hand
};

// The whole run on the given state.
vx::ExitStatus run(Vxmend& v, int argc, char** argv);

// The column heading of the header rows.
void print_heading();
// One header row; offset_in_block is the byte offset of the header in its block.
void print_row(const Vxmend& v, const std::uint8_t* header, int offset_in_block);

// Start-up: the name and count, month set-up, the expected date.
Outcome startup(Vxmend& v, int argc, char** argv);
// Opens day_file_name; false when it cannot be opened. A directory, or an
// input that cannot be positioned (a pipe), counts as such.
bool open_day(Vxmend& v);
// The file header check of every file.
Outcome check_header(Vxmend& v);
// The trusted ionograms read one after another (day mode).
Outcome sequential(Vxmend& v);
// The byte-wise search from the input's position to the end of the file.
Outcome search(Vxmend& v);
// The search's hooks with the day file's read errors reported.
vx::SearchHooks search_hooks(Vxmend& v);
// The summary line after the search, in both modes.
void print_summary(const Vxmend& v);
// Day mode's end of the file: the repaired copy saved, and the run done.
RunEnd end_of_day_file(Vxmend& v);

// Month mode.
Outcome month_setup(Vxmend& v);
Outcome month_report(Vxmend& v);  // the report line of the file just checked
// The report with this run's part, under its name: nothing, or what failed.
std::optional<vx::FileError> save_report(Vxmend& v);
RunEnd month_walk(Vxmend& v);

// The repaired copy.
Outcome create_repaired(Vxmend& v);
Outcome write_repaired(Vxmend& v, const std::uint8_t* p, std::size_t n);
// What copying a found ionogram came to: whole, or cut by the end of the
// input ("##EOF", which ends the search), or the end of the run.
struct CopyResult {
  bool cut = false;
  Outcome end;
};
// Copies the ionogram the search found; the input then goes back behind the
// search window's bytes.
CopyResult copy_found(Vxmend& v, const vx::FoundHeader& found);
Outcome save_repaired(Vxmend& v);
// A failure of a file that vxmend makes, as the run's end.
RunEnd made_file_failed(MadeFile file, vx::FileAction action, const std::string& name, int err);

// A read of the day file into p; fills what could not be read with zeros and
// returns how many bytes came.
std::size_t read_day(Vxmend& v, std::uint8_t* p, std::size_t n);
// After a short read: reports a read error of the day file (not its end), once.
void note_read_error(Vxmend& v);

}  // namespace vxmend

int vxmend_main(int argc, char** argv);
