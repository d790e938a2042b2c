// The text products of a station month: the bulletin tables, the IIWG
// exchange record, the hourly records and the tidy CSV. Each is made whole in
// memory and written by the program body.
#pragma once

#include <string>

#include "hourly.h"
#include "month_values.h"
#include "station.h"

namespace vxtab {

// Who scaled the tabulated hourly values, in IIWG's words: "Manual" or
// "Automatic", and "Edited", "Non-edited" or "Mixed". Hand-scaled values alone
// are Manual and Edited; the autoscaler's alone are Automatic and Non-edited;
// both together are Automatic and Mixed (an autoscaled month partly checked).
struct ScalingMix {
  const char* scaling_type;
  const char* editing;
  int operator_values = 0;
  int autoscaler_values = 0;
};
ScalingMix scaling_mix(const HourlyTable& table);

struct MonthProducts {
  const StationMonth& month;
  const HourlyTable& table;
  const StationInfo& station;
};

std::string bulletin_text(const MonthProducts& p);
std::string iiwg_text(const MonthProducts& p);
std::string hourly_records_text(const MonthProducts& p);
std::string tidy_csv_text(const MonthProducts& p);

// "JUNE 1993": the month's name without the results table's padding.
std::string month_title(int month, int year);

}  // namespace vxtab
