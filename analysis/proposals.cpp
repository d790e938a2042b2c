// varnox --auto: the autoscaler's proposal placed as the scaling's cursors.
//
// A parameter the autoscaler could not scale (a night E layer, foF2 under a
// blanketing Es, everything in a fade-out) gets no cursor: its layer stays off,
// so a save writes no figure for it, and its qualifier pair holds the
// descriptive letter that says why (" G", " A", " B"), shown on the status
// line. vxtab then takes that letter from the autoscaler's table, where the
// value is empty. The operator who sees a value after all switches the layer
// on with its F-key and places it.
//
// The cursors are placed by the cursor routines themselves (move_cursor on a
// layer that is off draws it at its stored value), so that a proposed line
// sits exactly where the operator's keys would put the same value, and the
// value written on a save is the proposed one to the table's two decimals.
// The transmission curve is the one cursor placed by column: its M(3000) is
// read from the distance between its start and the foF line, so its start is
// put where that distance gives the proposed factor.
#include "proposals.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "graphics.h"
#include "scaling.h"
#include "varnox.h"

namespace varnox {

namespace as = vx::autoscale;

namespace {

// The layer that shows each of the autoscaler's parameters (foF1 has none).
struct LayerOf {
  as::Parameter parameter;
  int layer;
};
constexpr std::array<LayerOf, 7> kLayerOf = {{
    {as::Parameter::foE, layer::foE},
    {as::Parameter::foF2, layer::foF},
    {as::Parameter::fmin, layer::fmin},
    {as::Parameter::foEs, layer::fEs},
    {as::Parameter::hE, layer::h1},
    {as::Parameter::hF, layer::H2},
    {as::Parameter::M3000, layer::M3000},
}};

// The pair of a proposed value: its qualifying letter, then its descriptive
// letter, blank where there is none. A value not scaled always carries a
// descriptive letter; G (absent) where the autoscaler gave none.
std::string pair_of(const as::Value& v) {
  const char ql = as::qualifier_letter(v.ql);
  const char dl = as::descriptor_letter(v.dl);
  std::string pair = "  ";
  if (ql != '\0') pair[0] = ql;
  if (dl != '\0') pair[1] = dl;
  if (!v.value && dl == '\0') pair[1] = 'G';
  return pair;
}

// The ionogram on show, as the selection loop knows it: the day file, its
// number there and its time.
std::string ionogram_identity(const Varnox& v) {
  return v.day_file + "#" + std::to_string(v.last_loaded) + "@" + std::to_string(v.loaded_day) +
         " " + std::to_string(v.loaded_hour) + ":" + std::to_string(v.loaded_minute);
}

}  // namespace

as::EchoGrid shown_grid(const Varnox& v) {
  const Ionogram& ion = v.ionogram;
  std::span<const std::uint8_t> data;
  if (ion.echoes) data = {ion.echoes.get(), ion.echo_bytes};
  as::EchoGrid grid =
      as::grid_from_echoes(data, ion.first_column, ion.column_bytes, v.display_offset);
  grid.day = ion.day;
  grid.hour = ion.hour;
  grid.minute = ion.minute;
  return grid;
}

Proposal proposal_from(const as::Scaling& scaled) {
  Proposal p;
  for (const LayerOf& m : kLayerOf) {
    const as::Value& v = scaled[m.parameter];
    LayerProposal& l = p.layers[static_cast<std::size_t>(m.layer)];
    l.pair = pair_of(v);
    if (v.value) {
      l.measured = true;
      l.value = to_value(*v.value);
    }
  }
  // h1 is h'E of the normal E layer alone; the height of sporadic E, h'Es, is
  // its own parameter, shown on the status line.
  if (scaled[as::Parameter::hEs].value) p.hEs = to_value(*scaled[as::Parameter::hEs].value);
  return p;
}

std::int16_t curve_start_for(double m3000, int foF_column) {
  const double columns = std::round(static_cast<double>(kColumnsPerLogMHz) * std::log(m3000));
  return to_pos(foF_column - kCurveRight[0] + columns);
}

void place_proposal(Varnox& v, const Proposal& proposal) {
  set_up_geometry(v);
  Scaling& s = v.scaling;
  // Nothing is drawn on the fresh picture yet: every layer counts as off, and
  // none as drawn last, so that each is drawn with its label.
  s.active.fill(false);
  s.active_count = 0;
  s.last_drawn_layer = 0;
  for (int l = 1; l <= kLayers; ++l) {
    const LayerProposal& p = proposal.layers[static_cast<std::size_t>(l)];
    s.qualifiers[static_cast<std::size_t>(l)] = p.pair;
    if (!p.measured) continue;
    if (l == layer::M3000)
      s.line[l] = curve_start_for(p.value, s.line[layer::foF]);
    else
      s.value[l] = p.value;
    move_cursor(v, l, 1.0f);
  }
  v.proposed_hEs = proposal.hEs;
  for (int l = 1; l <= kLayers; ++l) {
    const auto i = static_cast<std::size_t>(l);
    v.proposed_pairs[i] = proposal.layers[i].pair;
    v.proposed_values[i] = s.value[i];
    v.proposed_lines[i] = s.line[i];
  }
  // The current layer is drawn again in place, last, as after the operator's
  // own keys: its F-key then switches it off, any other selects.
  if (s.layer != 0 && s.layer != layer::M3000 && s.active[static_cast<std::size_t>(s.layer)])
    redraw_cursor(v, s.layer);
  s.save_flag = true;
  draw_marker(s, kMarkerColour);
  vx::settextstyle(vx::DEFAULT_FONT, vx::HORIZ_DIR, 2);
  vx::setcolor(kLayerColours[static_cast<std::size_t>(s.last_drawn_layer)]);
}

bool proposal_on_show(const Varnox& v) {
  return v.propose && !v.proposed_for.empty() && ionogram_identity(v) == v.proposed_for;
}

void keep_proposed_letters(Varnox& v) {
  if (!v.propose || v.proposed_for.empty() || ionogram_identity(v) != v.proposed_for) return;
  Scaling& s = v.scaling;
  // Leaving the ionogram blanks every pair; a pair the operator blanked
  // alone stays blank.
  for (std::size_t l = 1; l <= kLayers; ++l)
    if (s.qualifiers[l] != "  ") return;
  for (std::size_t l = 1; l <= kLayers; ++l) {
    if (!s.active[l]) {
      s.qualifiers[l] = v.proposed_pairs[l];
      continue;
    }
    const bool in_place =
        l == layer::M3000 ? s.line[l] == v.proposed_lines[l] : s.value[l] == v.proposed_values[l];
    if (in_place) s.qualifiers[l] = v.proposed_pairs[l];
  }
}

bool propose_on_fresh_picture(Varnox& v) {
  if (!v.propose) return false;
  const std::string identity = ionogram_identity(v);
  if (!v.propose_again && identity == v.proposed_for) return false;
  v.propose_again = false;
  v.proposed_for = identity;
  const as::Station station{.gyro_mhz = station_gyrofrequency(v)};
  const as::Scaling scaled = as::autoscale(shown_grid(v), station);
  place_proposal(v, proposal_from(scaled));
  v.fit_overlay = fit_overlay_of(scaled, vx::getmaxy() - 1);
  return true;
}

}  // namespace varnox
