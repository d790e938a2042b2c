// vxmend on damaged day files: lost and inserted bytes, headers that the
// search must pass over, files that end early; the rows, breaks and the bytes
// of the repaired copy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "mend_fixture.h"
#include "text.h"

namespace {

using mendtest::Dir;
using mendtest::kHeading;
using mendtest::Row;
using mendtest::rows;
using testing::HasSubstr;
using testing::Not;
using vxtest::Bytes;
using vxtest::day_file;
using vxtest::file_header;
using vxtest::Iono;

// Eight ionograms of 10 data blocks (176 bytes each), headers at 16 + 176 j.
constexpr int kN = 8;
std::vector<Iono> eight() {
  return mendtest::ionograms(kN, 10);
}

struct Damage {
  const char* what;
  std::function<Bytes()> input;
  std::vector<Row> rows;              // rows listed with count 0
  std::string summary;                // what follows "has " in the summary
  std::vector<std::size_t> found_at;  // offsets of the ionograms the copy holds
};

std::vector<Damage> damages() {
  std::vector<Damage> d;
  const std::vector<Row> first4 = {{1, 1, 0}, {2, 13, 0}, {3, 24, 0}, {4, 35, 0}};
  auto with = [&](std::vector<Row> tail) {
    std::vector<Row> r = first4;
    r.insert(r.end(), tail.begin(), tail.end());
    return r;
  };

  // Five bytes lost in the fourth ionogram's data: the fifth header lies 11
  // bytes into its block, and the search runs in step with it from then on.
  d.push_back({"lost bytes",
               [] { return mendtest::lose(day_file(file_header(kN), eight()), 600, 5); },
               with({{5, 45, 11}, {6, 56, 0}, {7, 67, 0}, {8, 78, 0}}),
               "8 Valid ionogs [from 8] -- 1 breaks.",
               {16, 192, 368, 544, 715, 891, 1067, 1243}});
  // Seven bytes inserted: the fifth header lies 7 bytes into its block.
  d.push_back({"inserted bytes",
               [] { return mendtest::insert(day_file(file_header(kN), eight()), 600, 7); },
               with({{5, 46, 7}, {6, 57, 0}, {7, 68, 0}, {8, 79, 0}}),
               "8 Valid ionogs [from 8] -- 1 breaks.",
               {16, 192, 368, 544, 727, 903, 1079, 1255}});
  // The fifth ionogram's time runs backwards: passed over, the sixth is a break.
  d.push_back({"time backwards",
               [] {
                 auto l = eight();
                 l[4].h.ihour = 0;  // 00:30 after 00:45
                 l[4].h.iminute = 30;
                 return day_file(file_header(kN), l);
               },
               with({{6, 57, 0}, {7, 68, 0}, {8, 79, 0}}),
               "7 Valid ionogs [from 8] -- 1 breaks.",
               {16, 192, 368, 544, 896, 1072, 1248}});
  // The fifth repeats the fourth's number: never a candidate.
  d.push_back({"repeated inum",
               [] {
                 auto l = eight();
                 l[4].h.inum = 4;
                 return day_file(file_header(kN), l);
               },
               with({{6, 57, 0}, {7, 68, 0}, {8, 79, 0}}),
               "7 Valid ionogs [from 8] -- 1 breaks.",
               {16, 192, 368, 544, 896, 1072, 1248}});
  d.push_back({"inum 4444",
               [] {
                 auto l = eight();
                 l[4].h.inum = 4444;
                 return day_file(file_header(kN), l);
               },
               with({{6, 57, 0}, {7, 68, 0}, {8, 79, 0}}),
               "7 Valid ionogs [from 8] -- 1 breaks.",
               {16, 192, 368, 544, 896, 1072, 1248}});
  // An ionogram with no data blocks: the header right behind it is found in
  // its place, one block on, and follows without a break.
  d.push_back({"no data blocks",
               [] {
                 auto l = eight();
                 l[3].h.isize = 0;
                 l[3].data.clear();
                 return day_file(file_header(kN), l);
               },
               with({{5, 36, 0}, {6, 47, 0}, {7, 58, 0}, {8, 69, 0}}),
               "8 Valid ionogs [from 8]",
               {16, 192, 368, 544, 560, 736, 912, 1088}});
  return d;
}

TEST(VxmendDamage, RowsAndBreaks) {
  for (const Damage& c : damages()) {
    Dir d;
    d.put("JUN93.05", c.input());
    const auto r = d.run({"JUN93.05", "0"});
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(rows(r.out), c.rows) << c.what;
    EXPECT_TRUE(r.out.ends_with(kHeading + "\n\t##FILE ENDS:  JUN93.05  has " + c.summary))
        << c.what << "\n"
        << r.out;
  }
}

// The copy holds every found ionogram, each its header and isize blocks
// taken from where its header lay, back to back on the 16-byte grid.
TEST(VxmendDamage, RepairedCopy) {
  for (const Damage& c : damages()) {
    Dir d;
    const Bytes in = c.input();
    d.put("JUN93.05", in);
    const auto r = d.run({"JUN93.05", "-1"}, "1");
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_TRUE(r.out.ends_with(c.summary + "\n\t##Saved to File: nJUN93.05.")) << c.what;
    vx::Record header;
    std::copy(in.begin(), in.begin() + 16, header.begin());
    const int found = static_cast<int>(c.found_at.size());
    const Bytes copy = d.bytes("nJUN93.05");
    EXPECT_EQ(copy, mendtest::clean_copy(in, header, found, c.found_at)) << c.what;

    // The copy is a clean day file: its header walk meets every ionogram.
    std::vector<int> inums;
    std::size_t off = 16;
    while (off + 16 <= copy.size()) {
      inums.push_back(vx::get_i16(copy.data() + off));
      off = static_cast<std::size_t>(vx::next_header_offset(static_cast<std::int32_t>(off),
                                                            vx::get_i16(copy.data() + off + 8)));
    }
    EXPECT_EQ(off, copy.size()) << c.what;
    EXPECT_EQ(static_cast<int>(inums.size()), found) << c.what;
    EXPECT_EQ(vx::get_i16(copy.data()), found) << c.what;
  }
}

// Headers are found at every byte offset within a block: n bytes inserted put
// the next header n bytes in, n bytes lost put it 16 - n bytes in.
TEST(VxmendDamage, HeadersAreFoundAtEveryOffset) {
  for (int n = 1; n <= 15; ++n) {
    for (bool lost : {false, true}) {
      Bytes in = day_file(file_header(kN), eight());
      in = lost ? mendtest::lose(in, 600, static_cast<std::size_t>(n))
                : mendtest::insert(in, 600, static_cast<std::size_t>(n));
      Dir d;
      d.put("JUN93.05", in);
      const auto r = d.run({"JUN93.05", "0"});
      const auto got = rows(r.out);
      const std::string what = (lost ? "lost " : "inserted ") + std::to_string(n);
      ASSERT_EQ(got.size(), 8u) << what;
      EXPECT_EQ(got[4].inum, 5) << what;
      EXPECT_EQ(got[4].offset, lost ? 16 - n : n) << what;
      for (int k : {5, 6, 7}) EXPECT_EQ(got[k].offset, 0) << what;
      EXPECT_TRUE(r.out.ends_with("has 8 Valid ionogs [from 8] -- 1 breaks.")) << what;
    }
  }
}

// The lost bytes are made up from what follows: the damaged ionogram ends
// with the first bytes of the next header.
TEST(VxmendDamage, ALostByteIonogramIsFilledWithWhatFollows) {
  Dir d;
  const Bytes in = mendtest::lose(day_file(file_header(kN), eight()), 600, 5);
  d.put("JUN93.05", in);
  ASSERT_EQ(d.run({"JUN93.05", "-1"}, "1").status, 0);
  const Bytes copy = d.bytes("nJUN93.05");
  ASSERT_EQ(copy.size(), in.size() + 5);
  // Ionogram 4 of the copy, bytes 544..719: the input's 544..719, whose last
  // five are the start of header 5 (715..719).
  EXPECT_EQ(Bytes(copy.begin() + 544, copy.begin() + 720),
            Bytes(in.begin() + 544, in.begin() + 720));
  EXPECT_EQ(Bytes(copy.begin() + 715, copy.begin() + 720),
            Bytes(in.begin() + 715, in.begin() + 720));
  // Header 5 of the copy on the grid, at 720.
  EXPECT_EQ(Bytes(copy.begin() + 720, copy.begin() + 736),
            Bytes(in.begin() + 715, in.begin() + 731));
}

// Time order: a lower hour other than 0, or the same hour with a lower
// minute, runs backwards; hour 0 after a later hour is the next day.
TEST(VxmendDamage, TimeOrder) {
  struct Case {
    int h4, m4, h5, m5;
    bool accepted;
  };
  const Case cases[] = {{1, 30, 1, 20, false}, {1, 30, 1, 30, true}, {1, 30, 0, 50, true},
                        {2, 0, 1, 50, false},  {23, 45, 0, 5, true}, {1, 30, 2, 0, true},
                        {0, 30, 0, 10, false}, {5, 59, 6, 0, true}};
  for (const Case& c : cases) {
    auto l = mendtest::ionograms(6, 3);
    for (int k = 0; k < 3; ++k) {
      l[k].h.ihour = 0;
      l[k].h.iminute = static_cast<std::uint8_t>(k);
    }
    l[3].h.ihour = static_cast<std::uint8_t>(c.h4);
    l[3].h.iminute = static_cast<std::uint8_t>(c.m4);
    l[4].h.ihour = static_cast<std::uint8_t>(c.h5);
    l[4].h.iminute = static_cast<std::uint8_t>(c.m5);
    l[5].h.ihour = 23;
    l[5].h.iminute = 59;
    Dir d;
    d.put("JUN93.05", day_file(file_header(6), l));
    const auto r = d.run({"JUN93.05", "0"});
    std::vector<int> listed;
    for (const Row& row : rows(r.out)) listed.push_back(row.inum);
    const std::string at = std::to_string(c.h4) + ":" + std::to_string(c.m4) + " then " +
                           std::to_string(c.h5) + ":" + std::to_string(c.m5);
    if (c.accepted) {
      EXPECT_EQ(listed, (std::vector<int>{1, 2, 3, 4, 5, 6})) << at;
      EXPECT_TRUE(r.out.ends_with("has 6 Valid ionogs [from 6]")) << at;
    } else {
      EXPECT_EQ(listed, (std::vector<int>{1, 2, 3, 4, 6})) << at;
      EXPECT_TRUE(r.out.ends_with("has 5 Valid ionogs [from 6] -- 1 breaks.")) << at;
    }
  }
}

// Ionograms of the given sizes and hours, numbered from 1, their data blocks
// all 0xFE (a row of 254s where a header is read from echo data).
Bytes sized_day(const std::vector<int>& sizes, const std::vector<int>& hours) {
  std::vector<Iono> l;
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    Iono io = vxtest::iono(static_cast<int>(k) + 1, hours[k], 0, sizes[k]);
    io.data.assign(16 * static_cast<std::size_t>(sizes[k]), 0xFE);
    l.push_back(io);
  }
  return day_file(file_header(static_cast<int>(sizes.size())), l);
}

