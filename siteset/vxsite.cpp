#include "vxsite.h"

#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>

#include "cli.h"
#include "dayfile.h"
#include "exit_status.h"
#include "file.h"
#include "filenames.h"
#include "names.h"
#include "platform/console.h"
#include "stations.h"
#include "text.h"

namespace {

constexpr const char* kSiteRange = "a station number runs from 0 to 255";
constexpr const char* kOffsetRange =
    "the offset byte holds -31 to 31, 100 to 131, 200 to 231 and 300 to 331";

// The access mode that asks whether a file may be read.
constexpr int kReadAccess = 4;

// The last day a month can have.
constexpr int kLastDay = 31;

void banner() {
  vx::put_text("\n     VARNOX system,  used with an IPS-42 ionosonde");
  vx::put_text("\n     VXSITE  station numbers and offsets of day files,  version 3");
  vx::put_text("\n     Ionospheric Station Records,  data reduction section");
  vx::put_text("\n Program  VXSITE  to change station numbers in data files.");
  vx::put_text("\n e.g.  \"VXSITE  JUN93  6\"  will change all JUN93.dd files");
  vx::put_text("\n                                  to  Station Number =  6.");
  vx::put_text("\n       \"VXSITE  JUN93  0  #\"  sets offset= #, for all files.");
  vx::put_text("\n       \"VXSITE  JUN93\"  to list Files (with old SiteNumber).\n");
}

// True when the text begins, after blanks and a sign, with a digit.
bool holds_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
}

// A site number is stored in one byte. 0 asks for no change.
bool site_fits(long site) {
  return site >= 0 && site <= 255;
}

// The offset byte codes hundreds in its top two bits and 0..31 in its low five,
// with bit 5 set; only offsets that read back as typed may be written, and 0
// itself is the code for "no offset recorded". The range is tested first so
// that no large number reaches the coding arithmetic.
bool offset_fits(long offset) {
  return offset >= -31 && offset <= 331 && vx::site_offset_storable(static_cast<int>(offset));
}

// The run's ending status once the operator is done: a header that could not
// be rewritten is a change asked for and not made.
vx::ExitStatus status_at_end(const Vxsite& s) {
  return s.header_not_rewritten ? vx::ExitStatus::error : vx::ExitStatus::success;
}

// The site number for the month to come, at the prompt; a reply that is no
// site number is refused and asked for again.
int ask_site() {
  for (;;) {
    vx::put_text("\nEnter new site number for these files: ");
    const std::string word = vx::scan_word();
    const long site = vx::read_decimal(word);
    if (holds_number(word) && site_fits(site)) return static_cast<int>(site);
    vx::print("\nSite number %s refused: %s.", word.c_str(), kSiteRange);
  }
}

// The month and its site number from the prompts; false when the operator
// ends the program with a name shorter than 2 characters.
bool ask_month(Vxsite& s) {
  vx::put_text("\nEnter file name to process [MMMYY only]: ");
  s.month_name = vx::scan_word();
  if (s.month_name.size() < 2) return false;
  s.new_site = ask_site();
  return true;
}

// Writes the changed file header back in place. Every byte but the site
// number and the offset code is written as it was read.
void rewrite(Vxsite& s, vx::File& day_file, const std::string& day_file_name,
             const vx::fhead& file_header) {
  const vx::Record out = vx::encode(file_header);
  if (!day_file.seek(0) || !day_file.write_all(out.data(), out.size())) {
    vx::print("\n#### Header of %s not rewritten: %s.", day_file_name.c_str(),
              std::strerror(day_file.error()));
    s.header_not_rewritten = true;
  }
}

enum class DayOutcome {
  next_day,    // the walk goes on with the next day
  month_ends,  // the file header could not be read: the month ends here
  empty_file,  // the file holds no ionogram: the program ends
};

