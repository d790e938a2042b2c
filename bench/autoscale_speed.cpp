// What autoscaling one ionogram costs against what a varnox step costs
// (locating the next ionogram, loading it and drawing it, headless), both over
// the same busy day (an ionogram every 5 minutes, much noise and
// interference), measured in one run. The autoscaling includes building the
// ionogram's grid from its echo data. After the benchmarks the ratio is
// printed: the autoscaler may cost at most 10 steps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "autoscale.h"
#include "busy_day.h"
#include "day_reader.h"
#include "dayfile.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "varnox.h"
#include "varnox_session.h"

namespace {

using vxbench::Session;

// The echo data of every ionogram of the busy day, as the loader reads them.
struct EchoDay {
  struct One {
    std::vector<std::uint8_t> data;
    int ilcol = 1, iheight = 64;
  };
  std::vector<One> ionograms;
  std::uint8_t offset_code = 0;
};

EchoDay echo_day() {
  const vxbench::BusyDay day = vxbench::make_busy_day();
  EchoDay out;
  out.offset_code = day.bytes[7];
  std::size_t at = 16;
  while (at + 16 <= day.bytes.size()) {
    vx::Record r;
    std::copy(day.bytes.begin() + static_cast<long>(at),
              day.bytes.begin() + static_cast<long>(at + 16), r.begin());
    const vx::ihead h = vx::decode_ihead(r);
    const std::size_t n = static_cast<std::size_t>(h.isize) * 16;
    EchoDay::One one;
    one.data.assign(day.bytes.begin() + static_cast<long>(at + 16),
                    day.bytes.begin() + static_cast<long>(std::min(day.bytes.size(), at + 16 + n)));
    one.ilcol = h.ilcol;
    one.iheight = h.iheight;
    out.ionograms.push_back(std::move(one));
    at += 16 + n;
  }
  return out;
}

double g_step_ns = 0, g_autoscale_ns = 0;

void BM_VarnoxStep(benchmark::State& state) {
  Session s;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!s.load_next()) state.SkipWithError("load failed");
    varnox::display(s.v, s.v.ionogram);
  }
  const auto spent = std::chrono::steady_clock::now() - start;
  g_step_ns = std::chrono::duration<double, std::nano>(spent).count() /
              static_cast<double>(state.iterations());
}
BENCHMARK(BM_VarnoxStep);

void BM_AutoscaleOneIonogram(benchmark::State& state) {
  const EchoDay day = echo_day();
  std::size_t k = 0;
  const vx::autoscale::Station station{1.45};
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const EchoDay::One& one = day.ionograms[k];
    const vx::autoscale::EchoGrid grid =
        vxauto::grid_of(one.data, one.ilcol, one.iheight, day.offset_code);
    benchmark::DoNotOptimize(vx::autoscale::autoscale(grid, station));
    k = (k + 1) % day.ionograms.size();
  }
  const auto spent = std::chrono::steady_clock::now() - start;
  g_autoscale_ns = std::chrono::duration<double, std::nano>(spent).count() /
                   static_cast<double>(state.iterations());
}
BENCHMARK(BM_AutoscaleOneIonogram);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_step_ns > 0 && g_autoscale_ns > 0)
    std::printf(
        "autoscaling one ionogram: %.1f us; one varnox step: %.1f us; ratio %.2f steps "
        "(limit 10)\n",
        g_autoscale_ns / 1000, g_step_ns / 1000, g_autoscale_ns / g_step_ns);
  return 0;
}