// A header passed over for its time is followed by the next ionogram's header
// in its place, however short the one passed over: the search goes on from
// the bytes behind the passed-over header and finds the next one where it
// lies. Before, an empty ionogram passed over put the search 16 bytes past the
// next header: it took the row of 254s behind it for a header and lost the
// intact ionograms after it from the copy; one of a single block hid the next
// header altogether.
TEST(VxmendDamage, TheHeaderBehindOnePassedOverIsFoundInItsPlace) {
  struct Case {
    const char* what;
    std::vector<int> sizes, hours;
    std::vector<Row> rows;              // with count -1, after "1" at the prompt
    std::string summary;                // what follows "has "
    std::vector<std::size_t> found_at;  // the ionograms the copy holds
  };
  const Case cases[] = {
      // Ionogram 2 is empty and an hour before ionogram 1: headers at 16, 64,
      // 80, 128 and 160.
      {"empty, passed over",
       {2, 0, 2, 1, 1},
       {3, 2, 4, 5, 6},
       {{1, 1, 0}, {3, 6, 0}, {4, 9, 0}, {5, 11, 0}},
       "4 Valid ionogs [from 5] -- 1 breaks.",
       {16, 80, 128, 160}},
      // Ionogram 2 has one data block: the next header is 32 bytes behind it.
      {"one block, passed over",
       {2, 1, 2, 1, 1},
       {3, 2, 4, 5, 6},
       {{1, 1, 0}, {3, 7, 0}, {4, 10, 0}, {5, 12, 0}},
       "4 Valid ionogs [from 5] -- 1 breaks.",
       {16, 96, 144, 176}},
      // Two data blocks or more: as before, the next header lies behind the
      // window that was read again.
      {"two blocks, passed over",
       {2, 2, 2, 1, 1},
       {3, 2, 4, 5, 6},
       {{1, 1, 0}, {3, 8, 0}, {4, 11, 0}, {5, 13, 0}},
       "4 Valid ionogs [from 5] -- 1 breaks.",
       {16, 112, 160, 192}},
      // Empty ionograms in time order follow one another without a break.
      {"empty, in order",
       {2, 0, 0, 1, 1},
       {3, 4, 4, 5, 6},
       {{1, 1, 0}, {2, 5, 0}, {3, 6, 0}, {4, 7, 0}, {5, 9, 0}},
       "5 Valid ionogs [from 5]",
       {16, 64, 80, 96, 128}},
  };
  for (const Case& c : cases) {
    Dir d;
    const Bytes in = sized_day(c.sizes, c.hours);
    d.put("JUN93.05", in);
    const auto r = d.run({"JUN93.05", "-1"}, "1");
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(rows(r.out), c.rows) << c.what;
    EXPECT_THAT(r.out, Not(HasSubstr("254,254"))) << c.what;
    EXPECT_TRUE(r.out.ends_with(kHeading + "\n\t##FILE ENDS:  JUN93.05  has " + c.summary +
                                "\n\t##Saved to File: nJUN93.05."))
        << c.what << "\n"
        << r.out;
    vx::Record header;
    std::copy(in.begin(), in.begin() + 16, header.begin());
    EXPECT_EQ(d.bytes("nJUN93.05"),
              mendtest::clean_copy(in, header, static_cast<int>(c.found_at.size()), c.found_at))
        << c.what;
  }
}

