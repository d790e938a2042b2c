// varnox --auto: the autoscaler's proposal for the ionogram on show, placed as
// the scaling's cursors, for the operator to check, correct and accept.
//
// For each of the seven layers:
//   - a parameter the autoscaler scaled puts its layer's cursor on the value
//     (F1 foE, F2 foF = foF2, F3 fmin, F4 fEs = foEs, F5 h1 = h'E, or h'Es
//     when there is no E, F6 H2 = h'F, F7 the transmission curve placed so
//     that it reads the proposed M(3000)), and the layer's qualifier pair
//     takes the proposal's letters: the qualifying one (U, D, E) first, the
//     descriptive one second;
//   - a parameter it could not scale gets no cursor: its layer stays off, so
//     a row saved has no figure for it, and the pair holds the descriptive
//     letter that says why (" A" blanketed, " G" absent, " B" fade-out),
//     shown on the status line. No figure is ever written that was not
//     measured.
// The proposal sets the save flag, as the operator's first F-key would, so
// that the navigation key that leaves a good proposal writes its row; Esc,
// a Shift-held navigation key or F10 leave without writing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "autoscale.h"
#include "grid.h"

namespace varnox {

struct Varnox;

// What a proposal gives one layer's cursor.
struct LayerProposal {
  bool measured = false;  // a value was scaled: the cursor goes onto it
  float value = 0.0f;     // MHz, km, or the M(3000) factor
  std::string pair = "  ";
};
struct Proposal {
  std::array<LayerProposal, 8> layers;  // index = layer code (entry 0 unused)
  // h'Es, the height of sporadic E, which no layer's cursor takes: the status
  // line shows it.
  std::optional<float> hEs;
  LayerProposal& operator[](std::size_t l) { return layers[l]; }
  const LayerProposal& operator[](std::size_t l) const { return layers[l]; }
};

// The grid the autoscaler reads: the ionogram on show, placed with the echo
// offset the display draws it with.
vx::autoscale::EchoGrid shown_grid(const Varnox& v);

// The autoscaler's values as the layers' cursors take them.
Proposal proposal_from(const vx::autoscale::Scaling& scaled);

// The transmission curve's start column at which the curve reads the factor
// m3000 against an foF cursor at foF_column: M = exp((start + 280 - foF
// column) / 184.665), rounded to the nearest column.
std::int16_t curve_start_for(double m3000, int foF_column);

// Places the proposal's cursors on the picture on show, which carries none of
// them yet (freshly drawn), and sets the save flag with its marker.
void place_proposal(Varnox& v, const Proposal& proposal);

// At the start of an ionogram's scaling, on a picture drawn afresh: proposes
// when varnox runs with --auto and the ionogram is a new one (or F9 asked for
// a new proposal). True when the cursors were placed; false leaves them to
// be drawn again as they stand.
bool propose_on_fresh_picture(Varnox& v);

// True when varnox runs with --auto and the ionogram on show is the one last
// proposed for.
bool proposal_on_show(const Varnox& v);

// At the start of every scaling with --auto: when every pair was blanked by
// leaving the ionogram and it is still the one last proposed for (kept on
// show after the last ionogram's row was written, or drawn again by Ctrl+O),
// each layer whose cursor is still where the proposal put it gets the
// proposal's letters back, so that saving it again writes them again; a layer
// left off keeps the letter that says why it has no value.
void keep_proposed_letters(Varnox& v);

}  // namespace varnox
