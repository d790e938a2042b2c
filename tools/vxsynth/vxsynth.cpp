// vxsynth [options] NAME: the command line, and writing the files.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "file.h"
#include "names.h"
#include "synth.h"
#include "text.h"

namespace vx::synth {

namespace {

const char* const kUsage =
    "usage: vxsynth [options] NAME\n"
    "  NAME            a day file (JUN93.05) or a month (JUN93: every day of it)\n"
    "  --dir DIR       where to write (default: the current directory)\n"
    "  --station N     site number (default 1)\n"
    "  --interval MIN  minutes between ionograms (default 15)\n"
    "  --count N       ionograms per day (default: the rest of the day)\n"
    "  --start HH:MM   time of the first ionogram (default 00:00)\n"
    "  --days N        month mode: days 1..N\n"
    "  --seed N        random seed (default 1993)\n"
    "  --offset CODE   echo offset code (default 0)\n"
    "  --height 32     every ionogram with 32-byte columns (default 64)\n"
    "  --half K[,K..]  only these ionograms with 32-byte columns\n"
    "  --clean         no noise, interference or sporadic E\n"
    "  --busy          much noise and interference\n"
    "  --truth FILE    also write the true parameters as CSV (FILE is not put in DIR)\n"
    "  damage (one day file only), in the order given:\n"
    "  --lose OFFSET:N     remove N bytes at byte OFFSET\n"
    "  --insert OFFSET:N   insert N bytes 0x55 at OFFSET\n"
    "  --truncate N        cut the file to N bytes\n"
    "  --header-day D      the file header's day becomes D\n"
    "  --backwards K       ionogram K gets a time before ionogram K-1's\n"
    "  --duplicate K       ionogram K gets ionogram K-1's number\n"
    "  --set K:FIELD=V     a field of ionogram K's header (K 0: the file header)\n"
    "  --fset FIELD=V      a field of the file header\n";

// A whole decimal number, nothing before or after it.
bool number(std::string_view s, long& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

bool number_in(std::string_view s, long lo, long hi, long& out) {
  return number(s, out) && out >= lo && out <= hi;
}

// A pair A:B of numbers.
bool pair_of(std::string_view s, long& a, long& b) {
  const auto colon = s.find(':');
  if (colon == std::string_view::npos) return false;
  return number_in(s.substr(0, colon), 0, 0x7FFFFFFF, a) &&
         number_in(s.substr(colon + 1), 0, 0x7FFFFFFF, b);
}

// NAME: three letters of a month, two digits of the year, and for one day a
// dot and two digits of the day. Nothing else: where the files go is --dir.
std::string parse_name(const std::string& name, Vxsynth& v) {
  const std::string bad = "'" + name +
                          "' is not a day-file name (MMMYY.DD, e.g. JUN93.05) or a month name "
                          "(MMMYY, e.g. JUN93)";
  if (name.size() != 5 && name.size() != 8) return bad;
  for (int i = 0; i < 3; ++i)
    if (!std::isalpha(static_cast<unsigned char>(name[static_cast<std::size_t>(i)]))) return bad;
  if (!std::isdigit(static_cast<unsigned char>(name[3])) ||
      !std::isdigit(static_cast<unsigned char>(name[4])))
    return bad;
  v.month = 0;
  for (std::size_t m = 0; m < vx::kMonthAbbreviations.size(); ++m) {
    bool same = true;
    for (std::size_t i = 0; i < 3; ++i)
      same = same && std::tolower(static_cast<unsigned char>(name[i])) ==
                         std::tolower(static_cast<unsigned char>(vx::kMonthAbbreviations[m][i]));
    if (same) v.month = static_cast<int>(m) + 1;
  }
  if (v.month == 0) return bad;
  v.year = 1900 + (name[3] - '0') * 10 + (name[4] - '0');
  v.base = name.substr(0, 5);
  v.day = 0;
  if (name.size() == 8) {
    if (name[5] != '.' || !std::isdigit(static_cast<unsigned char>(name[6])) ||
        !std::isdigit(static_cast<unsigned char>(name[7])))
      return bad;
    v.day = (name[6] - '0') * 10 + (name[7] - '0');
    if (v.day < 1 || v.day > 31) return "'" + name + "': the day must be 01 to 31";
  }
  v.name = name;
  return {};
}

}  // namespace

std::string parse_args(int argc, char** argv, Vxsynth& v) {
  bool have_name = false;
  bool have_days = false;
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    if (opt == "--clean") {
      v.clean = true;
      continue;
    }
    if (opt == "--busy") {
      v.busy = true;
      continue;
    }
    if (opt.size() < 2 || opt.compare(0, 2, "--") != 0) {
      if (have_name) return "more than one NAME: '" + v.name + "' and '" + opt + "'";
      if (std::string e = parse_name(opt, v); !e.empty()) return e;
      have_name = true;
      continue;
    }
    if (i + 1 >= argc) return opt + " needs a value";
    const std::string val = argv[++i];
    const std::string what = opt + " " + val;
    long n = 0, a = 0, b = 0;
    if (opt == "--dir") {
      if (val.empty()) return "--dir needs a directory";
      v.dir = val;
    } else if (opt == "--station") {
      if (!number_in(val, 0, 255, n)) return what + ": the site number must be 0 to 255";
      v.station = static_cast<int>(n);
    } else if (opt == "--interval") {
      if (!number_in(val, 1, 1440, n)) return what + ": the interval must be 1 to 1440 minutes";
      v.interval = static_cast<int>(n);
    } else if (opt == "--count") {
      if (!number_in(val, 0, 1440, n)) return what + ": the count must be 0 to 1440";
      v.count = static_cast<int>(n);
    } else if (opt == "--start") {
      const auto colon = val.find(':');
      if (colon == std::string::npos || colon == 0 || colon > 2 || val.size() != colon + 3 ||
          !number_in(std::string_view(val).substr(0, colon), 0, 23, a) ||
          !number_in(std::string_view(val).substr(colon + 1), 0, 59, b))
        return what + ": the start must be a time HH:MM from 00:00 to 23:59";
      v.start = static_cast<int>(a * 60 + b);
    } else if (opt == "--days") {
      if (!number_in(val, 1, 31, n)) return what + ": the days must be 1 to 31";
      v.days = static_cast<int>(n);
      have_days = true;
    } else if (opt == "--seed") {
      std::uint64_t s = 0;
      const char* end = val.data() + val.size();
      auto [p, ec] = std::from_chars(val.data(), end, s);
      if (val.empty() || ec != std::errc() || p != end)
        return what + ": the seed must be a number from 0 to 18446744073709551615";
      v.seed = s;
    } else if (opt == "--offset") {
      if (!number_in(val, 0, 255, n)) return what + ": the offset code must be 0 to 255";
      v.offset = static_cast<int>(n);
    } else if (opt == "--height") {
      if (!number(val, n) || (n != 32 && n != 64)) return what + ": the height must be 32 or 64";
      v.height = static_cast<int>(n);
    } else if (opt == "--half") {
      std::string_view rest = val;
      for (;;) {
        const auto comma = rest.find(',');
        if (!number_in(rest.substr(0, comma), 1, 1440, n))
          return what + ": give ionogram numbers from 1, separated by commas";
        v.half.push_back(static_cast<int>(n));
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
      }
    } else if (opt == "--truth") {
      if (val.empty()) return "--truth needs a file name";
      v.truth = val;
    } else if (opt == "--lose" || opt == "--insert") {
      if (!pair_of(val, a, b)) return what + ": give OFFSET:N, two numbers";
      Damage d;
      d.kind = opt == "--lose" ? Damage::lose : Damage::insert;
      d.offset = a;
      d.count = b;
      d.text = what;
      v.damage.push_back(d);
    } else if (opt == "--truncate") {
      if (!number_in(val, 0, 0x7FFFFFFF, n)) return what + ": give the new length in bytes";
      Damage d;
      d.kind = Damage::truncate;
      d.count = n;
      d.text = what;
      v.damage.push_back(d);
    } else if (opt == "--header-day") {
      if (!number_in(val, 0, 255, n)) return what + ": the day must be 0 to 255";
      Damage d;
      d.kind = Damage::header_day;
      d.value = n;
      d.text = what;
      v.damage.push_back(d);
    } else if (opt == "--backwards" || opt == "--duplicate") {
      if (!number_in(val, 2, 1440, n))
        return what + ": give an ionogram number from 2 (it is changed against the one before)";
      Damage d;
      d.kind = opt == "--backwards" ? Damage::backwards : Damage::duplicate;
      d.k = static_cast<int>(n);
      d.text = what;
      v.damage.push_back(d);
    } else if (opt == "--set" || opt == "--fset") {
      Damage d;
      d.kind = Damage::set;
      d.text = what;
      std::string_view rest = val;
      if (opt == "--set") {
        const auto colon = rest.find(':');
        if (colon == std::string_view::npos || !number_in(rest.substr(0, colon), 0, 1440, n))
          return what + ": give K:FIELD=V, K the ionogram (0 for the file header)";
        d.k = static_cast<int>(n);
        rest = rest.substr(colon + 1);
      }
      const auto eq = rest.find('=');
      if (eq == std::string_view::npos) return what + ": give FIELD=V";
      d.field = std::string(rest.substr(0, eq));
      const bool known = d.k == 0 ? fhead_field(d.field) : ihead_field(d.field);
      if (!known)
        return what + ": '" + d.field + "' is not a field of " +
               (d.k == 0 ? "the file header (fnum fsize fsite fofset fyear fmonth fday fhour "
                           "fminute fsecond fflags)"
                         : "an ionogram header (inum ilcol ircol iheight isize imonth iday ihour "
                           "iminute isecond iflags)");
      if (!number(rest.substr(eq + 1), d.value) || !field_value_fits(d.field, d.value))
        return what + ": the value does not fit the field";
      v.damage.push_back(d);
    } else {
      return "unknown option " + opt;
    }
  }
  if (!have_name) return "no NAME given";
  if (v.day == 0) {
    if (!v.damage.empty())
      return "damage options (" + v.damage.front().text + ") apply to one day file, not a month";
  } else if (have_days) {
    return "--days applies to a month name, not to the day file " + v.name;
  }
  const int n_iono = ionogram_count(v);
  if (n_iono > 0 && v.start + (n_iono - 1) * v.interval >= 24 * 60)
    return vx::format("%d ionograms every %d minutes from %02d:%02d run past midnight", n_iono,
                      v.interval, v.start / 60, v.start % 60);
  for (const int k : v.half)
    if (k > n_iono) return vx::format("--half %d: the day has only %d ionograms", k, n_iono);
  v.parts.noise = v.parts.interference = v.parts.sporadic = !v.clean;
  v.parts.busy = v.busy;
  return {};
}

namespace {

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Writes the whole file or says why not.
std::string write_whole(const std::string& path, const void* data, std::size_t n) {
  File f = File::create(path);
  if (!f.is_open()) return "cannot create " + path + ": " + std::strerror(f.error());
  if (!f.write_all(data, n)) return "cannot write " + path + ": " + std::strerror(f.error());
  if (!f.close()) return "cannot write " + path + ": " + std::strerror(f.error());
  return {};
}

int fail(const std::string& message) {
  std::fprintf(stderr, "vxsynth: %s\n", message.c_str());
  std::fflush(stderr);
  return 2;
}

}  // namespace

}  // namespace vx::synth

int vxsynth_main(int argc, char** argv) {
  using namespace vx::synth;
  Vxsynth v;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (std::string e = parse_args(argc, argv, v); !e.empty()) {
    fail(e);
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(v.dir, ec);
  if (!std::filesystem::is_directory(v.dir))
    return fail("cannot make the directory " + v.dir +
                (ec ? ": " + ec.message() : std::string(": not a directory")));

  const int first = v.day != 0 ? v.day : 1;
  const int last = v.day != 0 ? v.day : (v.days > 0 ? v.days : days_in_month(v.month, v.year));
  std::string truth = kTruthHeader;
  for (int day = first; day <= last; ++day) {
    DayFile df = make_day(v, day);
    for (const Damage& d : v.damage)
      if (std::string e = apply_damage(df.bytes, d); !e.empty()) return fail(e);
    if (std::string e = write_whole(join(v.dir, df.name), df.bytes.data(), df.bytes.size());
        !e.empty())
      return fail(e);
    for (const TruthRow& r : df.truth) truth += truth_line(r);
  }
  if (!v.truth.empty())
    if (std::string e = write_whole(v.truth, truth.data(), truth.size()); !e.empty())
      return fail(e);
  return 0;
}