// The repaired copy of the empty ionogram passed over is the file without it,
// byte for byte: ionograms 1, 3, 4 and 5, and the count 4.
TEST(VxmendDamage, TheCopyKeepsTheIntactIonogramsBehindAnEmptyOnePassedOver) {
  Dir d;
  const Bytes in = sized_day({2, 0, 2, 1, 1}, {3, 2, 4, 5, 6});
  d.put("JUN93.05", in);
  ASSERT_EQ(d.run({"JUN93.05", "-1"}, "1").status, 0);
  Bytes want(in.begin(), in.begin() + 64);             // file header, ionogram 1
  want.insert(want.end(), in.begin() + 80, in.end());  // ionograms 3, 4 and 5
  want[0] = 4;
  EXPECT_EQ(d.bytes("nJUN93.05"), want);
}

// The field tests, one field of the fifth header changed at a time.
TEST(VxmendDamage, FieldTests) {
  struct Case {
    const char* what;
    std::function<void(vx::ihead&)> set;
    bool accepted;
  };
  const Case cases[] = {
      {"inum 4443", [](vx::ihead& h) { h.inum = 4443; }, true},
      {"inum 4444", [](vx::ihead& h) { h.inum = 4444; }, false},
      {"inum 30000", [](vx::ihead& h) { h.inum = 30000; }, false},
      {"negative inum", [](vx::ihead& h) { h.inum = -3; }, true},
      {"inum of the one before", [](vx::ihead& h) { h.inum = 4; }, false},
      {"flags 25", [](vx::ihead& h) { h.iflags = 25; }, true},
      {"flags 41", [](vx::ihead& h) { h.iflags = 41; }, true},
      {"flags 57", [](vx::ihead& h) { h.iflags = 57; }, true},
      {"flags 11", [](vx::ihead& h) { h.iflags = 11; }, false},
      {"flags 137", [](vx::ihead& h) { h.iflags = 137; }, false},
      {"height 32", [](vx::ihead& h) { h.iheight = 32; }, true},
      {"height 16", [](vx::ihead& h) { h.iheight = 16; }, false},
      {"height 320", [](vx::ihead& h) { h.iheight = 320; }, false},
      {"day after the name", [](vx::ihead& h) { h.iday = 6; }, true},
      {"day before the name", [](vx::ihead& h) { h.iday = 4; }, false},
      {"other month", [](vx::ihead& h) { h.imonth = 7; }, false},
      {"hour 23", [](vx::ihead& h) { h.ihour = 23; }, true},
      {"hour 24", [](vx::ihead& h) { h.ihour = 24; }, false},
      {"isize 767", [](vx::ihead& h) { h.isize = 767; }, true},
      {"isize 768", [](vx::ihead& h) { h.isize = 768; }, false},
      {"isize -1", [](vx::ihead& h) { h.isize = -1; }, false},
      {"ircol 512", [](vx::ihead& h) { h.ircol = 512; }, true},
      {"ircol 767", [](vx::ihead& h) { h.ircol = 767; }, true},
      {"ircol 511", [](vx::ihead& h) { h.ircol = 511; }, false},
      {"ircol 768", [](vx::ihead& h) { h.ircol = 768; }, false},
      {"ilcol 511", [](vx::ihead& h) { h.ilcol = 511; }, true},
      {"ilcol 512", [](vx::ihead& h) { h.ilcol = 512; }, false},
      {"minute and second untested", [](vx::ihead& h) { h.iminute = 200, h.isecond = 99; }, true},
  };
  for (const Case& c : cases) {
    auto l = mendtest::ionograms(6, 3);
    c.set(l[4].h);
    Dir d;
    d.put("JUN93.05", day_file(file_header(6), l));
    const auto r = d.run({"JUN93.05", "0"});
    std::vector<int> listed;
    for (const Row& row : rows(r.out)) listed.push_back(row.inum);
    if (c.accepted) {
      // Listed fifth, by the low byte of its number.
      ASSERT_GE(listed.size(), 5u) << c.what;
      EXPECT_EQ(listed[4], static_cast<std::uint8_t>(l[4].h.inum)) << c.what;
    } else
      EXPECT_EQ(listed, (std::vector<int>{1, 2, 3, 4, 6})) << c.what;
  }
}

