// vxauto: autoscales a day file or a whole month into a CSV of proposed values.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "autoscale.h"
#include "cli.h"
#include "day_reader.h"

namespace vxauto {

// The long options of vxauto's own.
inline constexpr std::array<std::string_view, 12> kOwnOptions = {
    "--csv", "--profiles", "--sao",   "--results",   "--meridian", "--archive",
    "--out", "--jobs",     "--force", "--list-jobs", "--job",      "--month"};
// --help's text and the standard options.
extern const vx::ProgramUsage kUsage;

// The station's gyrofrequency at 120 km, by the site number in the file header,
// as the scaling's station table gives it.
double station_gyro(int fsite);

// Scales every ionogram of a day, with the second pass over the day. The grids
// are decoded one at a time: a day's grids are never all held at once.
std::vector<vx::autoscale::Scaling> scale_day(const Day& day);

// The CSV rows of one day: one per ionogram and parameter, in the order of the
// ionograms.
std::string day_rows(const std::string& file, const std::vector<DayIonogram>& ionograms,
                     const std::vector<vx::autoscale::Scaling>& scalings);

// What standard error says about a day: nothing for one read whole, else one
// line each (without the program's name) for what was wrong.
std::vector<std::string> day_report(const Day& day);

// Why the CSV may not be written as `target`, or nothing when it may: the
// target must not be one of the day files read (by device and inode, so also
// through a link or another spelling, and under the letter case the day-file
// lookup accepts), nor a folder, nor an existing file whose first line is not
// exactly the autoscaler's CSV header.
std::optional<std::string> target_refusal(const std::string& target,
                                          const std::vector<std::string>& day_files);

}  // namespace vxauto

// The program's body: vxauto NAME [--csv FILE] [--sao DIR] [--results FILE],
// or vxauto --archive ROOT --out DIR [...] (archive.h). Status 0 done, 1
// nothing to read, 2 an argument or the CSV's name was refused, or an output
// could not be written.
int vxauto_main(int argc, char** argv);
