// What a step through a day costs varnox: locating the next ionogram, loading
// it and drawing it, headless, over a busy day (an ionogram every 5 minutes),
// stepping forward with the Down code as the picture's Down key does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "varnox_session.h"

namespace {

using vxbench::kDown;
using vxbench::kHome;
using vxbench::Session;

void count_steps(benchmark::State& state) {
  state.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_StepLocateLoadDraw(benchmark::State& state) {
  Session s;
  for (auto _ : state) {
    if (!s.load_next()) state.SkipWithError("load failed");
    varnox::display(s.v, s.v.ionogram);
  }
  count_steps(state);
}
BENCHMARK(BM_StepLocateLoadDraw);

void BM_StepLocateLoad(benchmark::State& state) {
  Session s;
  for (auto _ : state) {
    if (!s.load_next()) state.SkipWithError("load failed");
  }
  count_steps(state);
}
BENCHMARK(BM_StepLocateLoad);

// Drawing alone, of every ionogram of the day in turn (loaded beforehand).
void BM_Draw(benchmark::State& state) {
  Session s;
  std::vector<varnox::Ionogram> day(static_cast<std::size_t>(s.ionograms));
  s.v.selection = kHome;
  for (auto& d : day) {
    if (varnox::load(s.v, d) != varnox::Outcome::done) throw std::runtime_error("day not loaded");
    s.v.selection = kDown;
  }
  std::size_t k = 0;
  for (auto _ : state) {
    varnox::display(s.v, day[k]);
    k = (k + 1) % day.size();
  }
}
BENCHMARK(BM_Draw);

}  // namespace

BENCHMARK_MAIN();