// One day file: its line, and the new values written when asked for.
DayOutcome one_file(Vxsite& s, const std::string& day_file_name) {
  const char* name = day_file_name.c_str();
  // A change was asked for: a file that cannot be opened, or whose header
  // cannot be read, keeps its old values, and the run must say so in its status.
  const bool change_asked = s.writing_offset || s.new_site > 0;
  vx::File day_file = vx::File::open_update(day_file_name);
  if (!day_file.is_open()) {
    vx::print("\n#### Can't open file %s  ", name);
    vx::tell_system_reason(day_file_name, day_file.error());
    if (change_asked) s.header_not_rewritten = true;
    return DayOutcome::next_day;
  }
  vx::Record r;
  if (vx::read_record(day_file, r) != vx::ReadResult::ok) {
    vx::put_text("\n#### Error in file info.");
    if (day_file.error() != 0) vx::tell_system_reason(day_file_name, day_file.error());
    day_file.close();
    if (change_asked) s.header_not_rewritten = true;
    return DayOutcome::month_ends;
  }
  vx::fhead file_header = vx::decode_fhead(r);
  const vx::Site station = vx::getsite(file_header.fsite, vx::SiteVariant::vxsite);
  if (file_header.fnum == 0) {
    day_file.close();
    vx::print("\nFile %s is empty.", name);
    return DayOutcome::empty_file;
  }
  vx::print("\n%s  File= %s,  %d Ionograms.", station.name, name, file_header.fnum);
  vx::print("  SiteNum= %u", static_cast<unsigned>(station.site_number));
  if (file_header.fofset != 0 || s.writing_offset) {
    // A byte of 0 records no offset; decoded it would read -32, which no
    // operator ever typed, so a file without an offset shows 0 while its new
    // one is being written. Offsets below 0 (codes 1 to 31) are shown with
    // their sign.
    const int shown = file_header.fofset == 0 ? 0 : vx::site_offset_shown(file_header.fofset);
    vx::print("/Offset:%d", shown);
  }
  if (s.new_site > 0) {
    vx::print("; Change to %u.", static_cast<unsigned>(s.new_site));
    file_header.fsite = static_cast<std::uint8_t>(s.new_site);
  }
  if (s.writing_offset) {
    vx::print("=>%d.", s.new_offset);
    file_header.fofset = static_cast<std::uint8_t>(s.new_offset_code);
  }
  const bool changed = change_asked;
  if (changed) rewrite(s, day_file, day_file_name, file_header);
  if (!day_file.close()) {
    vx::print("\n#### Closing %s failed: %s.", name, std::strerror(day_file.error()));
    if (changed) {
      vx::print("\n#### Header of %s may not be on the disk.", name);
      s.header_not_rewritten = true;
    }
  }
  return DayOutcome::next_day;
}

// Every day of the month, 01 to 31; missing days are listed in runs, one line
// to a run. False when an empty day file ends the program.
bool walk_month(Vxsite& s) {
  bool listing_missing_run = false;
  for (int day = 1; day <= kLastDay; ++day) {
    const std::string day_file_name =
        s.month_name + "." + vx::kDayDigits[static_cast<std::size_t>(day - 1)];
    if (vx::access(day_file_name, kReadAccess) != 0) {
      if (listing_missing_run)
        vx::print("; %s", day_file_name.c_str());
      else
        vx::print("\nNo Data on %s", day_file_name.c_str());
      listing_missing_run = true;
      continue;
    }
    listing_missing_run = false;
    switch (one_file(s, day_file_name)) {
      case DayOutcome::next_day:
        break;
      case DayOutcome::month_ends:
        return true;
      case DayOutcome::empty_file:
        return false;
    }
  }
  return true;
}

// The command line's values; an error when one of them cannot be written.
vx::ExitStatus take_arguments(Vxsite& s, int argc, char** argv) {
  if (argc <= 1) return vx::ExitStatus::success;
  s.month_name = argv[1];
  if (argc > 2) {
    const long site = vx::read_decimal(argv[2]);
    if (!site_fits(site)) {
      vx::print("\nSite number %s refused: %s. No file is changed.", argv[2], kSiteRange);
      return vx::ExitStatus::error;
    }
    s.new_site = static_cast<int>(site);
  }
  if (argc > 3) {
    // The offset is written whenever it is given, so it must be one.
    const long offset = vx::read_decimal(argv[3]);
    if (!holds_number(argv[3]) || !offset_fits(offset)) {
      vx::print("\nOffset %s refused: %s. No file is changed.", argv[3], kOffsetRange);
      return vx::ExitStatus::error;
    }
    s.new_offset = static_cast<int>(offset);
    s.new_offset_code = vx::site_offset_code(s.new_offset);
    s.writing_offset = true;
  }
  return vx::ExitStatus::success;
}

vx::ExitStatus run(int argc, char** argv) {
  Vxsite s;
  vx::clrscr();
  banner();
  if (const vx::ExitStatus refused = take_arguments(s, argc, argv);
      refused != vx::ExitStatus::success)
    return refused;
  if (argc <= 1 || s.month_name.size() <= 2) {
    if (!ask_month(s)) return status_at_end(s);
  }
  for (;;) {
    if (!walk_month(s)) return vx::ExitStatus::stopped;
    vx::put_text("\n    Another Month to process ? [Y or N] ");
    const int answer = vx::getch();
    if (answer != 'Y' && answer != 'y') return status_at_end(s);
    if (!ask_month(s)) return status_at_end(s);
  }
}

}  // namespace

int vxsite_main(int argc, char** argv) {
  return vx::exit_code(run(argc, argv));
}
