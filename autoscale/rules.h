// Every threshold and confidence of the autoscaler, in one record: each with
// its unit and the reason for its value. The stages read them from here and
// nowhere else; a test or a study may scale with other rules.
//
// The values were chosen on one model of the ionosphere (the bench model,
// bench/autoscale_model.cpp) and are reported on the others apart; where a
// value follows from the physics or the picture's geometry, that is said.
#pragma once

namespace vx::autoscale {

struct Rules {
  // --- Echo classes -------------------------------------------------------
  // separate echoes: more than the hops of both waves of three layers and an
  // Es layer make in one column: a transmitter heard at every delay.
  int interference_runs = 10;
  // rows: a cell of a neighbouring column this close in height is the same
  // trace (a trace slopes a few rows a column below its cusps).
  int neighbour_rows = 4;
  // rows: a run this tall stands on its own (a cusp rises steeply in one
  // column); a shorter one needs echoes in the columns beside it.
  int self_supporting_rows = 4;
  // columns: a group of linked echoes narrower than this is a clump of specks.
  int clump_columns = 6;
  // km: the lowest height a layer reflects from (the D region absorbs, it does
  // not reflect); echoes below it are the ground transmitter's.
  double lowest_layer_km = 80;
  // km: a column lit from below this to above interference_top_km is a
  // transmitter heard at every delay (spread F stays above the F foot).
  double interference_bottom_km = 150, interference_top_km = 650;

  // --- Height bands of the traces (virtual heights) ------------------------
  double lowest_echo_km = 60;
  double es_low_km = 85, es_high_km = 140;  // where sporadic E lies
  double e_low_km = 80, e_high_km = 170;    // the E trace, cusp excluded
  double f_low_km = 150, f_high_km = 780;   // the F traces

  // --- fmin ----------------------------------------------------------------
  // columns: a trace is followed by echoes near its height in most of the
  // next five columns; a speck left by the cleaning is not.
  int fmin_followed = 3;

  // --- Sporadic E ----------------------------------------------------------
  // rows: an Es echo is thin (the layer is a few km thick).
  int es_thin_rows = 6;
  // columns: the fewest echoes on a flat line to call it Es.
  int es_min_columns = 12;
  // columns: a gap an Es line may have and still be one line: the layer goes
  // partly transparent toward foEs and its echo comes and goes, always at the
  // same height.
  int es_gap_columns = 14;
  // share: of the columns from the line's start to an echo, this many must hold
  // the line's echo for the line to reach it (mainly continuous).
  double es_min_density = 0.3;
  // share: the line is the E layer's extraordinary trace when this many of its
  // columns have the ordinary echo of the same level at sqrt(fx (fx - fH)).
  double es_x_copy_share = 0.75;
  // km: the extraordinary E echo may stand this far above or below the
  // ordinary echo of the same level (its group delay differs, most near fH).
  double x_e_delay_km = 12;
  // share of h': near fH, where the E layer's extraordinary echoes lie, the
  // extraordinary wave is slowed much more than the ordinary one: its echo
  // may stand this much higher than the ordinary echo of the same level.
  double x_e_retard_share = 0.3;
  // share of foE: above this ordinary frequency the E trace climbs into its
  // cusp, and so does its extraordinary copy; a flat line there is no copy.
  double x_e_climb_share = 0.9;

  // km: below fxE, echoes of the F band lower than this are the top of the E
  // cusps' steep columns, not F echoes (an F trace starts above the E
  // layer's top, some tens of km over hmE).
  double e_cusp_top_km = 165;

  // --- Trace fitting (E and F) --------------------------------------------
  // rows: an echo within this of the model's height (plus the model's own rise
  // over the column) lies on the fitted trace; a trace is 1-3 cells thick and
  // the stacked-parabola model leaves a few km of shape error.
  double fit_tolerance_rows = 4;
  // share of the height: the tolerance grows with h' (the model's shape error
  // grows with the group path).
  double fit_tolerance_share = 0.03;
  // score: a fitted column with no echo costs this against one with an echo;
  // a trace has gaps and interference, so less than one.
  double fit_missing_cost = 0.35;
  // score: in the last eight columns before the fitted cusp a missing echo
  // costs a whole echo: the cusp must show where the model puts it (a cusp
  // put past the real one predicts echoes on empty columns, and gains only
  // the extraordinary copies it maps further on).
  double fit_missing_cusp_cost = 1.0;
  // score: an echo on the mapped extraordinary curve counts this much; the X
  // trace is often weak or absorbed, so it confirms but cannot decide alone.
  double fit_x_weight = 1.0;
  // score: an echo taken that has an ordinary partner of the same level to its
  // left (off the trace's own curve) is more likely extraordinary: it costs
  // this, taking back what it added.
  double fit_o_partner_cost = 1.0;
  // km: a stop of an F trace is tried as a cusp when its echo stands this
  // much above the trace's lowest echoes of the thirty columns before it.
  double cusp_rise_km = 25;
  // stops: of the places an F trace stops, the ones that climb the most are
  // tried as cusps, this many at most (an ionogram has the ordinary and
  // extraordinary cusps of two or three layers, and gaps).
  int max_stops = 12;
  // stops: each place a trace stops is screened as a cusp with one round of
  // matching; this many of the best are fitted in full (the true cusp and
  // its extraordinary copy, a gap's edge, an F1 cusp).
  int fit_candidates = 4;
  // columns: stops this close are one cusp (a cusp's steep columns stop one
  // after the other).
  int same_cusp_columns = 6;
  // columns: how far beyond the last echo on the trace the fitted cusp may
  // lie (a gap or interference before the cusp, or a cusp too faint to show).
  double cusp_beyond_columns = 8;
  // columns: the fitted cusp within this of the last echo on the trace: the
  // cusp is seen, and its critical frequency is read in the last cusp column
  // or the next.
  double cusp_seen_columns = 1.5;
  // rows: climbing a cusp's thin trace from column to column in the echoes
  // the speck cleaning left out, the next echo lies at most this far above.
  int cusp_climb_rows = 20;
  // columns: the climb goes on across a gap of up to this many empty columns
  // (a trace's gaps are 1-3 columns).
  int cusp_gap_columns = 3;
  // km: a trace whose last echo lies within this of the picture's top (800
  // km) runs out of the picture: its cusp is not seen there.
  double picture_top_margin_km = 30;
  // km: an E trace must climb this much at its end (into its cusp); a flat
  // Es line does not.
  double e_cusp_rise_km = 15;
  // echoes: the fewest echoes on a fitted trace to call it a layer's trace.
  int e_min_echoes = 6, f_min_echoes = 10;
  // columns: the extraordinary cusp within this of fx of the fitted ordinary
  // cusp confirms it.
  int x_confirm_columns = 4;

