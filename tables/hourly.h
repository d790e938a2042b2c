// Hourly values of a station month and their statistics.
//
// The hourly value of a characteristic is read from one ionogram: the one at
// the full hour; when there is none, the nearest one within 7 minutes of it
// (the earlier one when two are as near), on the same day. Without such an
// ionogram the hour has no value: it is the letter C when the recorder has no
// ionogram at all in that clock hour (HH:00 to HH:59) in either input, and
// empty otherwise. An ionogram on which the characteristic was not scaled
// gives an empty entry, or its letter alone when its source gave one.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "month_values.h"

namespace vxtab {

// One entry of an hourly table: a value in the characteristic's unit with its
// letters, a letter alone, or nothing.
struct Entry {
  std::optional<int> units;
  char qualifying = ' ';
  char descriptive = ' ';
  std::optional<Source> source;  // who scaled it; none for C and empty entries

  bool operator==(const Entry&) const = default;
};

// The five characters of a tabulated entry: the value right-aligned in three,
// then the qualifying letter or a blank, then the descriptive letter or a
// blank. Without a value the three are blank and the letters stand alone.
std::string entry_text(const Entry& entry);

using DayHours = std::array<Entry, 24>;

struct HourlyTable {
  int days = 0;
  // [characteristic][day - 1][hour]
  std::array<std::vector<DayHours>, kCharacteristicCount> entries;
  const DayHours& day(Characteristic c, int day_of_month) const {
    return entries[static_cast<std::size_t>(index_of(c))]
                  [static_cast<std::size_t>(day_of_month - 1)];
  }
};

// The maximum distance, in minutes, of an ionogram from the full hour it stands for.
inline constexpr int kHourWindowMinutes = 7;

HourlyTable hourly_table(const StationMonth& month);

// The statistics of one hour over the days of a month. Only entries with a
// value count; the result's letters are those carried by strictly more than
// half of the counted values, the qualifying and the descriptive letter each
// on its own.
struct HourStatistics {
  int count = 0;
  Entry median;
  Entry upper_quartile;      // the value of rank ceil(3n/4) of the n sorted values
  Entry lower_quartile;      // rank ceil(n/4)
  Entry upper_decile;        // rank ceil(9n/10)
  Entry lower_decile;        // rank ceil(n/10)
  std::optional<int> range;  // upper minus lower quartile
};

HourStatistics hour_statistics(std::span<const Entry> entries);

// The entries of one hour over the days of the month.
std::vector<Entry> hour_column(const HourlyTable& table, Characteristic c, int hour);

}  // namespace vxtab
