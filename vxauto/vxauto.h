// vxauto: autoscales a day file or a whole month into a CSV of proposed values.
#pragma once

#include <string>
#include <vector>

#include "autoscale.h"
#include "day_reader.h"

namespace vxauto {

inline constexpr const char* kCsvHeader = "file,inum,day,hour,minute,param,value,ql,dl,conf\n";

// The station's gyrofrequency at 120 km, by the site number in the file header,
// as the scaling's station table gives it.
double station_gyro(int fsite);

// The CSV rows of one day: eight per ionogram, in the order of the ionograms.
std::string day_rows(const std::string& file, const std::vector<DayIonogram>& ionograms,
                     const std::vector<vx::autoscale::Scaling>& scalings);

// Scales every ionogram of a day, with the second pass over the day.
std::vector<vx::autoscale::Scaling> scale_day(const Day& day);

}  // namespace vxauto

// The program: vxauto NAME [--csv FILE]. Status 0 done, 1 nothing to read,
// 2 the CSV could not be written (or the arguments were refused).
int vxauto_main(int argc, char** argv);
