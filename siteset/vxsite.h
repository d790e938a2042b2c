// vxsite, the station utility: for every day file of a month it shows the
// station named in the file header, its site number and its recorded echo
// offset, and on request writes a new site number, a new offset or both into
// the file header. Only those two bytes of a day file ever change.
#pragma once

#include <string>

#include "dayfile.h"
#include "file.h"

// The state of one run.
struct Vxsite {
  std::string datfile;     // the month as typed, MMMYY
  std::string getfile;     // the day file in hand: datfile, ".", the day
  int day = 1;             // 1..31
  int newsite = 0;         // site number to write; only a value above 0 is written
  int offset = 0;          // offset to write, as typed
  int fofset = 0;          // that offset coded for the file header's byte
  bool setofs = false;     // an offset was given: write it into every file
  int nodat = 0;           // 1 while a run of missing days is listed on one line
  vx::fhead fp;            // the file header in hand
  vx::File ptr;            // the open day file
  int insite = 0;          // its site number
  int dsite = 0;           // its station row
  const char* dname = "";  // its station name
  int bofset = 0;          // its offset byte, then the offset it codes
  int ntotl = 0;           // its ionogram count
  int c = 0;               // the answer to the closing question
  bool failed = false;     // a header could not be rewritten during this run
};

int vxsite_main(int argc, char** argv);
