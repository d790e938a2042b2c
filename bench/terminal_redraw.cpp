// What a redraw of the fitted terminal picture costs after a key, on a
// terminal of 200 x 60 cells: the framebuffer fitted and encoded with the
// status line (text picture, sixel, kitty), and the whole redraw through the
// terminal backend onto a pseudo-terminal whose far end reads it all. Compare
// with BM_StepLocateLoadDraw (a varnox step) in the same run; a display frame
// is 16.7 ms. Also the window's frame scaled to full-screen sizes, and what
// keeping the texts of a shrunk picture legible adds to a frame.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/screen.h"
#include "platform/terminal.h"
#include "raster.h"
#include "status_line.h"
#include "text_spans.h"
#include "window_frame.h"

namespace {

// An ionogram's kind of picture: frame, dashed grid, echo traces, cursors and
// a title.
vx::Raster ionogram_like() {
  vx::Raster r(640, 480);
  vx::draw_rectangle(r, 30, 20, 609, 449, 7);
  for (int x = 30; x < 610; x += 58)
    vx::draw_line(r, x, 20, x, 449, 8, vx::WriteMode::copy, vx::kDashed);
  for (int y = 20; y < 450; y += 43)
    vx::draw_line(r, 30, y, 609, y, 8, vx::WriteMode::copy, vx::kDashed);
  for (int i = 0; i < 400; ++i) {
    const int x = 60 + i, y = 400 - (i * i) / 500;
    r.set(x, y, 9);
    r.set(x + 30, y - 10, 9);
  }
  vx::draw_line(r, 250, 40, 250, 440, 10);
  vx::draw_line(r, 300, 40, 300, 440, 10, vx::WriteMode::copy, vx::kDashed);
  vx::draw_text(r, 40, 4, "NORVIK BAY  N.R. 05/06/93 at 12:00.0", 15, 2);
  vx::draw_text(r, 40, 30, "SCALING", 12, 2);
  return r;
}

vx::StatusLine scaling_status() {
  vx::StatusLine s;
  s.fields = {{"JUN93.05", "", 20, 0},
              {"05/06/93", "", 10, 0},
              {"12:00", "", 60, 0},
              {"#49", "", 40, 0},
              {">foF2 5.30<", ">F 5.30<", vx::kAlwaysShown, 1},
              {"h'F 250", "H 250", 50, 1},
              {"foE 2.90", "E 2.90", 50, 1},
              {"save", "", vx::kAlwaysShown, 2}};
  return s;
}

void frame_of(benchmark::State& state, vx::TerminalPictures kind) {
  const vx::Raster picture = ionogram_like();
  // 200 x 60 cells of 10 x 20 pixels.
  const vx::TerminalGeometry g{200, 60, 10, 20};
  const std::string status = vx::status_text(scaling_status(), g.columns);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string f = vx::terminal_frame(kind, g, picture, status, false, false);
    bytes = f.size();
    benchmark::DoNotOptimize(f.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_TerminalFrameText200x60(benchmark::State& s) {
  frame_of(s, vx::TerminalPictures::text);
}
void BM_TerminalFrameSixel200x60(benchmark::State& s) {
  frame_of(s, vx::TerminalPictures::sixel);
}
void BM_TerminalFrameKitty200x60(benchmark::State& s) {
  frame_of(s, vx::TerminalPictures::kitty);
}
// The texts on an ionogram as varnox draws them: eight frequency labels,
// eight heights, the title, the SCALING marker, a layer letter, a line of
// console text (Ctrl+L's list).
vx::TextSpans ionogram_texts(vx::Raster& r) {
  vx::TextSpans spans;
  auto text = [&](int x, int y, const char* t, std::uint8_t colour, int size) {
    vx::draw_text(r, x, y, t, colour, size);
    vx::note_drawn_text(spans, {x, y, t, colour, size, 0, -1});
  };
  const char* freq[] = {"1.4", "2.0", "2.8", "4.0", "5.6", "8.0", "11.3", "16 MHz."};
  const char* heights[] = {"100", "200", "300", "400", "500", "600", "700", "km."};
  for (int k = 0; k < 8; ++k) {
    text(30 + 64 * (k + 1) - 11, 424, freq[k], 7, 1);
    text(5, 449 - 56 * (k + 1) - 3, heights[k], 7, 1);
  }
  text(30, 9, "NORVIK BAY  N.R. 05/06/93 at 12:00.0", 7, 2);
  text(37, 27, "SCALING", 4, 2);
  text(162, 27, "F", 4, 2);
  const std::string listed = "Cursors at: 8.00 250.0";
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const int x = static_cast<int>(i) * 8;
    vx::draw_cell(r, x, 16, static_cast<unsigned char>(listed[i]), 7, 0, 16);
    vx::note_cell_text(spans, x, 16, static_cast<unsigned char>(listed[i]), 7, 0, 16);
  }
  return spans;
}

// One frame for an 80 x 24 terminal (mlterm's cells of 10 x 19 for sixel),
// without (0) and with (1) the texts kept legible; the visible spans are
// found anew each frame, as the backend does.
void BM_TerminalFrameTexts80x24(benchmark::State& state) {
  vx::Raster picture = ionogram_like();
  const vx::TextSpans spans = ionogram_texts(picture);
  const bool sixel = state.range(0) == 1, with_texts = state.range(1) == 1;
  const vx::TerminalGeometry g{80, 24, 10, 19};
  const std::string status = vx::status_text(scaling_status(), g.columns);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const vx::TextSpans seen = with_texts ? vx::visible_spans(picture, spans) : vx::TextSpans{};
    const std::string f =
        vx::terminal_frame(sixel ? vx::TerminalPictures::sixel : vx::TerminalPictures::text, g,
                           picture, status, false, false, seen);
    bytes = f.size();
    benchmark::DoNotOptimize(f.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TerminalFrameTexts80x24)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"sixel", "texts"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_TerminalFrameText200x60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalFrameSixel200x60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalFrameKitty200x60)->Unit(benchmark::kMillisecond);

// The whole redraw after a key, through the backend, onto a pseudo-terminal
// of 200 x 60 cells whose far end reads everything (and answers the
// questions as a plain terminal would).
void BM_TerminalRedrawAfterKey200x60(benchmark::State& state) {
  winsize ws{};
  ws.ws_col = 200;
  ws.ws_row = 60;
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    char buf[1 << 16];
    bool answered = false;
    while (!stop) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0 && !answered) {
        answered = true;
        [[maybe_unused]] auto w = write(master, "\x1b[?62;22c", 9);
      }
    }
  });
  setenv("VARNOX_TERMINAL_GRAPHICS", state.range(0) == 0 ? "text" : "sixel", 1);
  {
    vx::TerminalBackend b(slave, 200);
    vx::Screen screen;
    screen.mode = vx::Screen::Mode::graphics;
    screen.gfx = ionogram_like();
    b.set_status(scaling_status());
    b.present(screen);
    int step = 0;
    for (auto _ : state) {
      // A key moved the cursor: one column of the picture changed.
      vx::draw_line(screen.gfx, 100 + step % 400, 40, 100 + step % 400, 440, 10,
                    vx::WriteMode::exclusive_or);
      ++screen.version;
      ++step;
      b.present(screen);
    }
  }
  unsetenv("VARNOX_TERMINAL_GRAPHICS");
  stop = true;
  reader.join();
  close(master);
  close(slave);
}
BENCHMARK(BM_TerminalRedrawAfterKey200x60)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("sixel")
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The window's frame scaled for a redraw, at a laptop's and a full-HD
// display's full-screen sizes (smooth) and at a whole factor.
void BM_WindowFrameScale(benchmark::State& state) {
  vx::Screen screen;
  screen.mode = vx::Screen::Mode::graphics;
  screen.gfx = ionogram_like();
  vx::Raster frame;
  vx::compose_window_frame(screen, vx::status_text(scaling_status(), 80), false, frame);
  const vx::FramePlacement at =
      vx::place_frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<std::uint32_t> out;
  for (auto _ : state) {
    vx::scale_frame(frame, at.width, at.height, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_WindowFrameScale)
    ->Args({1366, 768})
    ->Args({1920, 1080})
    ->Args({1280, 992})
    ->Unit(benchmark::kMillisecond);

}  // namespace