// The trusted ionograms set the height code and flags the others must show.
TEST(VxmendDamage, TrustedIonogramsSetHeightAndFlags) {
  struct Case {
    int trusted_height, height;
    int trusted_flags, flags;
    bool accepted;
  };
  const Case cases[] = {
      {64, 64, 9, 9, true},   {64, 32, 9, 9, true},   {64, 16, 9, 9, false},
      {32, 32, 9, 9, true},   {32, 16, 9, 9, true},   {32, 64, 9, 9, false},
      {32, 8, 9, 9, false},   {64, 64, 11, 11, true}, {64, 64, 27, 43, true},
      {64, 64, 11, 9, false}, {64, 64, 9, 11, false},
  };
  for (const Case& c : cases) {
    auto l = mendtest::ionograms(4, 2);
    l[0].h.iheight = static_cast<std::int16_t>(c.trusted_height);
    l[0].h.iflags = static_cast<std::uint8_t>(c.trusted_flags);
    for (int k = 1; k < 4; ++k) {
      l[k].h.iheight = static_cast<std::int16_t>(c.trusted_height);
      l[k].h.iflags = static_cast<std::uint8_t>(c.trusted_flags);
    }
    l[2].h.iheight = static_cast<std::int16_t>(c.height);
    l[2].h.iflags = static_cast<std::uint8_t>(c.flags);
    Dir d;
    d.put("JUN93.05", day_file(file_header(4), l));
    const auto r = d.run({"JUN93.05", "0"});
    std::vector<int> listed;
    for (const Row& row : rows(r.out)) listed.push_back(row.inum);
    const std::string what = vx::format("trusted %d/%d, then %d/%d", c.trusted_height,
                                        c.trusted_flags, c.height, c.flags);
    if (c.accepted)
      EXPECT_EQ(listed, (std::vector<int>{1, 2, 3, 4})) << what;
    else
      EXPECT_EQ(listed, (std::vector<int>{1, 2, 4})) << what;
  }
}

