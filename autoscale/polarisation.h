// The ordinary and extraordinary waves: where the extraordinary echo of an
// ordinary one lies, for pairing the two traces before any cusp is read.
//
// Both waves are reflected at the same level of the ionosphere when fx (fx -
// fH) = fo^2: the extraordinary echo of the level that reflects fo is at fx =
// fH/2 + sqrt(fH^2/4 + fo^2), fH the gyrofrequency at that height (the
// station's FH(120km) scaled as a dipole). Its virtual height is about the
// ordinary echo's: a little more (the extraordinary wave is slowed more on
// its way up, the more the nearer fx lies to fH).
#pragma once

#include <vector>

#include "context.h"
#include "cusps.h"
#include "rules.h"

namespace vx::autoscale {

struct XMap {
  bool use = false;
  double gyro_120 = 0;         // MHz, FH(120km)
  double retard_share = 0.15;  // the X echo up to this share of h' higher
  // The ordinary partner of an extraordinary echo sought at its own height
  // only (a slowly rising trace's own lower part lies within the retarded
  // band and would pass for its partner).
  bool partner_at_same_height = false;
};

// Where the extraordinary echo of the ordinary echo at (column, row) lies:
// its column, and the rows it may start on (tolerance_rows below the
// ordinary echo's row to retard_share above it plus the tolerance).
struct XEcho {
  int column = -1;
  double lo_row = 0, hi_row = 0;
};
XEcho extraordinary_echo(int o_column, double o_row, double tolerance_rows, const XMap& x);
// The other labelling: where the ordinary echo of the extraordinary echo at
// (column, row) lies (column -1 where fx is at or below fH: no ordinary
// partner).
XEcho ordinary_echo(int x_column, double x_row, double tolerance_rows, const XMap& x);

// The cusps labelled (in column order): a cusp where fx of another's lies
// is that one's extraordinary cusp, fH that of the F layer's peak (gyro_f).
// A cusp with its own extraordinary cusp where fx of it lies stays
// ordinary, whatever lies to its left (an F2 cusp near fx of the F1 cusp).
// Then the traces are mapped: a cusp whose trace climbing into it has, in
// most of its last columns, the ordinary echo of the same level where the
// other labelling puts it (at sqrt(f (f - fH)), at about its height, in
// `usable`) is an extraordinary trace's, whatever cusp its ordinary partner
// ends in (the extraordinary trace is often broken, and each break below
// its cusp is a stop). Where only the ordinary trace shows it stays
// ordinary: a sparse or missing extraordinary trace never makes the
// ordinary cusp its copy. At night (not f1_possible) the extraordinary cusp
// of a well-followed ordinary cusp may show up to rules.x_short_columns
// short of fx (its weakest last columns lost): a cusp there, starting no
// lower than the ordinary trace, with no copy of its own (sought the same
// way) and not explained better as an ordinary trace, is that copy. At
// night too pieces of a broken extraordinary trace are
// extraordinary: a cusp a few columns past an extraordinary cusp, climbing
// from its foot, is a higher piece of its steep columns; and a cusp between
// an ordinary cusp and its extraordinary one, starting no lower than the
// ordinary trace's foot and climbing no higher than the pair, with no
// extraordinary cusp of its own at its fx, is a piece of the extraordinary
// trace climbing to its cusp. (Not by day, f1_possible: the F2 cusp may lie
// between the F1 cusp and its copy, or just past it.)
void label_cusps(std::vector<Cusp>& cusps, double gyro_f, const Rules& rules);
void label_cusps(std::vector<Cusp>& cusps, const ColumnRuns& usable, double gyro_120, double gyro_f,
                 bool f1_possible, const Rules& rules);

}  // namespace vx::autoscale