  // rows: following a trace down in frequency, echo to echo, the next echo
  // may start this much lower or higher (the trace's slope below a cusp,
  // the wobble of its foot).
  int follow_drop_rows = 8, follow_rise_rows = 6;

  // share of h': the extraordinary echo of a level stands up to this much
  // higher than the ordinary one (it is slowed more on its way up, most near
  // fH).
  double x_retard_share = 0.15;
  // rows: a run this close in height to one in the three columns before it
  // lies on a flat stretch of trace.
  int flat_rows = 2;

  // share of ymF2: above an Es line, an F trace whose lowest echo stands
  // higher than this over the layer's base shows no foot: only its top, which
  // may be the extraordinary one's (its values are uncertain).
  double blanket_foot_share = 0.5;

  // share of the best fit's score: a cusp beyond the best fit's extraordinary
  // copy, with its own copy where fx puts it, scoring this much, is the F2
  // cusp (the best fit's then the F1 cusp).
  double f2_higher_share = 0.5;

  // --- F1 ------------------------------------------------------------------
  // km: the ordinary F trace rises this far above the F2-only fit in a bump
  // ending in a cusp: a second divergence, the F1 ledge.
  double f1_bump_km = 18;
  // columns: an F1 ledge is sought only where the F2-only fit leaves this many
  // columns of the trace unexplained (at its start, or missing on the way).
  int f1_unexplained_columns = 6;
  // share: the F1 fit must lower the trace's residual by this much.
  double f1_gain = 0.25;

  // --- Spread F ------------------------------------------------------------
  // km: typical F echo thicker than this: range spread.
  double spread_km = 20;
  // columns: spread echoes beyond the extraordinary cusp over this many
  // columns: the spread runs well past the cusp (severe; no foF2).
  int spread_past_cusp_columns = 12;

  // --- The profile's band ----------------------------------------------------
  // km: what the stacked-parabola profile may miss of the true peak height and
  // thickness whatever the echoes say (its shape is not the layer's), added to
  // the fit's own 95 % error.
  double hmF2_floor_km = 8, ymF2_floor_km = 15, hmE_floor_km = 3;

  // --- The magnetic field ----------------------------------------------------
  // km: the height at which the station's gyrofrequency is given (FH(120km)),
  // scaled to other heights as a dipole, (R + 120)^3 / (R + h)^3.
  double gyro_reference_km = 120;

  // --- Confidence -----------------------------------------------------------
  // Below this confidence a value carries U (uncertain).
  double uncertain_below = 0.5;
  double fmin_confidence = 0.9;
  // foEs: below the 0.8 of a sure value, the end of an Es line may be its
  // extraordinary component's (the sheet reflects both waves, up to fxEs).
  double es_confidence = 0.75;
  // h'Es: the line's height, which the two components share.
  double hes_confidence = 0.85;
  double e_confirmed = 0.92, e_alone = 0.7;
  // foF2 with its cusp seen and the extraordinary cusp where fx puts it, seen
  // alone, or read from the fit's asymptote past a gap.
  double f2_confirmed = 0.95, f2_cusp_seen = 0.75, f2_extrapolated = 0.55;
  double f1_confidence = 0.6;
  // h'F: at most this, below the 0.8 of a sure value: the foot of the fitted
  // trace is followed down echo by echo, and on the tuning model one in ten
  // is still off by more than 10 km (an F1 trace the fit did not take).
  double hF_confidence = 0.75;
  // M(3000)F2 as sure as this share of foF2's confidence: it rests on foF2
  // and on the whole fitted trace below it.
  double m3000_share = 0.85;
  // The profile's hmF2, ymF2 and hmE: this share of their layer's
  // confidence. Below the 0.8 of a sure value for now: the stacked-parabola
  // profile with no field in the ordinary wave misses the peak by tens of km
  // on layers of other shapes (the Appleton-Hartree model's).
  double profile_share = 0.75;
  // The day pass: a value far from both neighbours in time while they agree.
  double neighbour_foF2_mhz = 1.5, neighbour_foE_mhz = 0.6, neighbour_hF_km = 60;
};

// The rules the programs scale with.
const Rules& default_rules();

}  // namespace vx::autoscale
