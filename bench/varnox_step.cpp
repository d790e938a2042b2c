// What a step through a day costs varnox: locating the next ionogram, loading
// it and drawing it, headless, over a busy day (an ionogram every 5 minutes),
// stepping forward with the Down code as the picture's Down key does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "busy_day.h"
#include "support/scripted_console.h"
#include "varnox.h"

namespace {

constexpr int kDown = varnox::selection_of(varnox::Step::forward_1);
constexpr int kHome = varnox::selection_of(varnox::Step::first);

// A surveyed busy day with its first ionogram on the screen.
struct Session {
  std::string dir;
  vxtest::ScriptedConsole console;  // no keys; the text written is discarded
  varnox::Varnox v;
  int ionograms = 0;

  Session() {
    const vxbench::BusyDay day = vxbench::make_busy_day();
    ionograms = day.ionograms;
    dir = vxbench::write_busy_day(day);
    v.day_file = dir + "/JUN93.05";
    if (varnox::survey(v) != varnox::Outcome::done)
      throw std::runtime_error("busy day not surveyed");
    v.selection = 1;
    if (varnox::load(v, v.ionogram) != varnox::Outcome::done)
      throw std::runtime_error("first ionogram not loaded");
    varnox::display(v, v.ionogram);
  }
  ~Session() { std::filesystem::remove_all(dir); }

  // The next ionogram, or the first again after the last.
  int next_code() const { return v.last_loaded >= ionograms ? kHome : kDown; }

  // Locates and loads the next ionogram into the one on the screen.
  bool load_next() {
    v.ionogram.echoes.reset();
    v.selection = next_code();
    return varnox::load(v, v.ionogram) == varnox::Outcome::done;
  }
};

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
