/*
 * Checks the calendar arithmetic, the test of whether a time exists, the text form of a time, and
 * a sort that leaves records of equal time in their given order.
 */
#include "calendar.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(Calendar, LeapYearsAndTheDaysOfMonthsAndYears) {
  struct Case {
    int year, month, days;
  };
  // 1900 is divisible by 100 but not by 400, so it is no leap year; 2000 is one. Months outside 1
  // to 12 have 0 days.
  for (const Case& k : std::array<Case, 7>{{{1993, 6, 30},
                                            {1993, 2, 28},
                                            {1996, 2, 29},
                                            {1900, 2, 28},
                                            {2000, 2, 29},
                                            {1993, 0, 0},
                                            {1993, 13, 0}}}) {
    SCOPED_TRACE(std::to_string(k.year) + "-" + std::to_string(k.month));
    EXPECT_EQ(vx::days_in_month(k.year, k.month), k.days);
  }
  EXPECT_EQ(vx::day_of_year(1993, 1, 1), 1);
  // January to May of 1993 have 31+28+31+30+31 = 151 days, and the 5th of June makes 156.
  EXPECT_EQ(vx::day_of_year(1993, 6, 5), 156);
  EXPECT_EQ(vx::day_of_year(1996, 12, 31), 366);
}

TEST(Calendar, TimesThatExistAndTheirText) {
  EXPECT_TRUE(vx::time_exists({1996, 2, 29, 23, 59, 59}));
  EXPECT_FALSE(vx::time_exists({1993, 2, 29, 0, 0, 0}));
  EXPECT_FALSE(vx::time_exists({1993, 6, 5, 12, 60, 0}));
  // Years run from 1 to 9999.
  EXPECT_FALSE(vx::time_exists({0, 1, 1, 0, 0, 0}));
  EXPECT_FALSE(vx::time_exists({10000, 1, 1, 0, 0, 0}));
  EXPECT_EQ(vx::time_text({1993, 6, 5, 9, 0, 7}), "1993-06-05 09:00:07");
}

struct Stamped {
  vx::UtcTime time;
  int order;
};

TEST(Calendar, RecordsInTimeOrderKeepTheOrderOfTheSameTime) {
  const std::array<Stamped, 4> records = {{{{1993, 6, 5, 12, 0, 0}, 0},
                                           {{1993, 6, 5, 9, 0, 0}, 1},
                                           {{1993, 6, 5, 12, 0, 0}, 2},
                                           {{1993, 6, 4, 23, 45, 0}, 3}}};
  std::vector<int> order;
  // The result holds pointers into records, so the array must outlive it. Records 0 and 2 share a
  // time and stay in that order.
  for (const Stamped* r : vx::in_time_order(std::span<const Stamped>(records)))
    order.push_back(r->order);
  EXPECT_EQ(order, (std::vector<int>{3, 1, 0, 2}));
}

}  // namespace
