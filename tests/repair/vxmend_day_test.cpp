// vxmend in day mode on intact files: the usage text, the listing and its
// block numbers, the prompts and keys, the header check, the repaired copy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mend_fixture.h"
#include "text.h"

namespace {

using mendtest::Dir;
using mendtest::kHeading;
using mendtest::kUsage;
using mendtest::Row;
using mendtest::rows;
using testing::HasSubstr;
using testing::Not;
using vxtest::Bytes;
using vxtest::day_file;
using vxtest::file_header;

Bytes intact(int n, int isize = 10) {
  return day_file(file_header(n), mendtest::ionograms(n, isize));
}

TEST(VxmendUsage, TooShortOrMissingNameEndsAfterTheUsageText) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"J"}, {""}, {"J", "-1"}}) {
    Dir d;
    const auto r = d.run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kUsage);
    EXPECT_FALSE(d.exists("nJ"));
  }
}

TEST(VxmendUsage, MissingDayFileEndsWithStatus1) {
  Dir d;
  const auto r = d.run({"JUN93.05"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kUsage + "\nCan't open file JUN93.05");
}

TEST(VxmendUsage, ADirectoryIsNoDayFile) {
  Dir d;
  std::filesystem::create_directory(d.path("JUN93.05"));
  const auto r = d.run({"JUN93.05"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kUsage + "\nCan't open file JUN93.05");
}

// The whole console of an intact file checked with count 0.
TEST(VxmendDay, IntactFileWithCountZero) {
  Dir d;
  auto list = mendtest::ionograms(3, 10);
  d.put("JUN93.05", day_file(file_header(3), list));
  const auto r = d.run({"JUN93.05", "0"});
  EXPECT_EQ(r.status, 0);
  const std::string want =
      kUsage +
      "\n  File= JUN93.05  of 5/6/1993,  Site# 1.     3 Ionograms.       \tHeader:" + kHeading +
      "\n  1,  0    1,  0  65,  2   64,  0   10,  0    6   5    0   0   0    9 #    1+ 0"
      " JUN93.05 : Seek for 10 more headers ? [esc=stop, 1= do All]"
      "\n  2,  0    1,  0  65,  2   64,  0   10,  0    6   5    0  15   0    9 #   13+ 0"
      "\n  3,  0    1,  0  65,  2   64,  0   10,  0    6   5    0  30   0    9 #   24+ 0" +
      kHeading + "\n\t##FILE ENDS:  JUN93.05  has 3 Valid ionogs [from 3]";
  EXPECT_EQ(r.out, want);
}

// From the second row on the block number rises by the previous ionogram's
// isize + 1; the first step adds isize + 2.
TEST(VxmendDay, BlockNumbersFollowTheIonogramSizes) {
  Dir d;
  std::vector<vxtest::Iono> list;
  const int sizes[] = {10, 3, 1, 7, 20, 2};
  for (int k = 0; k < 6; ++k) {
    vxtest::Iono io = vxtest::iono(k + 1, 1, 10 * k, sizes[k]);
    io.data = mendtest::echoes(sizes[k], k);
    list.push_back(io);
  }
  d.put("JUN93.05", day_file(file_header(6), list));
  const auto r = d.run({"JUN93.05", "0"});
  EXPECT_EQ(r.status, 0);
  const std::vector<Row> want = {{1, 1, 0},  {2, 13, 0}, {3, 17, 0},
                                 {4, 19, 0}, {5, 27, 0}, {6, 48, 0}};
  EXPECT_EQ(rows(r.out), want);
  EXPECT_THAT(r.out, HasSubstr("has 6 Valid ionogs [from 6]"));
  EXPECT_THAT(r.out, Not(HasSubstr("breaks")));
}

TEST(VxmendDay, TheRowOfAHeaderShowsEachFieldByteWise) {
  // inum 5, ilcol 100, ircol 600, iheight 64, isize 10, 5 June 01:15:00,
  // flags 9: the sixth ionogram of the file, found at block 57.
  Dir d;
  std::vector<vxtest::Iono> list;
  for (int k = 0; k < 7; ++k) {
    vxtest::Iono io = vxtest::iono(k, 1, 15 - 5 + k, 10);
    io.h.ilcol = 100;
    io.h.ircol = 600;
    list.push_back(io);
  }
  d.put("JUN93.05", day_file(file_header(7), list));
  const auto r = d.run({"JUN93.05", "0"});
  EXPECT_THAT(r.out, HasSubstr("\n  5,  0  100,  0  88,  2   64,  0   10,  0    6   5    1  15   0"
                               "    9 #   57+ 0\n"));
}

TEST(VxmendDay, WriteModeCopiesAnIntactFileByteForByte) {
  for (const char* count : {"-1", "-3", "-25"}) {
    Dir d;
    vx::fhead fh = file_header(25);
    fh.fsize = 123456;
    fh.fhour = 7;
    fh.fminute = 8;
    fh.fsecond = 9;
    fh.fsite = 24;
    fh.fofset = 40;
    const Bytes in = day_file(fh, mendtest::ionograms(25, 12));
    d.put("JUN93.05", in);
    // "1" at the first prompt: search to the end without stopping.
    const auto r = d.run({"JUN93.05", count}, "1");
    EXPECT_EQ(r.status, 0) << count;
    EXPECT_THAT(r.out, HasSubstr(kUsage + "==> nJUN93.05.\n  File= JUN93.05"));
    EXPECT_TRUE(
        r.out.ends_with("\n\t##FILE ENDS:  JUN93.05  has 25 Valid ionogs [from 25]"
                        "\n\t##Saved to File: nJUN93.05."))
        << r.out;
    EXPECT_EQ(d.bytes("nJUN93.05"), in) << count;
  }
}

TEST(VxmendDay, WriteModeSetsTheTrueCountInTheCopy) {
  Dir d;
  const auto list = mendtest::ionograms(12, 5);
  const Bytes in = day_file(file_header(30), list);  // the header claims 30
  d.put("JUN93.05", in);
  const auto r = d.run({"JUN93.05", "-1"}, "1");
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("has 12 Valid ionogs [from 30]"));
  Bytes want = in;
  vx::put_i16(want.data(), 12);
  EXPECT_EQ(d.bytes("nJUN93.05"), want);
}

// A repaired copy is checked as the day of its name, and its own copy gets
// one more "n".
TEST(VxmendDay, ARepairedCopyIsCheckedAsTheDayOfItsName) {
  Dir d;
  const Bytes in = intact(4);
  d.put("nJUN93.05", in);
  const auto r = d.run({"nJUN93.05", "-1"}, "1");
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, Not(HasSubstr("Expect")));
  EXPECT_THAT(r.out, HasSubstr("has 4 Valid ionogs [from 4]\n\t##Saved to File: nnJUN93.05."));
  EXPECT_EQ(d.bytes("nnJUN93.05"), in);
}

