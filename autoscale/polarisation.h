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

}  // namespace vx::autoscale
