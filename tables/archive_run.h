// vxtab --archive: every month of an archive that vxauto --archive scaled,
// made into its products the way vxtab MONTH makes them, in a tree that
// mirrors the archive's folders.
//
//   vxtab --archive DIR --out OUT [--root ROOT] [--jobs N] [--force]
//         [--list-jobs | --month FOLDER/MMMYY | --job N] [month options]
//
// DIR is vxauto's archive output: the month JUN93 of the folder 1993 is
// DIR/1993/JUN93.csv. Its products go into OUT/1993 (OUT may be DIR itself:
// the names do not meet). With --root, the archive of day files that DIR
// mirrors, the results table of the month's folder (ROOT/1993/VARNOX.DAT, in
// any letter case) is read too, and the operator's values win as in vxtab
// MONTH. The month options (station, --station-number, --no-plots, -v) are
// those of vxtab MONTH and hold for every month.
//
// As in vxauto --archive, the months are independent jobs: each month's
// products are written all or nothing, then its manifest (OUT/1993/
// JUN93.vxtab.manifest: the version, the options, and the size and time of
// the CSV, the results table and the station file read), so a month that is
// up to date is skipped and a stopped run resumes. Any number of workers
// makes the same files.
#pragma once

#include <string>
#include <vector>

#include "exit_status.h"

namespace vxtab {

// The program's body for --archive. Messages and the progress line go to
// standard error as the months are done (a month's lines together, in the
// order of the months); `out` gets the summary, `err` what was refused.
vx::ExitStatus run_archive(const std::vector<std::string>& args, std::string& out,
                           std::string& err);

}  // namespace vxtab
