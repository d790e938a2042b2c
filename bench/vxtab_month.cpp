// Times vxtab's tables of a busy month against vxmend's check of the same
// month, in one run.
//
// The month: 31 busy day files JUL93.01 to JUL93.31 made by vxsynth (an
// ionogram every 5 minutes, 288 a day), the operator's VARNOX.DAT with a row
// for every ionogram (all seven cursors, in header blocks of two layer sets)
// and the autoscaler's vxauto.csv with all eight parameters of every
// ionogram. The values follow a smooth day curve with a little scatter and a
// few letters, so that the medians have work to do.
// Both programs run several times in turn in the month's directory; the
// medians are compared. The goal: vxtab --no-plots well under a second.
//
//   build/bench/bench_vxtab_month [--runs N] [--keep DIR]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "busy_day.h"
#include "file.h"
#include "synth.h"
#include "text.h"
#include "whole_program.h"

namespace {

constexpr int kDays = 31;
constexpr int kInterval = 5;

// vxsynth's noisy day of July 1993 (a month of 31 days).
void write_days(const std::string& dir) {
  for (int d = 1; d <= kDays; ++d) {
    const std::string name = vx::format("JUL93.%02d", d);
    std::vector<std::string> args = {"vxsynth", "--noisy", "--interval", std::to_string(kInterval),
                                     name};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    vx::synth::Vxsynth v;
    if (const auto refusal = vx::synth::parse_args(static_cast<int>(argv.size()), argv.data(), v)) {
      std::fprintf(stderr, "vxsynth: %s\n", refusal->reason.c_str());
      std::exit(1);
    }
    vxbench::write_day(dir, name, vx::synth::make_day(v, d).bytes);
  }
}

// A smooth day curve: night level, noon peak, and a small wobble per day.
double day_curve(double hour, int day, double night, double noon) {
  const double x = (hour - 13.0) / 4.5;
  return night + (noon - night) * std::exp(-x * x) + 0.15 * std::sin(day * 1.7 + hour);
}

struct Values {
  double foE, foF2, fmin, foEs, hE, hF, m3000, foF1;
};

Values values_at(int day, int hour, int minute) {
  const double t = hour + minute / 60.0;
  const bool daytime = t > 6.5 && t < 19.5;
  Values v{};
  v.foE = daytime ? 0.4 + 3.0 * std::sqrt(std::max(0.0, std::sin((t - 6.5) / 13.0 * M_PI))) : 0;
  v.foF2 = day_curve(t, day, 3.2, 8.6);
  v.fmin = 1.2 + 0.5 * std::exp(-std::pow((t - 12) / 3, 2)) + 0.02 * (day % 5);
  v.foEs = 2.5 + 0.8 * std::sin(t / 3.0 + day);
  v.hE = daytime ? 105 + 3 * std::cos(t / 2) : 0;
  v.hF = 240 - 25 * std::exp(-std::pow((t - 12) / 4, 2)) + (day % 7);
  v.m3000 = 3.0 + 0.3 * std::exp(-std::pow((t - 11) / 4, 2));
  v.foF1 = 4.2 + 0.6 * std::exp(-std::pow((t - 12.5) / 3, 2));
  return v;
}

void write_results_table(const std::string& path) {
  std::string text;
  for (int d = 1; d <= kDays; ++d) {
    // Days of seven cursors and days of two, so that header blocks change. At
    // night the operator's foE cursor stays at the sounder's lowest
    // frequency, marked E (less than) and G (no E layer).
    const bool all = d % 3 != 0;
    text +=
        vx::format("\r\nVARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 7-MARCH-1996.");
    text += "\r\n       DATA for  JULY  1993.   FH(120km)= 1.450";
    text += all ? "\r\nDay  Hr:Min     foE     foF    fmin     fEs     h1      H2    M3000 "
                : "\r\nDay  Hr:Min     foF    fmin ";
    for (int i = 0; i < 24 * 60 / kInterval; ++i) {
      const int hour = i * kInterval / 60, minute = i * kInterval % 60;
      const Values v = values_at(d, hour, minute);
      text += vx::format("\r\n%3d  %02d:%02d   ", d, hour, minute);
      const char* spread = i % 17 == 0 ? "UF" : "  ";
      if (all)
        text += vx::format("%6.2f%2.2s%6.2f%2.2s%6.2f  %6.2f  %6.1f  %6.1f  %6.2f  ",
                           v.foE > 0 ? v.foE : 0.5, v.foE > 0 ? "  " : "EG", v.foF2, spread, v.fmin,
                           v.foEs, v.hE > 0 ? v.hE : 90.0, v.hF, v.m3000);
      else
        text += vx::format("%6.2f%2.2s%6.2f  ", v.foF2, spread, v.fmin);
    }
  }
  std::ofstream(path, std::ios::binary) << text;
}

void write_autoscaler_csv(const std::string& path) {
  std::string text = "file,inum,day,hour,minute,param,value,ql,dl,conf\n";
  for (int d = 1; d <= kDays; ++d)
    for (int i = 0; i < 24 * 60 / kInterval; ++i) {
      const int hour = i * kInterval / 60, minute = i * kInterval % 60;
      const Values v = values_at(d, hour, minute);
      const std::string at = vx::format("JUL93.%02d,%d,%d,%d,%d,", d, i + 1, d, hour, minute);
      auto row = [&](const char* param, double value, const char* dl, bool km) {
        const std::string written = value <= 0 ? ""
                                    : km       ? vx::format("%.1f", value + 0.3)
                                               : vx::format("%.2f", value + 0.03);
        text += at + param + "," + written + ",," + dl + ",0.87\n";
      };
      row("foE", v.foE, v.foE == 0 ? "G" : "", false);
      row("foF1", v.foF1, "", false);
      row("foF2", v.foF2, "", false);
      row("fmin", v.fmin, "", false);
      row("foEs", v.foEs, "", false);
      row("hE", v.hE, v.hE == 0 ? "G" : "", true);
      row("hF", v.hF, "", true);
      row("M3000", v.m3000, "", false);
    }
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv) {
  const vxbench::WholeProgramRun run = vxbench::whole_program_run(argc, argv, "vxtab-month");
  if (run.dir.empty()) return 1;
  const int runs = run.runs;
  const std::string dir = run.dir;
  setenv("VARNOX_DISPLAY", "headless", 1);
  write_days(dir);
  write_results_table(dir + "/VARNOX.DAT");
  write_autoscaler_csv(dir + "/vxauto.csv");

  const std::string vxmend = std::string(VX_BIN_DIR) + "/vxmend";
  const std::string vxtab = std::string(VX_BIN_DIR) + "/vxtab";
  int st = 0;
  vxbench::timed(dir, {vxmend, "JUL93"}, &st, false);  // everything into the page cache
  std::vector<double> tm, tt;
  for (int r = 0; r < runs; ++r) {
    tm.push_back(vxbench::timed(dir, {vxmend, "JUL93"}, &st, false));
    std::filesystem::remove(dir + "/ScanFix.txt");
    tt.push_back(
        vxbench::timed(dir, {vxtab, "JUL93", "--no-plots", "--code", "NV449"}, &st, false));
    if (st != 0) {
      std::fprintf(stderr, "vxtab ended with status %d\n", st);
      return 1;
    }
  }
  const double m = vxbench::median(tm), t = vxbench::median(tt);
  const auto size = [&](const char* name) { return std::filesystem::file_size(dir + "/" + name); };
  std::printf(
      "month: 31 busy days of 288 ionograms; VARNOX.DAT %.1f MB, vxauto.csv %.1f MB, in %s\n",
      size("VARNOX.DAT") / 1e6, size("vxauto.csv") / 1e6, dir.c_str());
  std::printf("vxmend JUL93:            %7.1f ms (median of %d)\n", m * 1e3, runs);
  std::printf("vxtab JUL93 --no-plots:  %7.1f ms (median of %d)\n", t * 1e3, runs);
  std::printf("ratio vxtab / vxmend: %.2f (goal: vxtab well under a second)\n", t / m);
  if (!run.kept) std::filesystem::remove_all(dir);
  return 0;
}
