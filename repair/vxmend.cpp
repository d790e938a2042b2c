// vxmend: start-up, the day-mode run, the end of a file and the end of a run.
#include "vxmend.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "cli.h"
#include "filenames.h"
#include "os.h"
#include "platform/console.h"
#include "platform/program.h"
#include "text.h"

namespace vxmend {

Outcome startup(Vxmend& v, int argc, char** argv) {
  vx::print("\n\t\"VXMEND mmmyy.dd snum\":-  READS  Varnox file, to  |snum|.");
  vx::print("\n\t   Then seeks for further Headers.  snum= 0 to check all.");
  vx::print("\n\t      snum  Negative, to  WRITE  New file=  Nmmmyy.dd.");
  vx::print("\n\t     \"VxMend mmmyy.dd -1\" will fix all data & headers.");
  vx::print("\n\t     \"VxMend mmmyy\" checks all month, ==> ScanFix.txt.");

  if (argc < 2 || argv[1] == nullptr || std::strlen(argv[1]) < 2)
    return ending(vx::ExitStatus::success);
  // The name is kept whole, however long.
  v.day_file_name = argv[1];
  // The count is a 16-bit number: read as atol reads it, then cut to 16 bits.
  if (argc > 2 && argv[2] != nullptr)
    v.count = static_cast<std::int16_t>(vx::read_decimal(argv[2]));

  v.path = vx::fnsplit(v.day_file_name);

  // JUN93, JUN93. and JUN93.5 name a month.
  if (v.path.ext.size() < 3) {
    if (Outcome end = month_setup(v)) return end;
  }

  if (v.count < 0) {
    v.write_mode = true;
    v.count = static_cast<std::int16_t>(-v.count);
    // No drive or directory: the copy lands in the current directory.
    v.repaired_name = "n" + v.path.name + v.path.ext;
    if (v.mode == Mode::day) vx::print("==> %s.", v.repaired_name.c_str());
  }

  // The date the file's name promises. A repaired copy's leading "n" is
  // skipped, so that nJUN93.05 is read as June 1993.
  const vx::NamedDate named = vx::named_date(v.path);
  v.expected_year = named.year;
  v.search.rules.month = named.month;
  v.search.rules.day = named.day;
  // The listing shows every minute as recorded, and the copy keeps it.
  v.search.rules.minute_checked = false;
  return std::nullopt;
}

bool open_day(Vxmend& v) {
  v.day_input.reset();
  v.read_failure_noted = false;
  // A directory opens on this system but is no day file; the old one refused it.
  struct stat st {};
  const std::string real = vx::resolve_name(v.day_file_name);
  if (vx::os::ops().stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
  vx::File f = vx::File::open_read(v.day_file_name);
  if (!f.is_open()) return false;
  auto in = std::make_unique<DayInput>(std::move(f));
  // The search steps back to candidates it has passed: an input that cannot be
  // positioned (a pipe) cannot be checked.
  if (in->file.tell() < 0) return false;
  v.day_input = std::move(in);
  return true;
}

std::size_t read_day(Vxmend& v, std::uint8_t* p, std::size_t n) {
  const std::size_t got = v.day_input->in.read(p, n);
  if (got < n) {
    // What can no longer be read is taken as zeros: a block read past the end
    // of the file, or cut by it, holds zeros behind its last byte.
    std::memset(p + got, 0, n - got);
    note_read_error(v);
  }
  return got;
}

void note_read_error(Vxmend& v) {
  if (v.day_input->in.error() == 0 || v.read_failure_noted) return;
  v.read_failed = true;
  v.read_failure_noted = true;
  vx::print("\nCan't read file %s: %s", v.day_file_name.c_str(),
            std::strerror(v.day_input->in.error()));
}

RunEnd made_file_failed(MadeFile file, vx::FileAction action, const std::string& name, int err) {
  return RunEnd{vx::ExitStatus::error, vx::FileError{action, name, err}, file};
}

namespace {

// vxmend's messages say "write" also for a file that could not be closed (its
// last bytes are written then).
const char* action_word(vx::FileAction action) {
  return action == vx::FileAction::close ? "write" : vx::action_name(action);
}

// The message of a file that vxmend makes and could not make or write; what
// could not be written of it is dropped, and it is closed as it stands.
void report_made_file_failure(Vxmend& v, MadeFile file, const vx::FileError& failure) {
  const char* action = action_word(failure.action);
  if (file == MadeFile::report) {
    vx::print("\nCan't %s report file %s: %s", action, failure.name.c_str(), failure.reason());
    vx::tell_on_stderr(failure.message());
    v.report_due = false;
    return;
  }
  // Without a system error the copy was refused: it would be the checked file.
  const char* reason =
      failure.system_error != 0 ? failure.reason() : "it is the file being checked";
  vx::print("\nCan't %s file %s: %s", action, failure.name.c_str(), reason);
  v.repaired.pending.clear();
  v.repaired.open = false;
  v.repaired.file.reset();  // its temporary file goes; an older copy stays
}

// Ends the run: what is open is flushed and closed, and any failure of that
// makes the status 2, as does a read error of a day file.
vx::ExitStatus finish(Vxmend& v, vx::ExitStatus status) {
  RepairedFile& copy = v.repaired;
  if (copy.open) {
    copy.open = false;
    const std::vector<std::uint8_t> rest = std::move(copy.pending);
    copy.pending.clear();
    // The keyboard input ended: the copy keeps what was written of it, with
    // the file header as it was first written.
    vx::AtomicFile& file = *copy.file;
    const std::string_view bytes(reinterpret_cast<const char*>(rest.data()), rest.size());
    if ((!bytes.empty() && !file.write(bytes)) || !file.commit()) {
      vx::print("\nCan't write file %s: %s", v.repaired_name.c_str(), file.failed()->reason());
      status = vx::ExitStatus::error;
    }
  }
  if (v.report_due) {
    if (const auto failure = save_report(v)) {
      // The report stays as it was (or is not there); every day was checked.
      vx::print("\nCan't write report file %s: %s", failure->name.c_str(), failure->reason());
      vx::tell_on_stderr(failure->message());
      status = vx::ExitStatus::error;
    }
  }
  v.day_input.reset();
  if (v.read_failed && status == vx::ExitStatus::success) status = vx::ExitStatus::error;
  return status;
}

// A day file from its header to its end.
RunEnd check_day_file(Vxmend& v) {
  if (!open_day(v)) {
    vx::print("\nCan't open file %s", v.day_file_name.c_str());
    vx::tell_why_unreadable(v.day_file_name);
    return ending(vx::ExitStatus::stopped);
  }
  if (Outcome end = check_header(v)) return *end;
  if (Outcome end = sequential(v)) return *end;
  if (Outcome end = search(v)) return *end;
  return end_of_day_file(v);
}

RunEnd work(Vxmend& v, int argc, char** argv) {
  if (Outcome end = startup(v, argc, argv)) return *end;
  if (v.mode == Mode::month) return month_walk(v);
  return check_day_file(v);
}

}  // namespace

void print_summary(const Vxmend& v) {
  if (v.mode == Mode::day) print_heading();
  vx::print("\n\t##FILE ENDS:  %s  has %d Valid ionogs [from %d]", v.day_file_name.c_str(),
            v.valid_count, v.announced_count);
  if (v.break_count != 0) vx::print(" -- %d breaks.", v.break_count);
}

RunEnd end_of_day_file(Vxmend& v) {
  print_summary(v);
  if (v.write_mode) {
    if (Outcome end = save_repaired(v)) return *end;
  }
  v.day_input.reset();
  return ending(vx::ExitStatus::success);
}

void print_heading() {
  vx::print("\n  inum:    lcol:   rcol:   nhits:  ");
  vx::print("size/16  mon-day   hr-min-sec flgs ##Blocks:");
}

void print_row(const Vxmend& v, const std::uint8_t* header, int offset_in_block) {
  // Each 16-bit field shows as its low byte, a comma and its high byte.
  const vx::ionhead h = vx::ionhead_at(header);
  vx::print("\n%3d,%3d%5d,%3d", h.n1, h.n2, h.l1, h.l2);
  vx::print("%4d,%3d%5d,%3d%5d,%3d", h.r1, h.r2, h.h1, h.h2, h.s1, h.s2);
  vx::print("%5d%4d %4d%4d%4d ", h.mon, h.day, h.hr, h.min, h.sec);
  vx::print("%4d #%5u+%2d", h.flg,
            static_cast<unsigned>(static_cast<std::uint16_t>(v.search.block_counter)),
            offset_in_block);
}

vx::ExitStatus run(Vxmend& v, int argc, char** argv) {
  RunEnd end;
  try {
    end = work(v, argc, argv);
  } catch (const vx::ProgramExit& e) {
    // The keyboard input ended while a key was awaited: what is written of
    // the repaired copy is kept.
    end = ending(static_cast<vx::ExitStatus>(e.status));
  }
  if (end.failure) report_made_file_failure(v, end.failed_file, *end.failure);
  return finish(v, end.status);
}

}  // namespace vxmend

int vxmend_main(int argc, char** argv) {
  vxmend::Vxmend v;
  return vx::exit_code(vxmend::run(v, argc, argv));
}
