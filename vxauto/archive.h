// vxauto --archive: every day file under a root folder, of any month and
// year, scaled month by month into a tree that mirrors the root's folders:
// for the month JUN93 of ROOT/1993, OUT/1993/JUN93.csv (what `vxauto JUN93`
// run in ROOT/1993 writes, byte for byte) and, with --sao, the day's SAO and
// SAO.XML records beside it.
//
// The run is a set of independent month jobs. Each month's outputs are
// written whole (AtomicFile), then its manifest (month_manifest.h), so a run
// that is stopped in any way and started again makes the months it had not
// finished and skips those whose manifest still describes them. The workers
// take the days of the months in order, so that any number of them gives the
// same files. One job can be run alone (--month, --job) for a batch runner.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "exit_status.h"
#include "month_manifest.h"

namespace vxauto {

struct ArchiveOptions {
  std::string root;
  std::string out;
  unsigned workers = 0;  // 0: one per core
  bool sao = false;      // the SAO and SAO.XML records of each day too
  int meridian = 0;      // of the recorder's clock, degrees east (the records are in UT)
  bool force = false;    // every month made again, up to date or not
  bool list_jobs = false;
  std::optional<long> job_number;    // --job N: the Nth of --list-jobs, from 1
  std::optional<std::string> month;  // --month 1993/JUN93
};

// One month of one folder.
struct MonthJob {
  std::string name;           // "1993/JUN93"
  std::string folder;         // "1993", "" for the root
  std::string month;          // "JUN93"
  std::string input_folder;   // ROOT/1993
  std::string output_folder;  // OUT/1993
  // The day files `vxauto JUN93` reads in the input folder, in day order,
  // under the names it gives them (ROOT/1993/JUN93.05, found as the name
  // lookup finds it: jun93.05 on the disk), with their days.
  std::vector<std::string> day_paths;
  std::vector<int> days;
  // Day files of the month that the month's run does not read: a second
  // spelling of a day (jun93.05 beside JUN93.05).
  std::vector<std::string> passed_over;
  // The results table of the folder (VARNOX.DAT, in any letter case), whose
  // values the SAO records take over the autoscaler's.
  std::optional<std::string> results_table;
  std::int64_t bytes = 0;  // of its day files
};

// The names of a month's outputs in its output folder.
std::string csv_name(const std::string& month);       // JUN93.csv
std::string manifest_name(const std::string& month);  // JUN93.vxauto.manifest

// The month jobs of one folder of the root (its path under the root, the
// names of its plain files, sorted), in time order.
std::vector<MonthJob> jobs_of_folder(const ArchiveOptions& options, const std::string& relative,
                                     const std::vector<std::string>& files);

// What a job's manifest records of its inputs and of this run's options (its
// outputs not yet), for deciding whether the month is up to date.
vx::MonthManifest wanted_manifest(const MonthJob& job, const ArchiveOptions& options);

// The program's body for --archive.
vx::ExitStatus run_archive(const ArchiveOptions& options);

}  // namespace vxauto
