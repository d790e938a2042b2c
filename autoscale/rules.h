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
  // runs: a column of many echoes is a transmitter's when this many lie
  // below lowest_layer_km.
  int interference_low_runs = 2;

  // --- Height bands of the traces (virtual heights) ------------------------
  double lowest_echo_km = 60;
  double es_low_km = 85, es_high_km = 140;  // where sporadic E lies
  double e_low_km = 80, e_high_km = 170;    // the E trace, cusp excluded
  // km: the highest the E trace's foot (the fitted layer's base, hmE - ymE)
  // may lie: the E peak is at 100-130 km, its trace starts below it; an F
  // layer lying low at night starts higher.
  double e_foot_high_km = 130;
  // share: the E trace fitted into the ordinary E cusp is taken over the
  // best fit into its extraordinary cusp where it scores this share of it.
  double e_ordinary_share = 0.5;
  double f_low_km = 150, f_high_km = 780;  // the F traces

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
  // km: the highest the steep columns of the E cusps (ordinary and
  // extraordinary) climb on the picture; a cusp of the F traces stands
  // higher, well above the F layer's base.
  double e_cusps_top_km = 260;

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
  // columns: a cusp's trace is followed down from where it stops, echo to
  // echo, this many columns at most (enough to see it climb into the cusp
  // from its foot); and it must be followed this many at least (a speck, or
  // a clump the cleaning left, is not followed so far).
  int cusp_follow_columns = 60, cusp_min_followed = 6;
  // columns: a cusp's rise (cusp_rise_km) lies within the last this many echo
  // columns of its trace and its climb: four columns below a parabolic
  // layer's fc its trace stands 0.6 ymF2 over where it stood twelve columns
  // below, tens of km for any F layer.
  int cusp_steep_columns = 12;
  // columns: the profile fitted to the trace up to a cusp must take echoes
  // this close to where the trace stops (near the cusp the trace climbs
  // more steeply than a stacked-parabola model follows column by column).
  int cusp_reach_columns = 8;
  // columns: foF2 is read off the last this many columns of the trace that
  // climbs into its cusp (over them the layer's top is near enough a
  // parabola's).
  int cusp_fit_columns = 20;
  // columns: a cusp whose trace was followed this far is a layer's cusp
  // whatever the profile fitted from the trace's start makes of it (an F1
  // trace under it that the profile cannot take): the profile is fitted to
  // that trace of its own.
  int cusp_own_trace_columns = 20;
  // columns: a cusp within this of fx (fx - fH = fo^2) of another's is that
  // one's extraordinary cusp (the cusps are read to a column or two, and fH
  // at the layer's peak is known to a few per cent).
  int x_cusp_columns = 5;
  // share: a cusp's trace is the extraordinary one where this share of its
  // last columns has the ordinary echo of the same level where the mapping
  // puts it (an ordinary trace near its cusp maps onto its own lower part,
  // far below).
  double x_trace_share = 0.6;
  // km: the heights at which fH is taken for pairing the cusps of the F
  // layer (its peak, some 250-350 km) and of the E layer (its peak).
  double f_peak_km = 300, e_peak_km = 110;
  // km: an ordinary cusp below the F2 cusp is the F1 cusp when its trace
  // climbs this much into it (the F1 cusp stands well over the trace).
  double f1_cusp_rise_km = 40;
  // columns: an ordinary cusp among the F traces' stops is taken for the
  // F1 cusp only this far past the extraordinary E cusp (its column + 2).
  // Just past fxE the extraordinary F trace comes down from the E layer's
  // retardation (its ordinary partner comes down from the E cusp) onto the
  // ordinary F trace, broken where the extraordinary echoes are weak; the
  // top of each piece stops as a trace climbing into a cusp does. (Chosen
  // on the parabolic-layer model, where false F1 cusps lie up to eight
  // columns on and none read right within them.)
  int f1_clear_of_x_e_columns = 8;
  // A ledge the fit of the whole trace finds, where no F1 cusp was
  // followed, shows its cusp where the trace turns back past it: its echo
  // at the ledge's column stands this many km over the lowest echo of the
  // next f1_turn_columns columns (the F2 trace starting again lower); a
  // trace that only slows and rises on has an inflection there. (20 km:
  // well over a trace's thickness and the wobble of its lowest echo, a few
  // km, so that neither fakes a turn.)
  double f1_turn_km = 20;
  int f1_turn_columns = 10;
  // The F1 trace followed up in frequency: from a start in the first this
  // many columns above foE (it may first come down from the E cusp's
  // retardation); at least this many echo columns long; ending this many
  // columns clear of the F2 cusp; climbing f1_cusp_rise_km over its last
  // f1_steep_columns columns.
  int f1_start_columns = 60, f1_min_columns = 8, f1_clear_columns = 10, f1_steep_columns = 8;
  // columns: the F1 cusp's steep columns past where its cleaned trace ends
  // (the cusp is narrow: four columns below foF1 its trace is near upright).
  int f1_climb_columns = 4;
  // columns: how far ahead a trace's rise is looked at where traces cross.
  int cusp_look_ahead = 8;
  // rows: a trace followed up in frequency comes down by no more than this
  // (the wobble of its foot); one coming down further is another trace.
  int follow_wobble_rows = 3;
  // km: the F trace's foot, where the fit starts, is taken where the E
  // layer retards the wave by at most this (nearer foE the fitted E
  // parabola's retardation grows without bound and says little).
  double foot_retard_km = 50;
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
  // rows: and reach tops this close (a cusp's steep columns end at about
  // one height).
  int same_cusp_rows = 40;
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
  // rows: the F trace's lowest echo goes on into a neighbouring column this
  // close to its height (its foot is nearly flat; a speck has none there).
  int foot_continuity_rows = 6;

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
  // Over a blanketing Es line the only F trace may be the extraordinary one,
  // its ordinary partner hidden below fbEs as well: a piece of trace that
  // begins where the Es line ends (from one column before to this many
  // after), with fewer than blanket_x_echoes extraordinary echoes to its
  // right, and whose cusp taken as the extraordinary cusp has its ordinary
  // one at most x_confirm_columns above the Es line's end, is as well
  // explained by either labelling; the ordinary one would need its own
  // extraordinary copy missing, the extraordinary one only the blanketing
  // the picture shows. No F values then (A).
  int blanket_start_columns = 6, blanket_x_echoes = 3;

  // share of the best fit's score: a cusp beyond the best fit's extraordinary
  // copy, with its own copy where fx puts it, scoring this much, is the F2
  // cusp (the best fit's then the F1 cusp).
  double f2_higher_share = 0.5;
  // rows: a cusp whose trace climbs from the foot of an extraordinary cusp's
  // (this close), its stop at most same_cusp_columns on, is a higher piece
  // of that cusp's steep columns (broken near its top, where the
  // extraordinary echoes are weak), not an ordinary cusp of its own.
  // (The foot of one trace followed down twice lies at one row, give or
  // take the wobble of follow_wobble_rows.)
  int x_split_foot_rows = 3;
  // columns: at night the extraordinary cusp of a well-followed ordinary
  // one may show up to this far short of fx (its last columns lost, where
  // the extraordinary echoes are weakest); beyond fx only x_cusp_columns.
  // (Chosen on the parabolic-layer model, whose broken extraordinary cusps
  // show 6-10 columns short; 7 to 14 read the same there.)
  int x_short_columns = 10;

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
  // rows: echoes above a trace's echo this close to it (or to the one below
  // them) spread it (the spread's echoes stand a few km apart; a second
  // trace stands clear of it).
  int spread_gap_rows = 5;
  // runs: this many separate echoes of one column within spread_km of a
  // height are a cloud of spread F there, not a trace.
  int spread_cloud_runs = 4;
  // km: how far behind a trace's echo (above it) spread F scatters echoes.
  double spread_band_km = 150;
  // columns: spread echoes beyond the extraordinary cusp over this many
  // columns: the spread runs well past the cusp (severe; no foF2).
  int spread_past_cusp_columns = 12;

  // --- The profile's band ----------------------------------------------------
  // km: what the stacked-parabola profile may miss of the true peak height and
  // thickness whatever the echoes say (its shape is not the layer's), added to
  // the fit's own 95 % error.
  double hmF2_floor_km = 8, ymF2_floor_km = 15, hmE_floor_km = 3;
  // The F2 peak fitted in the manner of a real-height inversion (peak_fit.h):
  // the peak through the echoes above this share of foF2, the laminations
  // under it through those below (this many between the trace's first echo
  // and there).
  double peak_top_share = 0.85;
  int peak_laminations = 6;
  // Without an E layer (at night), the laminations start at this share of
  // the trace's first echo's frequency, their first one as steep as the one
  // above it: what lies below, no ordinary echo shows. (Chosen on the
  // parabolic-layer model; an Epstein layer's long bottomside would rather
  // have 0.3.)
  double peak_start_share = 0.9;
  // The peak's shapes tried, fN^2 = foF2^2 (1 - z^2 + k z^4): this many k
  // evenly from 0 (the parabola) to peak_broadest_shape (2/3: the sech^2 top
  // of an Epstein layer, broader above 0.85 foF2 for the same curvature at
  // its peak); the one that fits best is kept. One: the parabola, with the
  // broadest shape fitted only to widen the band.
  int peak_shapes = 1;
  double peak_broadest_shape = 2.0 / 3.0;
  // km: the band is 1.96 of the fit's standard error, with this share of how
  // far the peak moves with what the echoes cannot fix (the other shape of
  // the peak, the field or none, and at night the F region started at
  // peak_lowest_start_share of the first echo's frequency instead), widened
  // by these floors. The whole of the moves: half of them leaves the truth
  // outside the band on one ionogram in ten of the parabolic-layer model.
  double peak_model_share = 1.0, peak_lowest_start_share = 0.3;
  double peak_hmF2_floor_km = 3, peak_ymF2_floor_km = 5;
  // km: an echo's height error (a row of the picture is 1.8 km, read at its
  // lowest cell); echoes the E layer retards more than peak_most_retard_km
  // are left out (its parabola says little of them); at least this many
  // echoes above the top share, or the fit is not made.
  double peak_height_error_km = 1.0, peak_most_retard_km = 150;
  int peak_top_echoes = 5;
  // Where the highest echo the fit keeps stops short of foF2 by more than
  // this share of it (about four columns), the profile fitted to the whole
  // trace stands, its band widened to take in the peak fit's.
  double peak_cusp_gap_share = 0.02;
  // The field is taken in the peak's fit where the profile fitted to the
  // whole trace explained the echoes better with it; the other choice is
  // fitted to this many echoes below and above the peak's part only to see
  // how far it moves the peak (for the band).
  int peak_rough_echoes = 12;
  // The extraordinary echoes matched to the F trace taken in the peak's fit
  // too (in the field above), where no E layer lies under them: they reflect
  // lower than the ordinary echoes of their frequency and are delayed
  // otherwise through the same ionization, so they say something of the
  // night's bottomside under the ordinary trace's first echo. Off: they
  // help only where the echoes' delays follow the Appleton-Hartree index
  // (the matched echoes' heights otherwise disagree with the profile by
  // several km, and the peak moves the wrong way); see docs/autoscaling.md.
  bool peak_extraordinary_echoes = false;
  // Where the F2 trace was fitted on its own above an F1 cusp, the F1
  // trace's echoes (foE to foF1) are taken in the peak's fit too: the lowest
  // run in each column no lower than peak_f1_below_km under the F trace's
  // lowest echo, no more than peak_f1_step_rows under the one before and no
  // more than peak_f1_climb_km over it (the cusp's steepest climb between
  // two columns; a higher run is another trace's).
  bool peak_f1_trace = true;
  double peak_f1_below_km = 5, peak_f1_climb_km = 40;
  int peak_f1_step_rows = 3;
  // The F1 echoes are kept where the fit with them leaves an rms misfit no
  // more than this share of the fit without them and this many km over it:
  // the F1 trace's steep cusp columns leave more misfit than the F2 trace's
  // foot, but a run of another trace (the E layer's extraordinary trace, a
  // trace coming down from the E cusp) taken for it leaves several times
  // more. (Chosen on the Appleton-Hartree model.)
  double peak_f1_misfit_share = 3.0, peak_f1_misfit_km = 2.0;

  // --- The magnetic field ----------------------------------------------------
  // The ordinary wave's group delay in the profile is taken in the earth's
  // field (false: without it, the closed forms), at this dip (degrees): the
  // station table gives FH(120km) but no dip; 65 degrees is the dip of the
  // mid-latitude stations such a table serves, and the fit's hmF2 moves by
  // only a few km over 55-75 degrees (docs/autoscaling.md).
  bool field_in_profile = true;
  double dip_degrees = 65;
  // km: the height at which the station's gyrofrequency is given (FH(120km)),
  // scaled to other heights as a dipole, (R + 120)^3 / (R + h)^3.
  double gyro_reference_km = 120;

  // --- Confidence -----------------------------------------------------------
  // Below this confidence a value carries U (uncertain).
  double uncertain_below = 0.5;
  double fmin_confidence = 0.9;
  // fmin where the trace fades in: its echo near its starting height in
  // fewer than fmin_fill_share of its first fmin_fill_columns columns
  // (within fmin_fill_rows) has this confidence.
  double fmin_faint_confidence = 0.6, fmin_fill_share = 0.8;
  // Where the trace fades in below fmin: its echoes lie up to this many rows
  // below or above its starting height, with gaps of up to this many
  // columns between.
  int fmin_fade_below_rows = 8, fmin_fade_above_rows = 3, fmin_fade_gap = 40;
  int fmin_fill_columns = 12, fmin_fill_rows = 8;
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
  // echoes: M(3000)F2 is read over the F2 trace's echoes where it has this
  // many, else over the fitted profile's trace.
  int m3000_echoes = 8;
  // km: an echo this far below the fitted ordinary trace is not taken for
  // M(3000)F2 (the extraordinary trace lies lower near the cusp; the
  // stacked-parabola trace misses the true one by a few km to tens).
  double m3000_below_fit_km = 25;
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
