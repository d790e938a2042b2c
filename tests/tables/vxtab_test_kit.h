// What vxtab's tests share: an empty station month of June 1993 to read
// into, and vxtab's body run in the test's process.
#pragma once

#include <string>
#include <vector>

#include "month_values.h"
#include "vxtab.h"

namespace vxtab {

inline StationMonth june_1993() {
  StationMonth month;
  month.month = 6;
  month.year = 1993;
  month.days_in_month = 30;
  return month;
}

struct VxtabRun {
  vx::ExitStatus status;
  std::string out;
  std::string err;
};

inline VxtabRun vxtab(const std::vector<std::string>& args) {
  VxtabRun r{};
  r.status = run_vxtab(args, r.out, r.err);
  return r;
}

}  // namespace vxtab
