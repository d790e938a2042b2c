// ah_model DIR BASE DAYS [--busy] [--seed N] [--truth FILE] [--site N] [--dip DEG]
//          [--interval MIN]
// A month of day files from the Appleton-Hartree ionosphere model (an
// ionogram every 15 minutes by default), with its truth in long form.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ah_model.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: ah_model DIR BASE DAYS [--busy] [--seed N] [--truth FILE] [--site N] "
                 "[--dip DEG] [--interval MIN]\n");
    return 2;
  }
  vxah::Options options;
  std::string truth = std::string(argv[1]) + "/truth.csv";
  int site = options.station.site, interval = 15;
  double dip = options.station.dip_degrees;
  for (int i = 4; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--busy")
      options.busy = true;
    else if (a == "--seed" && has_value)
      options.seed = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--truth" && has_value)
      truth = argv[++i];
    else if (a == "--site" && has_value)
      site = std::atoi(argv[++i]);
    else if (a == "--dip" && has_value)
      dip = std::atof(argv[++i]);
    else if (a == "--interval" && has_value)
      interval = std::atoi(argv[++i]);
    else {
      std::fprintf(stderr, "ah_model: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  const int days = std::atoi(argv[3]);
  if (days < 1 || days > 31 || interval < 1 || interval > 1440 || site < 0 || site > 255) {
    std::fprintf(stderr,
                 "ah_model: DAYS must be 1 to 31, the interval 1 to 1440, the site 0 to 255\n");
    return 2;
  }
  options.station = vxah::station_of(site, dip);
  if (auto error = vxah::write_month(argv[1], argv[2], days, interval, options, truth)) {
    std::fprintf(stderr, "ah_model: %s\n", error->message().c_str());
    return 2;
  }
  return 0;
}
