// vxshow, the header lister: shows what a day file holds without the graphics
// of the analysis program. For one day file it lists every ionogram header byte
// by byte with its block position in the file, or checks that the headers
// follow one another and says where the sequence first breaks; given a month
// name it checks every day file of that month. It only ever reads day files.
#pragma once

#include <cstdint>
#include <string>

#include "dayfile.h"
#include "file.h"

// The state of one run.
struct Vxshow {
  std::string datfile;                // the day file in hand, as typed or as formed
  std::string drive, dir, name, ext;  // its parts
  int dayn = 0;                       // its day number; 0 names a whole month
  int show = 1;                       // 1 listing, 0 checking, -1 month (checking, no questions)
  vx::File ptr;                       // the open day file
  vx::filhead fp;                     // its file header
  vx::ionhead ip;                     // the ionogram header in hand, byte by byte
  int ntotl = 0;                      // ionograms the file header announces
  int i = 0;                          // 1-based index of the ionogram in hand
  int inum = 0;                       // its number
  int lnum = 0;                       // the number of the one before (0 before the first)
  int size = 0;                       // its data length in 16-byte blocks
  std::int32_t off = 0;               // file position of its header
};

int vxshow_main(int argc, char** argv);
