#include "vxsite.h"

#include <cctype>
#include <cstring>
#include <string_view>

#include "cli.h"
#include "filenames.h"
#include "names.h"
#include "platform/console.h"
#include "platform/program.h"
#include "stations.h"
#include "text.h"

namespace {

// Exit status when a change asked for was not made: a value refused at the
// start, or a file header that could not be rewritten.
constexpr int kNotChanged = 2;

constexpr const char* kSiteRange = "a station number runs from 0 to 255";
constexpr const char* kOffsetRange =
    "the offset byte holds -31 to 31, 100 to 131, 200 to 231 and 300 to 331";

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

// The month and its site number from the prompts. A name shorter than 2
// characters ends the program.
void ask_month(Vxsite& s) {
  vx::put_text("\nEnter file name to process [MMMYY only]: ");
  s.datfile = vx::scan_word();
  if (s.datfile.size() < 2) vx::exit(s.failed ? kNotChanged : 0);
  s.newsite = ask_site();
}

// Writes the changed file header back in place. Every byte but the site
// number and the offset code is written as it was read.
void rewrite(Vxsite& s) {
  const vx::Record out = vx::encode(s.fp);
  if (!s.ptr.seek(0) || !s.ptr.write_all(out.data(), out.size())) {
    vx::print("\n#### Header of %s not rewritten: %s.", s.getfile.c_str(),
              std::strerror(s.ptr.error()));
    s.failed = true;
  }
}

// One day file: its line, and the new values written when asked for. Returns
// false when its header cannot be read, which ends the month.
bool one_file(Vxsite& s) {
  const char* fn = s.getfile.c_str();
  s.nodat = 0;
  s.ptr = vx::File::open_update(s.getfile);
  if (!s.ptr.is_open()) {
    vx::print("\n#### Can't open file %s  ", fn);
    vx::tell_system_reason(s.getfile, s.ptr.error());
    return true;
  }
  vx::Record r;
  if (vx::read_record(s.ptr, r) != vx::ReadResult::ok) {
    vx::put_text("\n#### Error in file info.");
    if (s.ptr.error() != 0) vx::tell_system_reason(s.getfile, s.ptr.error());
    s.ptr.close();
    return false;
  }
  s.fp = vx::decode_fhead(r);
  const vx::Site site = vx::getsite(s.fp.fsite, vx::SiteVariant::vxsite);
  s.insite = site.site_number;
  s.dsite = site.row;
  s.dname = site.name;
  s.bofset = s.fp.fofset;
  s.ntotl = s.fp.fnum;
  if (s.ntotl == 0) {
    s.ptr.close();
    vx::print("\nFile %s is empty.", fn);
    vx::exit(1);
  }
  vx::print("\n%s  File= %s,  %d Ionograms.", s.dname, fn, s.ntotl);
  vx::print("  SiteNum= %u", static_cast<unsigned>(s.insite));
  if (s.bofset != 0 || s.setofs) {
    // A byte of 0 records no offset; decoded it would read -32, which no
    // operator ever typed, so a file without an offset shows 0 while its new
    // one is being written.
    s.bofset = s.bofset == 0 ? 0 : vx::site_offset_shown(s.bofset);
    // Offsets below 0 (codes 1 to 31) are shown with their sign.
    vx::print("/Offset:%d", s.bofset);
  }
  if (s.newsite > 0) {
    vx::print("; Change to %u.", static_cast<unsigned>(s.newsite));
    s.fp.fsite = static_cast<std::uint8_t>(s.newsite);
  }
  if (s.setofs) {
    vx::print("=>%d.", s.offset);
    s.fp.fofset = static_cast<std::uint8_t>(s.fofset);
  }
  const bool writing = s.setofs || s.newsite > 0;
  if (writing) rewrite(s);
  if (!s.ptr.close()) {
    vx::print("\n#### Closing %s failed: %s.", fn, std::strerror(s.ptr.error()));
    if (writing) {
      vx::print("\n#### Header of %s may not be on the disk.", fn);
      s.failed = true;
    }
  }
  return true;
}

// Every day of the month, 01 to 31; missing days are listed in runs, one line
// to a run.
void walk_month(Vxsite& s) {
  for (s.day = 1; s.day <= 31; ++s.day) {
    s.getfile = s.datfile + "." + vx::kDayDigits[static_cast<std::size_t>(s.day - 1)];
    if (vx::access(s.getfile, 4) != 0) {
      if (s.nodat == 0)
        vx::print("\nNo Data on %s", s.getfile.c_str());
      else
        vx::print("; %s", s.getfile.c_str());
      s.nodat = 1;
      continue;
    }
    if (!one_file(s)) return;
  }
}

}  // namespace

int vxsite_main(int argc, char** argv) {
  Vxsite s;
  vx::clrscr();
  banner();
  if (argc > 1) {
    s.datfile = argv[1];
    if (argc > 2) {
      const long site = vx::read_decimal(argv[2]);
      if (!site_fits(site)) {
        vx::print("\nSite number %s refused: %s. No file is changed.", argv[2], kSiteRange);
        return kNotChanged;
      }
      s.newsite = static_cast<int>(site);
    }
    if (argc > 3) {
      // The offset is written whenever it is given, so it must be one.
      const long offset = vx::read_decimal(argv[3]);
      if (!holds_number(argv[3]) || !offset_fits(offset)) {
        vx::print("\nOffset %s refused: %s. No file is changed.", argv[3], kOffsetRange);
        return kNotChanged;
      }
      s.offset = static_cast<int>(offset);
      s.fofset = vx::site_offset_code(s.offset);
      s.setofs = true;
    }
  }
  if (argc <= 1 || s.datfile.size() <= 2) ask_month(s);
  for (;;) {
    walk_month(s);
    s.day = 1;
    s.nodat = 0;
    vx::put_text("\n    Another Month to process ? [Y or N] ");
    s.c = vx::getch();
    if (s.c != 'Y' && s.c != 'y') return s.failed ? kNotChanged : 0;
    ask_month(s);
  }
}
