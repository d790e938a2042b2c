// vxshow, the header lister: shows what a day file holds without the graphics
// of the analysis program. For one day file it lists every ionogram header byte
// by byte with its block position in the file, or checks that the headers
// follow one another and says where the sequence first breaks; given a month
// name it checks every day file of that month. It only ever reads day files.
#pragma once

#include <string>

// What the lister does with each day file.
enum class ShowMode {
  listing,   // every header row, a pause after every twentieth
  checking,  // only the first break of the sequence (Esc at a pause leads here)
  month,     // checking every day of a month, without questions
};

// The state that lasts from one day file to the next.
struct Vxshow {
  std::string day_file_name;  // the day file in hand, as typed or as formed
  int day_number = 0;         // its day of the month; 0 names a whole month
  ShowMode mode = ShowMode::listing;
};

int vxshow_main(int argc, char** argv);
