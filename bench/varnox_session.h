// A varnox session over the busy day, for the benchmarks that time a step
// (locate + load + draw) or compare other work with it.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "busy_day.h"
#include "support/scripted_console.h"
#include "varnox.h"

namespace vxbench {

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

}  // namespace vxbench
