/*
 * Turns the ionograms of a month into a table of entries by characteristic, day and hour, and
 * reduces one hour's entries to ranked statistics. hourly_table picks a single ionogram for an
 * hour and takes all characteristics from it; one that was not scaled there is not sought in a
 * neighbour. hour_column then gathers an hour over the days, and hour_statistics sorts and ranks
 * what it is given. The search relies on the ionograms being ordered by the minute of the month
 * that StationMonth::ionogram uses as key.
 */
#include "hourly.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vxtab {

// A value of 87 without letters gives " 87  ". The five characters hold only up to 999; a larger
// value would widen the text and shift the tables built from it.
std::string entry_text(const Entry& entry) {
  char text[8];
  if (entry.units)
    std::snprintf(text, sizeof text, "%3d%c%c", *entry.units, entry.qualifying, entry.descriptive);
  else
    std::snprintf(text, sizeof text, "   %c%c", entry.qualifying, entry.descriptive);
  return text;
}

namespace {

Entry entry_of(const ScaledValue* v, Characteristic c) {
  Entry e;
  if (v == nullptr) return e;
  if (v->value) e.units = to_units(c, *v->value);
  e.qualifying = v->qualifying;
  e.descriptive = v->descriptive;
  // A record with neither value nor letter leaves the source unset, so the entry equals an empty
  // one.
  if (e.units || e.qualifying != ' ' || e.descriptive != ' ') e.source = v->source;
  return e;
}

// The ionogram standing for a day's full hour, or none.
const Ionogram* ionogram_for_hour(const StationMonth& month, int day, int hour) {
  // The same key as in StationMonth::ionogram: day 2 at 03:00 is 1440 + 180 = 1620, and the search
  // runs from 1613 to 1627.
  const int full = (day - 1) * 1440 + hour * 60;
  const Ionogram* best = nullptr;
  // One more than the window, so that an ionogram exactly 7 minutes away still counts as nearer.
  int best_distance = kHourWindowMinutes + 1;
  auto it = month.ionograms.lower_bound(full - kHourWindowMinutes);
  for (; it != month.ionograms.end() && it->first <= full + kHourWindowMinutes; ++it) {
    // Keys run on over midnight: the window of day 2 at 00:00 begins at 1433, which is 23:53 of
    // day 1.
    if (it->second.day != day) continue;
    const int distance = std::abs(it->first - full);
    if (distance < best_distance) {  // strictly nearer: the earlier wins a tie
      best = &it->second;
      best_distance = distance;
    }
  }
  return best;
}

// Looks at the clock hour, not the window: an ionogram at 12:30 stands for no full hour, yet it
// keeps hour 12 from getting a C.
bool recorder_had_ionogram(const StationMonth& month, int day, int hour) {
  const int start = (day - 1) * 1440 + hour * 60;
  auto it = month.ionograms.lower_bound(start);
  return it != month.ionograms.end() && it->first < start + 60;
}

}  // namespace

HourlyTable hourly_table(const StationMonth& month) {
  HourlyTable table;
  table.days = month.days_in_month;
  for (auto& days : table.entries) days.assign(static_cast<std::size_t>(table.days), DayHours{});
  for (int day = 1; day <= table.days; ++day) {
    for (int hour = 0; hour < 24; ++hour) {
      const Ionogram* ionogram = ionogram_for_hour(month, day, hour);
      const bool no_record = ionogram == nullptr && !recorder_had_ionogram(month, day, hour);
      for (const CharacteristicInfo& c : characteristics()) {
        Entry& e = table.entries[static_cast<std::size_t>(index_of(c.id))]
                                [static_cast<std::size_t>(day - 1)][static_cast<std::size_t>(hour)];
        if (ionogram != nullptr)
          e = entry_of(ionogram->merged(c.id), c.id);
        else if (no_record)
          e.descriptive = 'C';  // no ionogram: a non-ionospheric reason
      }
    }
  }
  return table;
}

std::vector<Entry> hour_column(const HourlyTable& table, Characteristic c, int hour) {
  std::vector<Entry> column;
  for (int day = 1; day <= table.days; ++day)
    column.push_back(table.day(c, day)[static_cast<std::size_t>(hour)]);
  return column;
}

namespace {

// The letter carried by strictly more than half of the counted entries, or a blank.
char majority_letter(const std::vector<const Entry*>& counted, char Entry::*letter) {
  std::array<int, 128> tally{};
  // The mask keeps the index inside the 128 counters whatever the character. Blanks are tallied
  // too and so weigh against a letter: 5 U among 10 values give a blank, 6 give U.
  for (const Entry* e : counted) ++tally[static_cast<unsigned char>(e->*letter) & 0x7F];
  for (std::size_t l = 0; l < tally.size(); ++l)
    if (l != ' ' && 2 * tally[l] > static_cast<int>(counted.size())) return static_cast<char>(l);
  return ' ';
}

// Rank r (1-based) of n sorted values, for r = ceil(n * numerator / denominator).
int ranked(const std::vector<int>& sorted, int numerator, int denominator) {
  // The list must be sorted and not empty, since clamp needs n to be at least 1. The ceiling is
  // done in whole numbers: for n = 30 and 3/4, (90 + 3) / 4 gives rank 23.
  const int n = static_cast<int>(sorted.size());
  int rank = (n * numerator + denominator - 1) / denominator;
  rank = std::clamp(rank, 1, n);
  return sorted[static_cast<std::size_t>(rank - 1)];
}

}  // namespace

HourStatistics hour_statistics(std::span<const Entry> entries) {
  HourStatistics s;
  std::vector<const Entry*> counted;
  std::vector<int> values;
  for (const Entry& e : entries)
    if (e.units) {
      counted.push_back(&e);
      values.push_back(*e.units);
    }
  s.count = static_cast<int>(values.size());
  // Leaves the entries blank and the range unset, and keeps the ranking below from an empty list.
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  const char ql = majority_letter(counted, &Entry::qualifying);
  const char dl = majority_letter(counted, &Entry::descriptive);
  // The results carry no source, as they belong to no single scaler.
  auto with_letters = [&](int units) { return Entry{units, ql, dl, std::nullopt}; };
  const std::size_t n = values.size();
  const int median = n % 2 == 1 ? values[n / 2]
                                // the mean of the two middle values, rounded down
                                : (values[n / 2 - 1] + values[n / 2]) / 2;
  s.median = with_letters(median);
  s.upper_quartile = with_letters(ranked(values, 3, 4));
  s.lower_quartile = with_letters(ranked(values, 1, 4));
  s.upper_decile = with_letters(ranked(values, 9, 10));
  s.lower_decile = with_letters(ranked(values, 1, 10));
  s.range = *s.upper_quartile.units - *s.lower_quartile.units;
  return s;
}

}  // namespace vxtab