// The file ends among the trusted ionograms: "##File Ends", status 1, no
// summary; a copy keeps what was written and the input's count.
TEST(VxmendEnds, InsideTheSequentialStage) {
  Dir d;
  const Bytes in = day_file(file_header(5), mendtest::ionograms(3, 4));
  d.put("JUN93.05", in);
  const auto r = d.run({"JUN93.05", "5"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(rows(r.out).size(), 3u);
  EXPECT_TRUE(r.out.ends_with("#   11+ 0\n##File Ends")) << r.out;
  EXPECT_THAT(r.out, Not(HasSubstr("FILE ENDS")));

  Dir w;
  w.put("JUN93.05", in);
  const auto s = w.run({"JUN93.05", "-5"});
  EXPECT_EQ(s.status, 1);
  EXPECT_TRUE(s.out.ends_with("\n##File Ends"));
  EXPECT_EQ(w.bytes("nJUN93.05"), in);  // header with fnum 5, as read
}

// A data block that can no longer be read is counted and written as zeros.
TEST(VxmendEnds, InsideATrustedIonogramsData) {
  Dir d;
  const Bytes whole = day_file(file_header(3), mendtest::ionograms(3, 4));
  const std::size_t cut = 16 + 2 * 80 + 16 + 24;  // 8 bytes into the third's second block
  const Bytes in(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
  d.put("JUN93.05", in);
  const auto r = d.run({"JUN93.05", "-4"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.ends_with("\n##File Ends"));
  Bytes want = in;
  want.resize(16 + 3 * 80, 0);
  EXPECT_EQ(d.bytes("nJUN93.05"), want);
}

// The input ends inside an ionogram being copied: "##EOF", the copy is made
// up to its full length with zeros and finished, the ionogram counted.
TEST(VxmendEnds, InsideACopiedIonogram) {
  const Bytes whole = day_file(file_header(6), mendtest::ionograms(6, 10));
  // The sixth header lies at 896; cut in its sixth data block, and in its
  // second (inside the bytes the search reads again with the header).
  for (std::size_t cut : {896u + 16 + 5 * 16 + 3, 896u + 16 + 20}) {
    const Bytes in(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    Dir d;
    d.put("JUN93.05", in);
    const auto r = d.run({"JUN93.05", "-1"}, "1");
    EXPECT_EQ(r.status, 0) << cut;
    EXPECT_THAT(r.out, HasSubstr("    9 #   57+ 0##EOF" + kHeading +
                                 "\n\t##FILE ENDS:  JUN93.05  has 6 Valid ionogs [from 6]"
                                 "\n\t##Saved to File: nJUN93.05."))
        << cut << r.out;
    Bytes want = in;
    want.resize(whole.size(), 0);
    EXPECT_EQ(d.bytes("nJUN93.05"), want) << cut;

    // Checked only, the cut ionogram is counted all the same.
    Dir c;
    c.put("JUN93.05", in);
    const auto s = c.run({"JUN93.05", "0"});
    EXPECT_EQ(s.status, 0);
    EXPECT_THAT(s.out, Not(HasSubstr("##EOF")));
    EXPECT_TRUE(s.out.ends_with("has 6 Valid ionogs [from 6]")) << s.out;
  }
}

// An empty day file has a header of zeros: judged bad, one break.
TEST(VxmendEnds, EmptyFile) {
  Dir d;
  d.put("JUN93.05", {});
  const auto r = d.run({"JUN93.05", "0"}, "x");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, mendtest::kUsage +
                       "\n  File= JUN93.05  of 0/0/0,  Site# 0.     0 Ionograms.       \tHeader:" +
                       kHeading + "\n\t##### Expect Yr,Mn,Dy=1993,6,5;  Header=> 0,0,0.\n" +
                       " JUN93.05 : Seek for 10 more headers ? [esc=stop, 1= do All]" + kHeading +
                       "\n\t##FILE ENDS:  JUN93.05  has 0 Valid ionogs [from 0] -- 1 breaks.");

  // Its copy is the header rebuilt from the name, with no ionograms.
  Dir w;
  w.put("JUN93.05", {});
  const auto s = w.run({"JUN93.05", "-1"}, "1");
  EXPECT_EQ(s.status, 0);
  EXPECT_TRUE(
      s.out.ends_with("has 0 Valid ionogs [from 0] -- 1 breaks."
                      "\n\t##Saved to File: nJUN93.05."));
  vx::fhead h;
  h.fyear = 1993;
  h.fmonth = 6;
  h.fday = 5;
  h.fsite = 1;
  h.fflags = 9;
  const vx::Record rec = vx::encode(h);
  EXPECT_EQ(w.bytes("nJUN93.05"), Bytes(rec.begin(), rec.end()));
}

// A header and nothing else: the file ends at the first trusted ionogram.
TEST(VxmendEnds, HeaderOnly) {
  Dir d;
  d.put("JUN93.05", day_file(file_header(0), {}));
  const auto r = d.run({"JUN93.05", "0"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.ends_with("Header:" + kHeading + "\n##File Ends")) << r.out;
}

}  // namespace
