/*
 * Doubles the cells of columns under 38 bytes: 37 gives 518 rows, 38 gives 266.
 */
#include "echo_cells.h"

namespace vx {

EchoGeometry echo_geometry(int column_bytes) {
  EchoGeometry g;
  g.slot_pixels = column_bytes < 38 ? 14 : 7;
  g.cell_pixels = column_bytes < 38 ? 2 : 1;
  g.frame_rows = column_bytes * g.slot_pixels;
  return g;
}

}  // namespace vx
