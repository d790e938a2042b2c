// vxsynth's command line: the options, read from one table, into the run.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>

#include "file.h"
#include "names.h"
#include "synth.h"
#include "text.h"

namespace vx::synth {

namespace {

// Turns the words of the command line into a filled Vxsynth run, or into a Refusal that says what
// is wrong. parse_args walks the arguments once: a word without a leading "--" goes to parse_name,
// and an option is looked up in kOptions, whose reader checks its value and stores it in the run.
// A reader judges its own value alone, because NAME and the other options may still follow. What
// depends on several of them waits for check_together, after the last argument. Throughout, an
// empty optional means success, and the first refusal ends the parsing.
const char* const kUsageText =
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
    "  --noisy         much noise and interference\n"
    "  --truth FILE    also write the true parameters as CSV (FILE is not put in DIR):\n"
    "                  file,inum,day,hour,minute,param,value,dl,scalable, a row for each\n"
    "                  of foE foF1 foF2 fmin foEs hE hF M3000 hEs hmF2 ymF2 hmE; value\n"
    "                  empty and scalable 0 where the picture shows none, dl the URSI\n"
    "                  descriptive letter\n"
    "  hard cases, on every ionogram where they can happen:\n"
    "  --blanketing-es       an opaque Es layer hides everything above it (A)\n"
    "  --spread-f            the F echoes spread upward (F)\n"
    "  --blackout            a fade-out: no echoes at all (B)\n"
    "  --strong-interference bands of columns full of echoes at all heights (S)\n"
    "  --f1-inflection       the F1 layer only an inflection, its trace without a cusp (L)\n"
    "  --busy                all of them mixed over the days and hours, seeded\n"
    "  --busy-days D[,D..]   month mode: the --busy mix on these days only\n"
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
bool number(std::string_view text, long& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  // from_chars skips no blanks and takes no plus sign, but it does take a minus, so callers that
  // need a lower bound must set it. "12x" stops at the x, short of the end, and is refused; a
  // number too large for long comes back as an error.
  auto [stop, error] = std::from_chars(text.data(), end, out);
  return error == std::errc() && stop == end;
}

// Both bounds are included. A number that parses but lies outside them has still been written to
// out, so out counts only after true.
bool number_in(std::string_view text, long lowest, long highest, long& out) {
  return number(text, out) && out >= lowest && out <= highest;
}

// A pair A:B of numbers.
bool pair_of(std::string_view text, long& first, long& second) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  // The split is at the first colon, so "10:20:30" fails on its second half, "20:30". The lower
  // bound 0 keeps negative offsets and counts out.
  return number_in(text.substr(0, colon), 0, 0x7FFFFFFF, first) &&
         number_in(text.substr(colon + 1), 0, 0x7FFFFFFF, second);
}

// Numbers lowest..highest separated by commas.
bool list_of(std::string_view text, long lowest, long highest, std::vector<int>& out) {
  // For "3,7" the first round stores 3 and leaves "7"; the second finds no comma, stores 7 and
  // ends. With no comma, substr(0, npos) is the whole rest. An empty item, as in "3,,7" or after a
  // trailing comma, is refused by number. Items are appended as they are read, so those before a
  // bad one stay in out.
  for (;;) {
    const auto comma = text.find(',');
    long n = 0;
    if (!number_in(text.substr(0, comma), lowest, highest, n)) return false;
    out.push_back(static_cast<int>(n));
    if (comma == std::string_view::npos) return true;
    text = text.substr(comma + 1);
  }
}

std::optional<Refusal> refuse(const std::string& reason) {
  return Refusal{reason};
}

// NAME: three letters of a month, two digits of the year, and for one day a
// dot and two digits of the day. Nothing else: where the files go is --dir.
std::optional<Refusal> parse_name(const std::string& name, Vxsynth& run) {
  const std::string bad = "'" + name +
                          "' is not a day-file name (MMMYY.DD, e.g. JUN93.05) or a month name "
                          "(MMMYY, e.g. JUN93)";
  const auto letter = [&](std::size_t i) {
    // The cast matters: isalpha and isdigit are undefined for a negative char, which a byte above
    // 127 can be.
    return std::isalpha(static_cast<unsigned char>(name[i])) != 0;
  };
  const auto digit = [&](std::size_t i) {
    return std::isdigit(static_cast<unsigned char>(name[i])) != 0;
  };
  // This must come before any letter() or digit() call, since those index name unchecked. Only the
  // lengths of "JUN93" and "JUN93.05" pass.
  if (name.size() != 5 && name.size() != 8) return refuse(bad);
  if (!letter(0) || !letter(1) || !letter(2) || !digit(3) || !digit(4)) return refuse(bad);
  // In capitals, so that a month in small letters ("nov93") is not taken for
  // the repaired copy's "n" prefix.
  std::string base = name.substr(0, 5);
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const MonthYear month_year = getmonth(base);
  // Month 0 is taken as no month, so three letters that name none are refused like any other bad
  // form.
  if (month_year.month == 0) return refuse(bad);
  run.month = month_year.month;
  run.year = month_year.year;
  // The base keeps the letters as typed; the capitals served only the lookup.
  run.base = name.substr(0, 5);
  // Day 0 stands for a whole month, and check_together tells the two modes apart by it. A day file
  // can't collide with it, as day 00 is refused below.
  run.day = 0;
  if (name.size() == 8) {
    if (name[5] != '.' || !digit(6) || !digit(7)) return refuse(bad);
    run.day = (name[6] - '0') * 10 + (name[7] - '0');
    if (run.day < 1 || run.day > 31) return refuse("'" + name + "': the day must be 01 to 31");
  }
  run.name = name;
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// The options. Each reads its value (when it takes one) into the run; `what`
// is the option and its value as typed, for the message.

using OptionReader = std::optional<Refusal> (*)(Vxsynth& run, const std::string& value,
                                                const std::string& what);

// One row of the table. The reader is a plain function pointer, so a lambda in a row must capture
// nothing.
struct Option {
  const char* name;
  // When false, parse_args leaves the next argument alone and hands the reader an empty value.
  bool takes_value;
  OptionReader read;
};

// An option whose number lowest..highest goes into one field of the run.
template <int Vxsynth::*field, long lowest, long highest>
std::optional<Refusal> read_number(Vxsynth& run, const std::string& value, const std::string& what,
                                   const char* says) {
  // The field is written only after the range check, so a refused value leaves it as it was. The
  // extra parameter, the message, keeps this function from fitting OptionReader; the table
  // therefore wraps it in lambdas.
  long n = 0;
  if (!number_in(value, lowest, highest, n)) return refuse(what + ": " + says);
  run.*field = static_cast<int>(n);
  return std::nullopt;
}

// A switch: the option alone sets a flag.
template <bool Vxsynth::*flag>
std::optional<Refusal> set_flag(Vxsynth& run, const std::string&, const std::string&) {
  // The member pointer is a template argument, so each flag gets a function of its own with the
  // signature the table needs.
  run.*flag = true;
  return std::nullopt;
}
template <bool HardCases::*flag>
std::optional<Refusal> set_case(Vxsynth& run, const std::string&, const std::string&) {
  run.hard_cases.*flag = true;
  return std::nullopt;
}

std::optional<Refusal> read_start(Vxsynth& run, const std::string& value, const std::string& what) {
  const std::string_view text = value;
  const auto colon = text.find(':');
  long hour = 0, minute = 0;
  // The hour may have one digit or two, the minute must have two: "9:05" passes, with the colon at
  // 1 and a size of 4, while "9:5" is refused for its length. The position of the colon is tested
  // before the substr calls that rely on it.
  if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() != colon + 3 ||
      !number_in(text.substr(0, colon), 0, 23, hour) ||
      !number_in(text.substr(colon + 1), 0, 59, minute))
    return refuse(what + ": the start must be a time HH:MM from 00:00 to 23:59");
  // Kept as minutes since midnight: 09:05 becomes 9 * 60 + 5 = 545.
  run.start = static_cast<int>(hour * 60 + minute);
  return std::nullopt;
}

std::optional<Refusal> read_seed(Vxsynth& run, const std::string& value, const std::string& what) {
  std::uint64_t seed = 0;
  const char* end = value.data() + value.size();
  // Parsed here and not through number(), because a signed long can't hold the upper half of the
  // 64-bit range. For an unsigned type from_chars also refuses a minus sign.
  auto [stop, error] = std::from_chars(value.data(), end, seed);
  if (value.empty() || error != std::errc() || stop != end)
    return refuse(what + ": the seed must be a number from 0 to 18446744073709551615");
  run.seed = seed;
  return std::nullopt;
}

std::optional<Refusal> read_height(Vxsynth& run, const std::string& value,
                                   const std::string& what) {
  long n = 0;
  if (!number(value, n) || (n != 32 && n != 64))
    return refuse(what + ": the height must be 32 or 64");
  run.height = static_cast<int>(n);
  return std::nullopt;
}

// Builds one damage entry and appends it to the run. Each kind fills only the members it uses, and
// the option as typed is kept in text, which check_together quotes when it refuses damage for a
// month.
std::optional<Refusal> read_damage(Vxsynth& run, Damage::Kind kind, const std::string& value,
                                   const std::string& what) {
  Damage damage;
  damage.kind = kind;
  damage.text = what;
  long a = 0, b = 0;
  switch (kind) {
    case Damage::Kind::lose:
    case Damage::Kind::insert:
      if (!pair_of(value, a, b)) return refuse(what + ": give OFFSET:N, two numbers");
      damage.offset = a;
      damage.count = b;
      break;
    case Damage::Kind::truncate:
      if (!number_in(value, 0, 0x7FFFFFFF, a))
        return refuse(what + ": give the new length in bytes");
      // The new length travels in count, the member that holds the number of bytes for lose and
      // insert.
      damage.count = a;
      break;
    case Damage::Kind::header_day:
      if (!number_in(value, 0, 255, a)) return refuse(what + ": the day must be 0 to 255");
      damage.value = a;
      break;
    case Damage::Kind::backwards:
    case Damage::Kind::duplicate:
      // Ionogram 1 has none before it to be compared with or copied from, hence the lower bound of
      // 2. The upper bound is one ionogram for each minute of a day.
      if (!number_in(value, 2, 1440, a))
        return refuse(what +
                      ": give an ionogram number from 2 (it is changed against the one before)");
      damage.ionogram = static_cast<int>(a);
      break;
    // No row of the table leads here: a set entry needs a field name and is built by read_field.
    case Damage::Kind::set:
      return refuse("unknown damage");
  }
  // Appending keeps the order of the command line, which the usage text promises for damage.
  run.damage.push_back(damage);
  return std::nullopt;
}

template <Damage::Kind kind>
std::optional<Refusal> damage_option(Vxsynth& run, const std::string& value,
                                     const std::string& what) {
  return read_damage(run, kind, value, what);
}

// --set K:FIELD=V (ionogram K, 0 for the file header) and --fset FIELD=V.
std::optional<Refusal> read_field(Vxsynth& run, std::string_view rest, int ionogram,
                                  const std::string& what) {
  Damage damage;
  damage.kind = Damage::Kind::set;
  damage.text = what;
  damage.ionogram = ionogram;
  const auto equals = rest.find('=');
  if (equals == std::string_view::npos) return refuse(what + ": give FIELD=V");
  damage.field = std::string(rest.substr(0, equals));
  // Ionogram 0 selects the file header, so "--set 0:fday=7" and "--fset fday=7" build the same
  // entry apart from its text.
  const bool file_header = ionogram == 0;
  // The name is checked against the one header it is meant for, so an ionogram field given with K
  // 0 is refused.
  if (!(file_header ? fhead_field(damage.field) : ihead_field(damage.field)))
    return refuse(what + ": '" + damage.field + "' is not a field of " +
                  (file_header ? "the file header (fnum fsize fsite fofset fyear fmonth fday fhour "
                                 "fminute fsecond fflags)"
                               : "an ionogram header (inum ilcol ircol iheight isize imonth iday "
                                 "ihour iminute isecond iflags)"));
  // number sets no range of its own, so the limits, negative values included, are left to
  // field_value_fits for the named field.
  if (!number(rest.substr(equals + 1), damage.value) ||
      !field_value_fits(damage.field, damage.value))
    return refuse(what + ": the value does not fit the field");
  run.damage.push_back(damage);
  return std::nullopt;
}

// A new option needs a row here and its lines in kUsageText; nothing ties the two together. When
// an option is repeated, a single value is overwritten by the later one, while --half, --busy-days
// and the damage options add to their lists.
const Option kOptions[] = {
    {"--clean", false, set_flag<&Vxsynth::clean>},
    {"--noisy", false, set_flag<&Vxsynth::noisy>},
    {"--blanketing-es", false, set_case<&HardCases::blanketing_es>},
    {"--spread-f", false, set_case<&HardCases::spread_f>},
    {"--blackout", false, set_case<&HardCases::blackout>},
    {"--strong-interference", false, set_case<&HardCases::strong_interference>},
    {"--f1-inflection", false, set_case<&HardCases::f1_inflection>},
    {"--busy", false, set_case<&HardCases::busy_mix>},
    {"--dir", true,
     [](Vxsynth& run, const std::string& value, const std::string&) -> std::optional<Refusal> {
       if (value.empty()) return refuse("--dir needs a directory");
       run.dir = value;
       return std::nullopt;
     }},
    {"--truth", true,
     [](Vxsynth& run, const std::string& value, const std::string&) -> std::optional<Refusal> {
       if (value.empty()) return refuse("--truth needs a file name");
       run.truth_file = value;
       return std::nullopt;
     }},
    {"--station", true,
     [](Vxsynth& run, const std::string& value, const std::string& what) {
       return read_number<&Vxsynth::station, 0, 255>(run, value, what,
                                                     "the site number must be 0 to 255");
     }},
    {"--interval", true,
     [](Vxsynth& run, const std::string& value, const std::string& what) {
       return read_number<&Vxsynth::interval, 1, 1440>(run, value, what,
                                                       "the interval must be 1 to 1440 minutes");
     }},
    {"--count", true,
     [](Vxsynth& run, const std::string& value, const std::string& what) {
       return read_number<&Vxsynth::count, 0, 1440>(run, value, what,
                                                    "the count must be 0 to 1440");
     }},
    {"--days", true,
     [](Vxsynth& run, const std::string& value, const std::string& what) {
       // Records that the option was given at all, so that check_together can refuse it beside a
       // day file. Setting it before the range check does no harm, since a refusal ends the
       // parsing.
       run.days_given = true;
       return read_number<&Vxsynth::days, 1, 31>(run, value, what, "the days must be 1 to 31");
     }},
    {"--offset", true,
     [](Vxsynth& run, const std::string& value, const std::string& what) {
       return read_number<&Vxsynth::offset, 0, 255>(run, value, what,
                                                    "the offset code must be 0 to 255");
     }},
    {"--start", true, read_start},
    {"--seed", true, read_seed},
    {"--height", true, read_height},
    {"--half", true,
     [](Vxsynth& run, const std::string& value, const std::string& what) -> std::optional<Refusal> {
       if (!list_of(value, 1, 1440, run.half_height))
         return refuse(what + ": give ionogram numbers from 1, separated by commas");
       return std::nullopt;
     }},
    {"--busy-days", true,
     [](Vxsynth& run, const std::string& value, const std::string& what) -> std::optional<Refusal> {
       // Only the widest range is checked here; the length of the run is not known until NAME and
       // --days have been read.
       if (!list_of(value, 1, 31, run.busy_days))
         return refuse(what + ": give days 1 to 31, separated by commas");
       return std::nullopt;
     }},
    {"--lose", true, damage_option<Damage::Kind::lose>},
    {"--insert", true, damage_option<Damage::Kind::insert>},
    {"--truncate", true, damage_option<Damage::Kind::truncate>},
    {"--header-day", true, damage_option<Damage::Kind::header_day>},
    {"--backwards", true, damage_option<Damage::Kind::backwards>},
    {"--duplicate", true, damage_option<Damage::Kind::duplicate>},
    {"--set", true,
     [](Vxsynth& run, const std::string& value, const std::string& what) -> std::optional<Refusal> {
       const std::string_view text = value;
       const auto colon = text.find(':');
       long ionogram = 0;
       // For "3:iday=7" the ionogram is 3 and read_field gets "iday=7".
       if (colon == std::string_view::npos || !number_in(text.substr(0, colon), 0, 1440, ionogram))
         return refuse(what + ": give K:FIELD=V, K the ionogram (0 for the file header)");
       return read_field(run, text.substr(colon + 1), static_cast<int>(ionogram), what);
     }},
    {"--fset", true,
     [](Vxsynth& run, const std::string& value, const std::string& what) {
       return read_field(run, value, 0, what);
     }},
};

// What the options say together, once all are read.
std::optional<Refusal> check_together(Vxsynth& run) {
  // Damage is for a day file only, --days and --busy-days for a month only; each is refused in the
  // other mode and not silently ignored.
  if (run.day == 0) {
    if (!run.damage.empty())
      return refuse("damage options (" + run.damage.front().text +
                    ") apply to one day file, not a month");
  } else if (run.days_given) {
    return refuse("--days applies to a month name, not to the day file " + run.name);
  } else if (!run.busy_days.empty()) {
    return refuse("--busy-days applies to a month name; for one day give --busy");
  }
  // Without --days the calendar decides: JUN93 has 30 days, so --busy-days 31 is refused. The year
  // is needed for February.
  const int last_day = run.days > 0 ? run.days : days_in_month(run.month, run.year);
  for (const int day : run.busy_days)
    if (run.day == 0 && day > last_day)
      return refuse(vx::format("--busy-days %d: the run has only %d days", day, last_day));
  const int ionograms = ionogram_count(run);
  // The last ionogram starts count - 1 intervals after the first and must do so before minute
  // 1440. From 00:00 every 15 minutes, 96 of them end at 95 * 15 = 1425 and pass; a 97th would
  // start at 1440. A count of 0 is left out, as it has no last ionogram.
  if (ionograms > 0 && run.start + (ionograms - 1) * run.interval >= 24 * 60)
    return refuse(vx::format("%d ionograms every %d minutes from %02d:%02d run past midnight",
                             ionograms, run.interval, run.start / 60, run.start % 60));
  for (const int k : run.half_height)
    if (k > ionograms)
      return refuse(vx::format("--half %d: the day has only %d ionograms", k, ionograms));
  return std::nullopt;
}

}  // namespace

