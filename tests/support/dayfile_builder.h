// Small day files made by hand in a test: a file header and a list of
// ionograms, each a header and its coded echo data (padded to whole blocks).
#pragma once

#include <cstdint>
#include <vector>

#include "dayfile.h"
#include "support/tempdir.h"

namespace vxtest {

struct Iono {
  vx::ihead h;
  Bytes data;  // coded echo data; padded with zeros to h.isize blocks
};

// An ionogram header of the given number and time on 5 June, 64-byte columns
// 1..577, flags 9, with isize blocks of data that hold only the end marker.
Iono iono(int inum, int hour, int minute, int isize = 1, int day = 5, int month = 6);

// A file header for fnum ionograms of station 1 on 5 June 1993.
vx::fhead file_header(int fnum, int day = 5, int month = 6, int year = 1993, int site = 1);

// The bytes of a day file: the header, then each ionogram's header and isize
// blocks (data cut or padded to exactly that length).
Bytes day_file(const vx::fhead& fh, const std::vector<Iono>& ionograms);

// n ionograms numbered 1..n, 15 minutes apart from 00:00, with fnum n.
Bytes simple_day(int n, int isize = 1);

// A day file of station `site` (1 unless said) on 5 June 1993 with `count`
// ionograms at 12:00, 12:15, ... of one block each, their headers dated in
// `month` (June unless said).
Bytes noon_day(int count, int site = 1, int month = 6);

}  // namespace vxtest
