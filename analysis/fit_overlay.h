// varnox --auto: F8 shows what a proposal rests on, the ordinary trace of the
// profile the autoscaler fitted and the extraordinary trace that profile
// predicts, as thin lines over the picture (white and yellow, drawn by
// exclusive or, so that F8 again takes them off and leaves the picture as it
// was). A picture drawn afresh comes without them.
#pragma once

#include <utility>
#include <vector>

#include "autoscale.h"

namespace varnox {

struct Varnox;

struct FitOverlay {
  std::vector<std::pair<int, int>> ordinary, extraordinary;  // screen pixels
  bool shown = false;
};

// The overlay of a proposal's fitted traces for the picture on show (none
// when no profile was fitted).
FitOverlay fit_overlay_of(const vx::autoscale::Scaling& scaled, int frame_bottom);

// Draws the overlay where it is not shown, takes it off where it is.
void toggle_fit_overlay(FitOverlay& overlay);

}  // namespace varnox