// Overwrites only what the arguments mention, so run must arrive holding its defaults. After a
// refusal it may be partly filled and should not be used.
std::optional<Refusal> parse_args(int argc, char** argv, Vxsynth& run) {
  bool have_name = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A single dash does not make an option: "-x" is taken as NAME and refused by parse_name.
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      if (have_name) return refuse("more than one NAME: '" + run.name + "' and '" + arg + "'");
      if (auto refusal = parse_name(arg, run)) return refusal;
      have_name = true;
      continue;
    }
    // The match is exact, so neither a shortened name nor "--dir=X" is recognised.
    const auto option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                     [&](const Option& o) { return arg == o.name; });
    if (option == std::end(kOptions)) return refuse("unknown option " + arg);
    std::string value;
    if (option->takes_value) {
      if (i + 1 >= argc) return refuse(arg + " needs a value");
      // The next argument is the value whatever it looks like: "--dir --clean" names a directory
      // "--clean". Stepping i keeps the loop from reading the value again as an option or NAME.
      value = argv[++i];
    }
    if (auto refusal = option->read(run, value, arg + " " + value)) return refusal;
  }
  if (!have_name) return refuse("no NAME given");
  // Must follow the loop, so that the order of the options on the command line makes no
  // difference.
  if (auto refusal = check_together(run)) return refusal;
  // --clean wins over --noisy: make_ionogram draws no specks without noise and no stripes without
  // interference, however heavy_noise is set. The layer of --blanketing-es still appears, because
  // render also draws it when the layers are marked as blanketing.
  run.parts.noise = run.parts.interference = run.parts.sporadic = !run.clean;
  run.parts.heavy_noise = run.noisy;
  return std::nullopt;
}

// The text is a constant that lives as long as the program, so the caller may keep the pointer and
// must not free it.
const char* usage() {
  return kUsageText;
}

}  // namespace vx::synth
