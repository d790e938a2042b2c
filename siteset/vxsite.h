// vxsite, the station utility: for every day file of a month it shows the
// station named in the file header, its site number and its recorded echo
// offset, and on request writes a new site number, a new offset or both into
// the file header. Only those two bytes of a day file ever change.
#pragma once

#include <string>

// The state of one run.
struct Vxsite {
  std::string month_name;             // the month as typed, MMMYY
  int new_site = 0;                   // site number to write; only a value above 0 is written
  int new_offset = 0;                 // offset to write, as typed
  int new_offset_code = 0;            // that offset coded for the file header's byte
  bool writing_offset = false;        // an offset was given: write it into every file
  bool header_not_rewritten = false;  // a header could not be rewritten during this run
};

int vxsite_main(int argc, char** argv);
