/*
 * Takes file names and paths apart and puts them together by string work alone, without touching
 * the disk. The day functions split a path, change its extension and merge it again, so the rest
 * of the path stays as given. Months are read at two levels: getmonth accepts any text and reports
 * month 0 when it knows no match, while month_name and day_file_name check the form first and
 * return nothing for a misfit.
 */
#include "names.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

#include "text.h"

namespace vx {

const std::array<const char*, 12> kMonthAbbreviations = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const std::array<const char*, 13> kMonthHeadings = {"",     "JAN ", "FEB ", "MARCH",  "APRIL",
                                                    "MAY ", "JUNE", "JULY", "AUGUST", "SEPT",
                                                    "OCT ", "NOV ", "DEC "};

const std::array<const char*, 31> kDayDigits = {
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "14", "15", "16",
    "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31"};

std::string month_heading(int month) {
  if (month >= 1 && month <= 12) return kMonthHeadings[static_cast<std::size_t>(month)];
  return std::to_string(month);
}

namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

// The directory is cut off before the dot is looked for, so a dot in a folder name is not taken
// for an extension: "run.1/JUN93" has dir "run.1/", name "JUN93" and no extension. With several
// dots the last one counts.
PathParts fnsplit(std::string_view path) {
  PathParts p;
  std::string_view rest = path;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    p.drive = std::string(rest.substr(0, 2));
    rest.remove_prefix(2);
  }
  std::size_t last_sep = std::string_view::npos;
  for (std::size_t i = 0; i < rest.size(); ++i)
    if (is_separator(rest[i])) last_sep = i;
  if (last_sep != std::string_view::npos) {
    p.dir = std::string(rest.substr(0, last_sep + 1));
    rest.remove_prefix(last_sep + 1);
  }
  const std::size_t dot = rest.rfind('.');
  if (dot == std::string_view::npos) {
    p.name = std::string(rest);
  } else {
    p.name = std::string(rest.substr(0, dot));
    p.ext = std::string(rest.substr(dot));
  }
  return p;
}

std::string fnmerge(std::string_view drive, std::string_view dir, std::string_view name,
                    std::string_view ext) {
  std::string out;
  out.reserve(drive.size() + dir.size() + name.size() + ext.size() + 2);
  out += drive;
  out += dir;
  if (!dir.empty() && !is_separator(dir.back())) {
    // A directory given without its separator gets the one it already uses.
    out += dir.find('\\') != std::string_view::npos ? '\\' : '/';
  }
  out += name;
  if (!ext.empty() && ext.front() != '.') out += '.';
  out += ext;
  return out;
}

std::string fnmerge(const PathParts& p) {
  return fnmerge(p.drive, p.dir, p.name, p.ext);
}

std::string base_name(std::string_view path) {
  const PathParts p = fnsplit(path);
  return p.name + p.ext;
}

int getday(std::string_view name) {
  std::string ext = fnsplit(name).ext;
  if (ext.empty()) return 0;
  // The dot becomes a blank so that it is not read as part of the number.
  ext[0] = ' ';
  const long d = read_decimal(ext);
  if (d > INT_MAX) return INT_MAX;
  if (d < INT_MIN) return INT_MIN;
  return static_cast<int>(d);
}

std::string day_extension(int day) {
  // Room for the longest 32-bit int: a dot, 11 characters and the terminating null make 13.
  char buf[16];
  if (day >= 0 && day <= 99)
    std::snprintf(buf, sizeof buf, ".%02d", day);
  else
    std::snprintf(buf, sizeof buf, ".%d", day);
  return buf;
}

void setday(std::string& name, int day) {
  PathParts p = fnsplit(name);
  p.ext = day_extension(day);
  name = fnmerge(p);
}

void stepday(std::string& name, int step) {
  // Added as long long, because INT_MAX plus 1 would overflow an int before the clamp could act.
  const long long day = static_cast<long long>(getday(name)) + step;
  setday(name, static_cast<int>(std::clamp<long long>(day, INT_MIN, INT_MAX)));
}

MonthYear getmonth(std::string_view base_name) {
  std::string_view s = base_name;
  if (!s.empty() && s[0] == 'n') s.remove_prefix(1);
  MonthYear my;
  if (s.size() >= 3) {
    for (std::size_t m = 0; m < kMonthAbbreviations.size(); ++m) {
      bool same = true;
      for (std::size_t i = 0; i < 3; ++i)
        same = same && std::tolower(static_cast<unsigned char>(s[i])) ==
                           std::tolower(static_cast<unsigned char>(kMonthAbbreviations[m][i]));
      if (same) {
        my.month = static_cast<int>(m) + 1;
        break;
      }
    }
  }
  // substr(3) throws on a text shorter than three characters, so such a text gets an empty rest
  // instead.
  const std::string_view rest = s.size() >= 3 ? s.substr(3) : std::string_view{};
  const long y = read_decimal(rest);
  // The number is held within 100000 either way so that the sum fits an int. The century is fixed:
  // 93 gives 1993 and 05 gives 1905.
  my.year = static_cast<int>(1900 + (y > 100000 ? 100000 : (y < -100000 ? -100000 : y)));
  return my;
}

}  // namespace vx

namespace vx {

std::optional<std::string> month_name(std::string_view text) {
  if (text.size() != 5) return std::nullopt;
  if (!std::isdigit(static_cast<unsigned char>(text[3])) ||
      !std::isdigit(static_cast<unsigned char>(text[4])))
    return std::nullopt;
  // Capitals are set before getmonth is called, because getmonth drops a leading small "n":
  // "nov93" would be matched as "ov93" and give no month.
  std::string name(text);
  for (std::size_t i = 0; i < 3; ++i) {
    if (!std::isalpha(static_cast<unsigned char>(name[i]))) return std::nullopt;
    name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  }
  const MonthYear my = getmonth(name);
  if (my.month < 1 || my.month > 12) return std::nullopt;
  return name;
}

// The length test comes first and makes the fixed positions valid: five characters of month, the
// dot at 5, the digits at 6 and 7. The day is not held against the length of its month, so
// FEB93.31 passes.
std::optional<DayFileName> day_file_name(std::string_view base_name) {
  if (base_name.size() != 8 || base_name[5] != '.') return std::nullopt;
  const char tens = base_name[6], units = base_name[7];
  if (!std::isdigit(static_cast<unsigned char>(tens)) ||
      !std::isdigit(static_cast<unsigned char>(units)))
    return std::nullopt;
  const int day = (tens - '0') * 10 + (units - '0');
  if (day < 1 || day > 31) return std::nullopt;
  std::optional<std::string> month = month_name(base_name.substr(0, 5));
  if (!month) return std::nullopt;
  return DayFileName{std::move(*month), day};
}

}  // namespace vx