TEST(VxmendDay, TheCopyLandsInTheCurrentDirectory) {
  Dir d;
  std::filesystem::create_directory(d.path("data"));
  const Bytes in = intact(3);
  vxtest::write_file(d.path("data/JUN93.05"), in);
  const auto r = d.run({"data/JUN93.05", "-1"}, "1");
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("==> nJUN93.05."));
  EXPECT_EQ(d.bytes("nJUN93.05"), in);
  EXPECT_FALSE(d.exists("data/nJUN93.05"));
  EXPECT_EQ(vxtest::read_file(d.path("data/JUN93.05")), in);
}

// With only the name given the count is 20: twenty ionograms are trusted, the
// run stops for a key before the search and after every 10 accepted headers.
TEST(VxmendPrompts, DefaultCountStopsAfterEveryTenHeaders) {
  Dir d;
  d.put("JUN93.05", intact(45, 2));
  // 25 headers to find: prompts before the search, after 10 and after 20.
  const auto r = d.run({"JUN93.05"}, "abc");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(vxtest::occurrences(r.out, "Seek for 10 more headers"), 3);
  const auto got = rows(r.out);
  ASSERT_EQ(got.size(), 45u);
  EXPECT_EQ(got[19].offset, 0);
  // The prompt follows the 20th trusted row, the 10th and the 20th found one.
  const std::string prompt = " JUN93.05 : Seek for 10 more headers ? [esc=stop, 1= do All]";
  EXPECT_THAT(r.out, HasSubstr("#   58+ 0" + prompt + kHeading + "\n 21,"));
  EXPECT_THAT(r.out, HasSubstr("#   89+ 0" + prompt + kHeading + "\n 31,"));
  EXPECT_THAT(r.out, HasSubstr("#  119+ 0" + prompt + kHeading + "\n 41,"));
  EXPECT_THAT(r.out, HasSubstr("has 45 Valid ionogs [from 45]"));
  // One key fewer than prompts: the input ends while a key is awaited.
  Dir e;
  e.put("JUN93.05", intact(45, 2));
  EXPECT_EQ(e.run({"JUN93.05"}, "ab").status, 3);
}

