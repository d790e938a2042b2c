// varnox, the analysis program: it surveys a day file of the IPS-42 ionosonde,
// lets the operator pick its ionograms one after another, loads each, draws it
// as a frequency-height picture on the graphics screen and gives the keyboard to
// the scaling.
//
// The state of one run of the program lives in one record, `Varnox`, so that a
// test can run the program (or any stage of it) on a record of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "exit_status.h"
#include "file.h"
#include "fit_overlay.h"
#include "scaling.h"
#include "selection.h"
#include "stations.h"

namespace varnox {

// The echo buffer of one load: 1125 blocks of 16 bytes. An ionogram with more
// echo data than this cannot be loaded.
inline constexpr std::size_t kEchoBufferBytes = 18000;
inline constexpr int kEchoBufferBlocks = static_cast<int>(kEchoBufferBytes / 16);

// The ionogram on show. It owns its echo data.
struct Ionogram {
  std::unique_ptr<std::uint8_t[]> echoes;  // echo data, run-length coded; null when empty
  std::size_t echo_bytes = 0;              // bytes of echo data loaded (16 a block)
  std::int16_t first_column = 1;           // first frequency column held
  std::int16_t column_bytes = 64;          // height bytes per column
  std::int16_t year = 0;                   // the day file's year
  std::uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Allocates the echo buffer of a load (nullptr when there is no room).
using EchoAllocator = std::uint8_t* (*)(std::size_t);
std::uint8_t* default_echo_allocator(std::size_t bytes);

// Where the screen stands.
enum class Screen {
  not_started,  // graphics not started since the file was surveyed
  text,         // the text screen, graphics started before
  picture,      // an ionogram picture on show
};

// A position the locator remembers: an ionogram number and its header's offset.
struct Anchor {
  int number = 0;
  std::int32_t offset = 0;
};

struct Varnox {
  // The day file and the station it comes from (set by the survey).
  std::string day_file;      // name of the day file, as typed or stepped to
  int operator_offset = 0;   // the operator's additional echo offset (second argument)
  std::string station_name;  // station name
  int station_row = 0;       // the station's row in the station tables
  int site_number = 0;       // site number (above 99 replaced by 1)
  int year = 0;              // year of the day file
  int file_offset = 0;       // echo offset of the day file
  int display_offset = 0;    // echo offset the display uses (file's plus operator's)

  // The selection loop.
  Screen screen = Screen::not_started;
  int selection = 0;   // an ionogram number (above 0), or a Step (0 or below)
  bool trace = false;  // the key codes and stage results are printed

  // The loader: the ionogram last loaded.
  int last_loaded = 0;
  std::uint8_t loaded_month = 0, loaded_day = 0, loaded_hour = 0, loaded_minute = 0;
  // The station of the day file the loaded ionogram came from. A day step
  // reaches another file without a survey, so it may differ from the station
  // above; the results table heads the ionogram's row with this one. None
  // before the first load.
  std::optional<vx::Site> loaded_station;
  EchoAllocator echo_allocator = default_echo_allocator;

  // The locator's memory: the ionogram last located, and three anchors behind it
  // (about 9, 18 and 27 ionograms back).
  Anchor located;
  Anchor near_anchor, middle_anchor, far_anchor;
  int count_at_restart = 0;  // ionogram count read when the walk last began at the start

  // The display: the ionogram last passed to it.
  int shown_minute = 0, shown_hour = 0, shown_day = 0;
  int shown_offset = 0;
  // The display drew the picture afresh, with no cursor on it yet; false when
  // it left the picture on show as it was. The scaling reads and clears it.
  bool drawn = false;

  // The scaling: cursors, their values and the results table.
  Scaling scaling;

  // varnox --auto: the autoscaler's proposals as cursors (see proposals.h).
  bool propose = false;        // --auto was given
  bool propose_again = false;  // F9: the next drawing of this ionogram proposes afresh
  std::string proposed_for;    // the ionogram last proposed for ("" before the first)
  // What that proposal gave each layer: its pair, and where its cursor went.
  std::array<std::string, 8> proposed_pairs = {};
  std::array<float, 8> proposed_values = {};
  std::array<std::int16_t, 8> proposed_lines = {};
  std::optional<float> proposed_hEs;  // h'Es of that proposal, for the status line
  FitOverlay fit_overlay;             // F8: that proposal's fitted traces

  // The live readout: what just happened ("saved 5 12:00", "last ionogram of
  // the day"), shown on the status line until the next key.
  std::string event;
  std::string title;  // the window's title last given (it is given again only when it changes)
  // The row that leaving an ionogram last wrote, and that ionogram's number.
  // A step that leads back to the same picture writes no identical row again;
  // a row saved with F12 since forgets it (the operator's own doing).
  std::string row_on_leaving;
  int number_on_leaving = 0;

  Ionogram ionogram;
};

// How a stage ended. The numbered ones are shown to the operator by number.
enum class Outcome : int {
  done = 0,
  empty_file = 1,   // the day file holds no ionogram
  end_of_file = 4,  // the operator ended the file
  no_file = 40,     // the day file cannot be opened
  short_read = 41,  // a header or the echo data cannot be read whole
  outside = 44,     // the number asked for is not in the file
  previous_day,     // the operator asked for the previous day's file
  next_day,         // the operator asked for the next day's file
  no_room,          // no memory for the echo data: the program ends
  no_graphics,      // the graphics cannot start: the program ends
};

inline int number_of(Outcome outcome) {
  return static_cast<int>(outcome);
}

// How the scaling of an ionogram ended.
struct ScalingEnd {
  bool redraw = false;  // draw the same ionogram afresh (Return, Ctrl+R, Ctrl+O)
  int scan = 0;         // otherwise the scan code of the key that ended it; 0 for Esc

  bool operator==(const ScalingEnd&) const = default;
};

// Survey: lists the day file named in day_file and sets the per-file state.
// done, empty_file, no_file (not accessible) or short_read (a header cannot be read).
Outcome survey(Varnox& v);

// The ionogram loop on the surveyed file: end_of_file, previous_day or
// next_day (asked for at the first prompt), or the loader's and display's
// failures.
Outcome analyse(Varnox& v);
// Turns the way the scaling ended into the next selection (done), or ends the
// file (end_of_file) or moves to another day (previous_day, next_day; from the
// first prompt only).
Outcome choose_next(Varnox& v, const ScalingEnd& end);
void beep(int hertz);

// Positions the open day file at the header of ionogram n (-1: the one last
// located, found afresh). done, short_read (cannot position or read) or outside.
Outcome seek(Varnox& v, vx::File& f, int n);
// Loads the ionogram the selection asks for: done, no_file, short_read,
// outside, or no_room.
Outcome load(Varnox& v, Ionogram& ionogram);

// Draws the ionogram, unless the same picture is already shown: done, or
// no_graphics when the graphics cannot start.
Outcome display(Varnox& v, const Ionogram& ionogram);
// Starts the graphics; false (the operator told) when they cannot start.
bool start_graphics();

// The scaling's keyboard loop on the picture on show.
ScalingEnd scale(Varnox& v);

// The row leaving an ionogram writes to the results table, unless the scaling
// came back to the same picture (picture_kept) and the row is the one leaving
// it wrote before.
void save_on_leaving(Varnox& v, bool picture_kept);
// The M(3000) factor the transmission curve reads off against foF.
float m3000_of(const Scaling& s);

// The program body.
vx::ExitStatus varnox_body(Varnox& v, int argc, char** argv);

}  // namespace varnox

// The program body as vx::run_program and tests call it.
int varnox_main(int argc, char** argv);
