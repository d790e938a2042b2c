// Scores vxauto's CSV against a truth CSV (bench/score.h tells what is
// measured), one table per month, and draws the confidence plot of all the
// months given (a model's normal and busy month) when asked.
//
//   autoscale_score [--plot FILE.png] [--title TEXT] TRUTH.csv VXAUTO.csv [TITLE]
//                   [TRUTH.csv VXAUTO.csv [TITLE]]...
//
// Each TITLE is the heading of its month's tables (a pair without a title
// gets none). Exit status 0, or 2 when a file cannot be read or is not of its
// form, or the plot cannot be written.
#include <cstdio>
#include <string>
#include <vector>

#include "score.h"

int main(int argc, char** argv) {
  std::string plot, plot_title;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--plot" && i + 1 < argc)
      plot = argv[++i];
    else if (a == "--title" && i + 1 < argc)
      plot_title = argv[++i];
    else
      rest.push_back(a);
  }
  if (rest.size() < 2) {
    std::fprintf(stderr,
                 "usage: autoscale_score [--plot FILE.png] [--title TEXT] TRUTH.csv VXAUTO.csv "
                 "[TITLE] [TRUTH.csv VXAUTO.csv [TITLE]]...\n");
    return 2;
  }
  std::vector<vxscore::Score> scores;
  for (std::size_t i = 0; i + 1 < rest.size();) {
    std::string why;
    const auto truth = vxscore::read_truth(rest[i], &why);
    const auto scaled = truth ? vxscore::read_scaled(rest[i + 1], &why) : std::nullopt;
    if (!truth || !scaled) {
      std::fprintf(stderr, "autoscale_score: %s\n", why.c_str());
      return 2;
    }
    // A third word that is not a CSV's name is the month's title.
    std::string title;
    i += 2;
    if (i < rest.size() && rest[i].size() >= 4 &&
        rest[i].compare(rest[i].size() - 4, 4, ".csv") != 0)
      title = rest[i++];
    scores.push_back(vxscore::score(*truth, *scaled));
    std::printf("%s\n", vxscore::tables(scores.back(), title).c_str());
  }
  if (!plot.empty()) {
    std::vector<const vxscore::Score*> all;
    for (const auto& s : scores) all.push_back(&s);
    std::string why;
    if (!vxscore::plot_confidence(all, plot_title, plot, &why)) {
      std::fprintf(stderr, "autoscale_score: %s\n", why.c_str());
      return 2;
    }
  }
  return 0;
}
