// Times vxtab's tables of a busy month against vxmend's check of the same
// month, in one run; and the reading of one month out of a results table
// that holds 36 months against the reading of the month's own table.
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
// The long table: the same rows for each month from January 1992 to December
// 1994 (36 months, July 1993 the 19th), in a folder of its own without the
// autoscaler's CSV; `vxtab JUL93 --results` of it and of July's table alone
// run in turn, their medians and peak memory compared. The goal: within 1.5
// times the month alone.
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
#include "names.h"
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

// The rows of one month as varnox writes them, `days` days of header blocks.
std::string month_of_results(const std::string& month_heading, int year, int days) {
  std::string text;
  for (int d = 1; d <= days; ++d) {
    // Days of seven cursors and days of two, so that header blocks change. At
    // night the operator's foE cursor stays at the sounder's lowest
    // frequency, marked E (less than) and G (no E layer).
    const bool all = d % 3 != 0;
    text +=
        vx::format("\r\nVARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 7-MARCH-1996.");
    text +=
        vx::format("\r\n       DATA for  %s  %d.   FH(120km)= 1.450", month_heading.c_str(), year);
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
  return text;
}

void write_results_table(const std::string& path) {
  std::ofstream(path, std::ios::binary) << month_of_results("JULY", 1993, kDays);
}

// January 1992 to December 1994, each month of its own length.
void write_long_results_table(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  for (int year = 1992; year <= 1994; ++year)
    for (int month = 1; month <= 12; ++month) {
      const bool leap = year % 4 == 0;
      const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      out << month_of_results(vx::month_heading(month), year, days[month - 1]);
    }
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

  // One month out of 36, in a folder without the autoscaler's CSV.
  const std::string tables = dir + "/tables";
  std::filesystem::create_directories(tables);
  write_results_table(tables + "/VARNOX.DAT");
  write_long_results_table(tables + "/VARNOX36.DAT");
  std::vector<double> alone, out_of_36;
  long alone_kib = 0, out_of_36_kib = 0;
  const auto tabulate = [&](const char* table, long* peak) {
    long kib = 0;
    const double seconds = vxbench::timed(
        tables, {vxtab, "JUL93", "--results", table, "--no-plots", "--code", "NV449"}, &st, false,
        &kib);
    *peak = std::max(*peak, kib);
    if (st != 0) {
      std::fprintf(stderr, "vxtab --results %s ended with status %d\n", table, st);
      std::exit(1);
    }
    return seconds;
  };
  tabulate("VARNOX36.DAT", &out_of_36_kib);  // into the page cache
  for (int r = 0; r < runs; ++r) {
    alone.push_back(tabulate("VARNOX.DAT", &alone_kib));
    out_of_36.push_back(tabulate("VARNOX36.DAT", &out_of_36_kib));
  }
  const double a = vxbench::median(alone), l = vxbench::median(out_of_36);
  std::printf("results tables: July alone %.1f MB, 36 months %.1f MB\n",
              std::filesystem::file_size(tables + "/VARNOX.DAT") / 1e6,
              std::filesystem::file_size(tables + "/VARNOX36.DAT") / 1e6);
  std::printf("vxtab JUL93 of July's table:      %7.1f ms, peak %6.1f MiB (median of %d)\n",
              a * 1e3, alone_kib / 1024.0, runs);
  std::printf("vxtab JUL93 of the 36-month table: %7.1f ms, peak %6.1f MiB (median of %d)\n",
              l * 1e3, out_of_36_kib / 1024.0, runs);
  std::printf(
      "ratio 36 months / the month alone: %.2f in time, %.2f in memory (goal: at most 1.5)\n",
      l / a, static_cast<double>(out_of_36_kib) / static_cast<double>(alone_kib));
  if (!run.kept) std::filesystem::remove_all(dir);
  return 0;
}
