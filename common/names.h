// Day-file names MMMYY.DD (JUN93.05 is the fifth of June 1993), the steps from
// one day's name to another's, the month names and the path splitting the
// programs use for it. A name may carry a drive and directory, in the DOS form
// the operators type (D:\DATA\JUN93.05) or as a POSIX path
// (/data/1993/JUN93.05); stepping a day keeps them and changes only the
// extension. Paths of any length are kept whole.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// A path split into drive (letter and colon), directory (with its trailing
// separator), base name and extension (with its dot); a missing part is empty.
struct PathParts {
  std::string drive;
  std::string dir;
  std::string name;
  std::string ext;
};

PathParts fnsplit(std::string_view path);
std::string fnmerge(const PathParts& parts);
// The name and extension of a path as fnsplit parts it: "JUN93.05" of
// "root/1993/JUN93.05".
std::string base_name(std::string_view path);
std::string fnmerge(std::string_view drive, std::string_view dir, std::string_view name,
                    std::string_view ext);

// Day number of a day-file name: the number in its extension (".05" gives 5),
// 0 when the extension holds none (no extension, ".X").
int getday(std::string_view name);

// Rewrites `name` to name another day of the same month: drive, directory and
// base name stay, the extension becomes the dot and the two digits of the day.
// Days outside 0..99 (stepping past them is possible in the analysis program)
// get their number written out whole (".-1", ".100").
void setday(std::string& name, int day);

// The previous (step -1) or next (step 1) day's name, by getday and setday. A
// name whose day number lies at the end of the range (an extension of more
// digits than an int holds reads as INT_MAX or INT_MIN) steps no further: it is
// written with that number.
void stepday(std::string& name, int step);

// The extension of day d: ".01" ... ".31".
std::string day_extension(int day);

// Month and year of a base name: a leading small "n" (the repaired copy's
// prefix) is skipped, the next three letters are matched against kMonthAbbreviations
// without regard to case (1..12, 0 for no match), and the year is 1900 plus the
// number after them.
struct MonthYear {
  int month = 0;
  int year = 1900;
};
MonthYear getmonth(std::string_view base_name);

// A month as the day files name it, MMMYY (JUN93), its letters in any case:
// the name as the suite writes it, in capitals ("JUN93"), or nothing for a
// name that is not three letters of a month and two digits.
std::optional<std::string> month_name(std::string_view text);

// A day-file name of the suite, MMMYY.DD (JUN93.05; jun93.05 as well, as the
// name lookup takes letter case): its month in capitals and its day, 1..31.
// Nothing for any other name: a repaired copy (nJUN93.05), a day that is no
// day of a month (JUN93.00, JUN93.32), one digit (JUN93.5), a longer name
// (JUN93.05.bak).
struct DayFileName {
  std::string month;
  int day = 0;
};
std::optional<DayFileName> day_file_name(std::string_view base_name);

// Month names. kMonthAbbreviations ("Jan" ... "Dec") reads month numbers out of
// file names; kMonthHeadings names the months in the results table's headings,
// row 0 empty, with the trailing blanks and unequal lengths it has always had.
extern const std::array<const char*, 12> kMonthAbbreviations;
extern const std::array<const char*, 13> kMonthHeadings;
// The heading name of any month number: numbers outside 1..12 have no row and
// are written as their number.
std::string month_heading(int month);

// Day strings "01" ... "31" of the station utility's month walk; row k-1 is day k.
extern const std::array<const char*, 31> kDayDigits;

}  // namespace vx