TEST(VxmendPrompts, OneAtAPromptSearchesToTheEnd) {
  Dir d;
  d.put("JUN93.05", intact(40, 2));
  const auto r = d.run({"JUN93.05", "5"}, "x1");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(vxtest::occurrences(r.out, "Seek for 10 more headers"), 2);
  EXPECT_EQ(rows(r.out).size(), 40u);
  EXPECT_THAT(r.out, HasSubstr("has 40 Valid ionogs [from 40]"));
}

TEST(VxmendPrompts, EscAtThePromptEndsAtOnceWithStatus0) {
  Dir d;
  d.put("JUN93.05", intact(30, 2));
  const auto r = d.run({"JUN93.05", "5"}, "x\x1b");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(rows(r.out).size(), 15u);
  EXPECT_TRUE(r.out.ends_with("[esc=stop, 1= do All]")) << r.out;
  EXPECT_THAT(r.out, Not(HasSubstr("FILE ENDS")));
}

// Esc in write mode leaves the copy with what is written so far and the
// header as first written.
TEST(VxmendPrompts, EscInWriteModeLeavesThePartialCopy) {
  Dir d;
  const Bytes in = intact(30, 2);
  d.put("JUN93.05", in);
  const auto r = d.run({"JUN93.05", "-1"}, "\x1b");
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, Not(HasSubstr("Saved")));
  // The file header and the one trusted ionogram.
  EXPECT_EQ(d.bytes("nJUN93.05"), Bytes(in.begin(), in.begin() + 16 + 48));

  Dir e;
  e.put("JUN93.05", in);
  const auto s = e.run({"JUN93.05", "-1"}, "x\x1b");
  EXPECT_EQ(s.status, 0);
  // Ten more ionograms found before the second prompt.
  EXPECT_EQ(e.bytes("nJUN93.05"), Bytes(in.begin(), in.begin() + 16 + 11 * 48));
}

// The keyboard input ends at the prompt: the copy keeps what is written.
TEST(VxmendPrompts, EndOfInputInWriteModeKeepsThePartialCopy) {
  Dir d;
  const Bytes in = intact(30, 2);
  d.put("JUN93.05", in);
  const auto r = d.run({"JUN93.05", "-2"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(d.bytes("nJUN93.05"), Bytes(in.begin(), in.begin() + 16 + 2 * 48));
}

// The count is read as atol reads it, and kept to 16 bits.
TEST(VxmendCount, ReadLikeAtol) {
  struct Case {
    const char* arg;
    int listed_before_prompt;  // trusted ionograms
    bool writes;
  };
  const Case cases[] = {{"3", 3, false},     {"+3", 3, false},   {" -2", 2, true},
                        {"2x", 2, false},    {"x", 1, false},    {"0", 1, false},
                        {"65539", 3, false}, {"-65538", 2, true}};
  for (const Case& c : cases) {
    Dir d;
    d.put("JUN93.05", intact(6, 1));
    const auto r = d.run({"JUN93.05", c.arg}, "1");
    EXPECT_EQ(r.status, 0) << c.arg;
    const std::size_t prompt = r.out.find("Seek for 10");
    ASSERT_NE(prompt, std::string::npos) << c.arg;
    EXPECT_EQ(rows(r.out.substr(0, prompt)).size(),
              static_cast<std::size_t>(c.listed_before_prompt))
        << c.arg;
    EXPECT_EQ(d.exists("nJUN93.05"), c.writes) << c.arg;
    EXPECT_EQ(rows(r.out).size(), 6u) << c.arg;
  }
}

// The header's date against the name: the day after is good, anything else
// is corrected and counts as a break.
TEST(VxmendHeader, DateAgainstTheName) {
  struct Case {
    int year, month, day;
    bool good;
  };
  const Case cases[] = {{1993, 6, 5, true},  {1993, 6, 6, true},  {1993, 6, 4, false},
                        {1993, 6, 7, false}, {1993, 7, 5, false}, {1994, 6, 5, false},
                        {93, 6, 5, false}};
  for (const Case& c : cases) {
    Dir d;
    d.put("JUN93.05", day_file(file_header(4, c.day, c.month, c.year), mendtest::ionograms(4, 3)));
    const auto r = d.run({"JUN93.05", "0"}, "x");
    const std::string expect = vx::format(
        "\n\t##### Expect Yr,Mn,Dy=1993,6,5;  Header=> %d,%d,%d.\n", c.year, c.month, c.day);
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.out, HasSubstr(vx::format("  File= JUN93.05  of %d/%d/%d,  Site# 1.     4 "
                                            "Ionograms.       \tHeader:",
                                            c.day, c.month, c.year)));
    if (c.good) {
      EXPECT_THAT(r.out, Not(HasSubstr("Expect"))) << c.day;
      EXPECT_TRUE(r.out.ends_with("has 4 Valid ionogs [from 4]")) << r.out;
    } else {
      EXPECT_THAT(r.out, HasSubstr(kHeading + expect)) << c.day;
      // The bad header and the first ionogram, which the search then finds.
      EXPECT_TRUE(r.out.ends_with("has 4 Valid ionogs [from 4] -- 2 breaks.")) << r.out;
      // Nothing is trusted: the first row is found by the search at block 2.
      const auto got = rows(r.out);
      ASSERT_EQ(got.size(), 4u);
      EXPECT_EQ(got[0], (Row{1, 2, 0}));
      EXPECT_EQ(got[1], (Row{2, 6, 0}));
    }
  }
}

TEST(VxmendHeader, EscAtTheDateWarningEndsWithStatus1) {
  Dir d;
  d.put("JUN93.05", day_file(file_header(4, 7), mendtest::ionograms(4, 3)));
  const auto r = d.run({"JUN93.05", "0"}, "\x1b");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.ends_with("Header=> 1993,6,7.\n")) << r.out;
}

