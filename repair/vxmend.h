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
#include <string>
#include <vector>

#include "dayfile.h"
#include "file.h"

namespace vxmend {

inline constexpr int kDone = 0;
inline constexpr int kStopped = 1;
inline constexpr int kFileFailed = 2;

// The search window: three 16-byte slots. Candidates start in the middle slot
// and may run into the last one.
inline constexpr int kWindow = 48;
inline constexpr int kMiddle = 16;
inline constexpr int kLast = 32;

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
// pieces; a failed write ends the run with a message naming the file.
struct RepairedFile {
  vx::File file;
  std::vector<std::uint8_t> pending;
  bool open = false;
};

struct Vxmend {
  // The name as typed, and its parts.
  std::string datfile;
  std::string drive, dir, name, ext;
  std::string newfile = "n";

  std::int16_t snum = 20;  // count argument; 0: the search never stops for a key
  bool out = false;        // write mode
  std::int16_t day = 0;    // 0 in day mode; 100 + day of the month in month mode

  // What the headers must show.
  std::int16_t zyr = 0;
  std::uint8_t zmon = 0, zdy = 0;
  std::int16_t zht = 64;
  std::uint8_t zflg = 9;
  std::uint8_t lhr = 0, zmin = 0;  // time of the last trusted or accepted ionogram
  std::int16_t lnum = -1;          // inum of the last accepted ionogram

  std::int16_t ntotl = 0;  // fnum as read
  std::int16_t tnum = 0;   // valid ionograms counted
  std::int16_t tnew = 0;   // breaks counted
  bool badin = false;      // the file header was judged bad

  std::int16_t blocks = 0;  // block counter (printed as unsigned)
  std::int16_t nexhed = 0;  // what `blocks` must be when the next header is accepted
  std::int16_t size = 0;    // isize of the last ionogram read
  std::int64_t posn = 0;    // input position to return to after copying a found ionogram
  int prompt = 0;           // accepted headers since the last search prompt

  std::array<std::uint8_t, kWindow> ib{};  // search window
  std::array<std::uint8_t, 16> ip{};       // header buffer, and the writer's copy buffer
  vx::fhead file_header{};                 // the file header as read, then as corrected

  std::unique_ptr<DayInput> fp;
  RepairedFile outfile;

  // Month mode.
  vx::DosText ptx;           // ScanFix.txt
  std::int16_t lastday = 0;  // `day` when the last report line was written

  // Steps that cannot find a header are taken on the input's buffer in place
  // (off only to show that this changes nothing).
  bool run_ahead = true;

  // A read of the day file failed (not its end): the run ends with status 2.
  bool read_failed = false;
  bool read_noted = false;  // ... and has been reported for the file in hand
};

// The whole run on the given state; returns (or ends with) the exit status.
int run(Vxmend& v, int argc, char** argv);

// One header row (k = byte offset of the header in its block), or with k = 99
// the column heading.
void list(const Vxmend& v, const std::uint8_t* ip, int k);

// Start-up: the name and count, month set-up, the expected date.
void startup(Vxmend& v, int argc, char** argv);
// Opens datfile; false when it cannot be opened. A directory, or an input that
// cannot be positioned (a pipe), counts as such.
bool open_day(Vxmend& v);
// The file header check of every file.
void check_header(Vxmend& v);
// The trusted ionograms read one after another (day mode).
void sequential(Vxmend& v);
// The byte-wise search from the input's position to the end of the file.
void search(Vxmend& v);
// Summary after the search; ends the run in day mode.
void end_of_file(Vxmend& v);

// The field tests of a candidate header whose 16 bytes start at c.
bool field_test(const Vxmend& v, const std::uint8_t* c);
// False when the header's time runs backwards against the last one accepted.
bool time_order(const Vxmend& v, const std::uint8_t* c);

// Month mode.
void month_setup(Vxmend& v);
void month_report(Vxmend& v);  // the report line of the file just checked
[[noreturn]] void month_walk(Vxmend& v);

// The repaired copy.
void create_repaired(Vxmend& v);
void write_repaired(Vxmend& v, const std::uint8_t* p, std::size_t n);
// Copies the ionogram whose header and first two data blocks are in the
// window; false when the input ended inside it ("##EOF").
bool copy_found(Vxmend& v, int window_bytes);
void save_repaired(Vxmend& v);

// A read of the day file into p; fills what could not be read with zeros and
// returns how many bytes came.
std::size_t read_day(Vxmend& v, std::uint8_t* p, std::size_t n);
// After a short read: reports a read error of the day file (not its end), once.
void note_read_error(Vxmend& v);
// A key, without echo. If the keyboard input ends, what is written of the
// repaired copy is kept before the program ends.
int wait_key(Vxmend& v);
// Ends the run: flushes and closes what is open, reporting any failure.
[[noreturn]] void finish(Vxmend& v, int status);
// A file the program makes cannot be created or written: the message names
// it, and the run ends with status 2.
[[noreturn]] void repaired_failed(Vxmend& v, const char* what, int err);
[[noreturn]] void report_failed(Vxmend& v, const char* what, int err);

}  // namespace vxmend

int vxmend_main(int argc, char** argv);
