// The calendar the suite dates ionograms by: leap years, the days of a month
// and of the year, and a time in Universal Time to the second, as the records
// for the data centres (SAO, SAO.XML) give it.
#pragma once

#include <algorithm>
#include <compare>
#include <span>
#include <string>
#include <vector>

namespace vx {

struct UtcTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  auto operator<=>(const UtcTime&) const = default;
};

bool is_leap_year(int year);
// The days of `month` (1 to 12) of `year`; 0 for a month that is none.
int days_in_month(int year, int month);
// The day of the year, 1 on the first of January.
int day_of_year(int year, int month, int day);
// Whether the time is a second of the years 1 to 9999 that exists (no 30
// February, no minute 60).
bool time_exists(const UtcTime& t);
// "1993-06-05 12:00:00".
std::string time_text(const UtcTime& t);

// The records of a day (anything with a `time`) in time order, those of the
// same time in the order given, as a day file of records lists them.
template <class Record>
std::vector<const Record*> in_time_order(std::span<const Record> records) {
  std::vector<const Record*> order;
  order.reserve(records.size());
  for (const Record& r : records) order.push_back(&r);
  std::stable_sort(order.begin(), order.end(),
                   [](const Record* a, const Record* b) { return a->time < b->time; });
  return order;
}

}  // namespace vx
