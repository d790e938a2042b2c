// Whole programs timed from outside, for the benchmarks that compare one
// program with another over the same files (vxmend against cat, vxtab against
// vxmend).
#pragma once

#include <string>
#include <vector>

namespace vxbench {

// Runs argv in dir with standard input and output on /dev/null (standard
// error too unless keep_stderr); the seconds taken, and its exit status in
// *status (128 when it did not exit). The program's peak memory (its largest
// resident set, KiB) goes to *peak_kib when asked for.
double timed(const std::string& dir, std::vector<std::string> args, int* status,
             bool keep_stderr = true, long* peak_kib = nullptr);

double median(std::vector<double> v);

// The benchmark's command line: [--runs N] [--keep DIR]. The folder is DIR,
// or a new temporary folder named after `prefix`; empty when none could be made.
struct WholeProgramRun {
  int runs = 7;
  std::string dir;
  bool kept = false;  // --keep DIR: the folder stays after the run
};
WholeProgramRun whole_program_run(int argc, char** argv, const std::string& prefix);

}  // namespace vxbench
