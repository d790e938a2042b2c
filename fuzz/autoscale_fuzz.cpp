// The autoscaler and vxauto on fuzzed day files.
//
// Mode byte: bit 0 clear runs "vxauto JUN93.01", bit 0 set "vxauto JUN93" (the
// month, up to three days JUN93.01 to .03); bit 1 names the CSV "out/x.csv",
// in a folder that does not exist, so that the write fails. The key script is
// not used: vxauto asks nothing.
//
// What must hold besides the sanitizers' checks: vxauto ends with its own
// status (0, 1 or 2; 2 only when its CSV cannot be written) and changes no day
// file; and for every ionogram that can be read, every value the autoscaler
// gives is finite and inside the sounder's range (frequencies on the picture's
// frame, heights on its 800 km with any band about the value, M(3000) between
// 0 and the largest obliquity factor of a 3000 km path, confidences 0..1), and
// the fitted traces and the tabulated profile are finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "autoscale.h"
#include "day_reader.h"
#include "fuzz_support.h"
#include "physics.h"
#include "profile.h"
#include "vxauto.h"

namespace {
constexpr std::size_t kDays = 3;
constexpr int kDayOf[kDays] = {1, 2, 3};

namespace as = vx::autoscale;

void check_value(as::Parameter p, const as::Value& v) {
  if (!(v.confidence >= 0 && v.confidence <= 1)) std::abort();
  if (!v.value) return;
  const double x = *v.value;
  if (!std::isfinite(x)) std::abort();
  if (as::is_height(p)) {
    // h'E, h'F, h'Es and the profile's heights: on the picture's 800 km, the
    // band about the value.
    if (x < 0 || x > as::kHighestKm) std::abort();
    if (v.low && (!std::isfinite(*v.low) || *v.low < 0 || *v.low > x)) std::abort();
    if (v.high && (!std::isfinite(*v.high) || *v.high < x)) std::abort();
  } else if (p == as::Parameter::M3000) {
    if (x <= 0 || x > as::secant_3000(0)) std::abort();
  } else if (x < as::kLowestMHz || x > as::kHighestMHz) {
    std::abort();
  }
}

// The fitted traces and the profile drawn over the picture: finite.
void check_profile(const as::Scaling& s) {
  for (const auto* trace : {&s.fitted_ordinary, &s.fitted_extraordinary})
    for (const as::TracePoint& p : *trace)
      if (!std::isfinite(p.mhz) || !std::isfinite(p.km)) std::abort();
  if (s.has_profile)
    for (const as::ProfileRow& row : as::tabulate(s.profile, s.profile_band, 2.0, 50.0))
      if (!std::isfinite(row.mhz) || !std::isfinite(row.low) || !std::isfinite(row.high) ||
          row.low > row.mhz || row.high < row.mhz)
        std::abort();
}

void check_scalings(int days) {
  for (int d = 1; d <= days; ++d) {
    const vxauto::Day day = vxauto::read_day(vxfuzz::day_name(d));
    for (const as::Scaling& s : vxauto::scale_day(day)) {
      for (as::Parameter p : as::kAllParameters) check_value(p, s[p]);
      check_profile(s);
      for (const as::Trace& t : s.traces)
        for (const as::TraceCell& c : t.cells)
          if (c.column < 0 || c.column >= as::kColumns || c.row < 0 || c.row >= as::kRows)
            std::abort();
    }
  }
}

int call_vxauto(const std::vector<std::string>& args) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  return vxauto_main(static_cast<int>(copy.size()), argv.data());
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  vxfuzz::absolute_artifacts(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vxfuzz::Scratch scratch("vxauto");
  const vxfuzz::Input in = vxfuzz::split(data, size, kDays);
  vxfuzz::lay_out_days(in, kDayOf);

  const bool month = (in.mode & 1) != 0;
  const bool unwritable = (in.mode & 2) != 0;
  std::vector<std::string> args = {"vxauto", month ? "JUN93" : "JUN93.01"};
  if (unwritable) {
    args.emplace_back("--csv");
    args.emplace_back("out/x.csv");
  }
  const int status = call_vxauto(args);
  if (status != 0 && status != 1 && status != 2) std::abort();
  if (status == 2 && !unwritable) std::abort();
  vxfuzz::expect_days_unchanged(in, kDayOf);
  check_scalings(static_cast<int>(in.days.size()));
  return 0;
}