// In write mode there is no pause, and the copy's header is rebuilt from the
// name: site 1, offset 0, flags 9; count, size and time as read, fnum the true
// count.
TEST(VxmendHeader, WriteModeRebuildsABadHeader) {
  Dir d;
  vx::fhead fh = file_header(9, 3, 6, 1993, 24);
  fh.fofset = 77;
  fh.fflags = 200;
  fh.fsize = 99999;
  fh.fhour = 1;
  fh.fminute = 2;
  fh.fsecond = 3;
  const auto list = mendtest::ionograms(4, 3);
  const Bytes in = day_file(fh, list);
  d.put("JUN93.05", in);
  const auto r = d.run({"JUN93.05", "-1"}, "1");
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("Expect Yr,Mn,Dy=1993,6,5;  Header=> 1993,6,3."));
  EXPECT_THAT(r.out, HasSubstr("has 4 Valid ionogs [from 9] -- 2 breaks."));
  vx::fhead want = fh;
  want.fnum = 4;
  want.fday = 5;
  want.fsite = 1;
  want.fofset = 0;
  want.fflags = 9;
  Bytes copy = in;
  const vx::Record h = vx::encode(want);
  std::copy(h.begin(), h.end(), copy.begin());
  EXPECT_EQ(d.bytes("nJUN93.05"), copy);
}

TEST(VxmendHeader, NamesAndTheirExpectedDates) {
  struct Case {
    const char* name;
    const char* expect;  // empty when the header of 5 June 1993 is good
  };
  const Case cases[] = {
      {"JUN93.05", ""},
      {"jun93.05", ""},
      {"nJUN93.05", ""},
      {"NJUN93.05", "Expect Yr,Mn,Dy=1900,0,5;"},  // a capital N is no prefix
      {"nov93.05", "Expect Yr,Mn,Dy=1903,0,5;"},   // its "n" is taken for the prefix
      {"XYZ93.05", "Expect Yr,Mn,Dy=1993,0,5;"},
      {"JUN93.04", ""},  // dated the day after its name
      {"JUN93.03", "Expect Yr,Mn,Dy=1993,6,3;"},
      {"JUN1993.05", "Expect Yr,Mn,Dy=3893,6,5;"},
  };
  for (const Case& c : cases) {
    Dir d;
    d.put(c.name, intact(2));
    const auto r = d.run({c.name, "0"}, "x");
    EXPECT_EQ(r.status, 0) << c.name;
    if (*c.expect == '\0')
      EXPECT_THAT(r.out, Not(HasSubstr("Expect"))) << c.name;
    else
      EXPECT_THAT(r.out, HasSubstr(c.expect)) << c.name;
  }
}

// Names longer than the old 29-character buffer are kept whole.
TEST(VxmendDay, LongPathsAreKeptWhole) {
  Dir d;
  const std::string sub = "a-directory-name-well-beyond-the-old-limits/and-another-one";
  std::filesystem::create_directories(d.path(sub));
  const Bytes in = intact(3);
  vxtest::write_file(d.path(sub + "/JUN93.05"), in);
  const auto r = d.run({sub + "/JUN93.05", "-1"}, "1");
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("File= " + sub + "/JUN93.05  of 5/6/1993"));
  EXPECT_THAT(r.out, HasSubstr("FILE ENDS:  " + sub + "/JUN93.05  has 3 Valid ionogs [from 3]"));
  EXPECT_EQ(d.bytes("nJUN93.05"), in);
}

}  // namespace
