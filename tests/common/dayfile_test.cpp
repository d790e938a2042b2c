/*
 * Checks the day file format from the bytes upward: the 16-byte records, the walk from header to
 * header, the run-length coded echo data and the offset codes. Records are compared with bytes
 * written out by hand, so an error made alike in encoding and decoding still shows. The walk finds
 * each header from the isize of the one before, on small files built in a temporary directory.
 * Echo data are checked twice, first as slots and runs, then as cells placed by column and height
 * byte.
 */
#include "dayfile.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "support/dayfile_builder.h"
#include "support/tempdir.h"

namespace {

using vx::Record;
using Bytes = std::vector<std::uint8_t>;

// Numbers are stored low byte first: 0x0102 gives 02 01, and 1993, which is 0x07C9, gives C9 07.
// The bytes within fnum and fsize all differ, so a swapped pair cannot pass unnoticed.
TEST(DayFileRecords, FileHeaderFieldsSitWhereTheFormatPutsThem) {
  vx::fhead h;
  h.fnum = 0x0102;
  h.fsize = 0x0A0B0C0D;
  h.fsite = 24;
  h.fofset = 132;
  h.fyear = 1993;
  h.fmonth = 6;
  h.fday = 5;
  h.fhour = 12;
  h.fminute = 30;
  h.fsecond = 45;
  h.fflags = 9;
  const Record r = vx::encode(h);
  const Record want = {0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A, 24, 132,
                       0xC9, 0x07, 6,    5,    12,   30,   45, 9};
  EXPECT_EQ(r, want);

  const vx::fhead back = vx::decode_fhead(r);
  EXPECT_EQ(back.fnum, 0x0102);
  EXPECT_EQ(back.fsize, 0x0A0B0C0D);
  EXPECT_EQ(back.fyear, 1993);
  EXPECT_EQ(back.fsecond, 45);
}

// ionhead shows the same 16 bytes singly: ircol 600 is 0x0258, so r1 is 0x58 (88) and r2 is 2.
// Both views must encode to the same record.
TEST(DayFileRecords, IonogramHeaderAndItsByteView) {
  vx::ihead h;
  h.inum = 5;
  h.ilcol = 100;
  h.ircol = 600;
  h.iheight = 64;
  h.isize = 10;
  h.imonth = 6;
  h.iday = 5;
  h.ihour = 1;
  h.iminute = 15;
  h.isecond = 0;
  h.iflags = 9;
  const Record r = vx::encode(h);
  const Record want = {5, 0, 100, 0, 0x58, 0x02, 64, 0, 10, 0, 6, 5, 1, 15, 0, 9};
  EXPECT_EQ(r, want);
  const vx::ionhead b = vx::decode_ionhead(r);
  EXPECT_EQ(b.r1, 88);
  EXPECT_EQ(b.r2, 2);
  EXPECT_EQ(b.s1, 10);
  EXPECT_EQ(b.flg, 9);
  EXPECT_EQ(vx::encode(b), r);
  const vx::ihead back = vx::decode_ihead(r);
  EXPECT_EQ(back.ircol, 600);
  EXPECT_EQ(back.iminute, 15);
}

TEST(DayFileRecords, ByteViewInPlaceAtAnyOffset) {
  // A header that lies 5 bytes into a buffer, as the repair utility's search
  // meets headers that lost their 16-byte grid.
  const Record want = {5, 0, 100, 0, 0x58, 0x02, 64, 0, 10, 0, 6, 5, 1, 15, 0, 9};
  // Five bytes in front, the 16 of the header and one behind; the 0xEE filling shows up in the
  // result if the view is read from a shifted place.
  std::array<std::uint8_t, 22> buf;
  buf.fill(0xEE);
  std::copy(want.begin(), want.end(), buf.begin() + 5);
  const vx::ionhead b = vx::ionhead_at(buf.data() + 5);
  EXPECT_EQ(vx::encode(b), want);
  EXPECT_EQ(b.n1, 5);
  EXPECT_EQ(b.r2, 2);
  EXPECT_EQ(b.flg, 9);
}

TEST(DayFileRecords, SignedFieldsReadAsSixteenBitNumbers) {
  Record r{};
  r[8] = 0xFF;
  r[9] = 0xFF;  // isize -1
  r[0] = 0x00;
  r[1] = 0x80;  // inum -32768
  const vx::ihead h = vx::decode_ihead(r);
  EXPECT_EQ(h.isize, -1);
  EXPECT_EQ(h.inum, -32768);
}

// The next offset is offset + 16 + 16 * isize. With isize -1 it is the same offset again, so a
// walk would not advance, and with -2 it is 16 + 16 - 32 = 0.
TEST(HeaderWalk, OffsetsStartAt16AndAddEachIonogramsLength) {
  EXPECT_EQ(vx::next_header_offset(16, 10), 16 + 16 + 160);
  EXPECT_EQ(vx::next_header_offset(16, 0), 32);   // no echo data: the next header follows
  EXPECT_EQ(vx::next_header_offset(16, -1), 16);  // isize is signed
  EXPECT_EQ(vx::next_header_offset(16, -2), 0);
  // Formed in 32 bits: it wraps instead of overflowing.
  EXPECT_EQ(vx::next_header_offset(0x7FFFFFF0, 0x7FFF), static_cast<std::int32_t>(0x8007FFF0u));
}

TEST(HeaderWalk, VisitsEveryHeaderAtItsWalkedOffset) {
  vxtest::TempDir dir;
  std::vector<vxtest::Iono> ios = {vxtest::iono(1, 0, 0, 3), vxtest::iono(2, 0, 15, 0),
                                   vxtest::iono(3, 0, 30, 2)};
  vxtest::write_file(dir / "d", vxtest::day_file(vxtest::file_header(3), ios));
  vx::File f = vx::File::open_read(dir / "d");
  ASSERT_TRUE(f.is_open());
  std::vector<std::pair<int, std::int32_t>> seen;
  // The walk numbers the headers from 1, and returning true lets it go on.
  const vx::WalkEnd end = vx::walk_headers(f, 3, [&](int k, std::int32_t off, const Record& r) {
    seen.emplace_back(k, off);
    EXPECT_EQ(vx::decode_ihead(r).inum, k);
    return true;
  });
  EXPECT_EQ(end, vx::WalkEnd::complete);
  const std::vector<std::pair<int, std::int32_t>> want = {{1, 16}, {2, 16 + 16 + 48}, {3, 96}};
  EXPECT_EQ(seen, want);
}

TEST(HeaderWalk, ReportsAShortHeaderAndANegativeOffset) {
  vxtest::TempDir dir;
  // fnum says 3 but only 2 ionograms are there.
  vxtest::write_file(dir / "short",
                     vxtest::day_file(vxtest::file_header(3),
                                      {vxtest::iono(1, 0, 0, 1), vxtest::iono(2, 0, 15, 1)}));
  vx::File f = vx::File::open_read(dir / "short");
  // Counts the callbacks: the third header cannot be read, so the callback runs for the first two
  // alone.
  int visited = 0;
  EXPECT_EQ(
      vx::walk_headers(f, 3, [&](int, std::int32_t, const Record&) { return ++visited, true; }),
      vx::WalkEnd::short_header);
  EXPECT_EQ(visited, 2);

  // A size of -3 blocks walks back before the start of the file.
  auto bad = vxtest::iono(1, 0, 0, 0);
  // The next header would lie at 16 + 16 - 48 = -16, where no seek can go.
  bad.h.isize = -3;
  vxtest::write_file(dir / "neg",
                     vxtest::day_file(vxtest::file_header(2), {bad, vxtest::iono(2, 0, 15)}));
  vx::File g = vx::File::open_read(dir / "neg");
  EXPECT_EQ(vx::walk_headers(g, 2, [](int, std::int32_t, const Record&) { return true; }),
            vx::WalkEnd::seek_failed);
}

TEST(RecordReading, AShortReadIsNeverAPartialRecord) {
  vxtest::TempDir dir;
  vxtest::write_file(dir / "f", Bytes(20, 7));
  vx::File f = vx::File::open_read(dir / "f");
  Record r;
  EXPECT_EQ(vx::read_record(f, r), vx::ReadResult::ok);
  EXPECT_EQ(vx::read_record(f, r), vx::ReadResult::short_read);
  std::uint8_t blocks[64];
  // The reads above have used up the file, so it must go back to the start before blocks are read.
  f.seek(0);
  EXPECT_EQ(vx::read_blocks(f, blocks, 4), 1u);  // 20 bytes hold one whole block
}

// --- Echo decoding ---------------------------------------------------------

struct Event {
  // For 's' the value is the echo byte; for 'k' it is the length of the run, and slot is the
  // counter before the run is added.
  char kind;  // 's' slot, 'k' skip
  std::uint32_t slot;
  int value;
  friend bool operator==(const Event&, const Event&) = default;
};

struct Recorder {
  std::vector<Event> ev;
  void slot(std::uint32_t s, std::uint8_t b) { ev.push_back({'s', s, b}); }
  void skip(std::uint32_t s, std::uint8_t n) { ev.push_back({'k', s, n}); }
};

struct DecodeCase {
  const char* what;
  Bytes data;
  std::vector<Event> events;
  vx::EchoEnd end;
  // GoogleTest prints a parameter through this function, so a failure names the case instead of
  // dumping its bytes.
  friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.what; }
};

class EchoDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(EchoDecoding, DeliversSlotsAndRunsInOnePass) {
  Recorder r;
  const vx::EchoEnd end = vx::decode_echoes(GetParam().data, r);
  EXPECT_EQ(r.ev, GetParam().events) << GetParam().what;
  EXPECT_EQ(end, GetParam().end) << GetParam().what;
}

// A byte other than 0 fills one slot, 0 and n skip n slots, and 0 0 ends the data. So 0x80, 0, 3,
// 0x40 fills slot 0, skips slots 1 to 3 and fills slot 4; as no marker follows, it ends with
// end_of_data.
INSTANTIATE_TEST_SUITE_P(
    Rules, EchoDecoding,
    ::testing::Values(
        DecodeCase{"marker at once: no echoes", {0, 0, 0x80, 0x80}, {}, vx::EchoEnd::marker},
        DecodeCase{"bytes fill successive slots",
                   {0x80, 0x02, 0, 0},
                   {{'s', 0, 0x80}, {'s', 1, 0x02}},
                   vx::EchoEnd::marker},
        DecodeCase{"a run moves the slot counter",
                   {0, 5, 0x40, 0, 0},
                   {{'k', 0, 5}, {'s', 5, 0x40}},
                   vx::EchoEnd::marker},
        DecodeCase{"run of 255 counts unsigned",
                   {0, 255, 0x10, 0, 0},
                   {{'k', 0, 255}, {'s', 255, 0x10}},
                   vx::EchoEnd::marker},
        DecodeCase{"end of data without a marker",
                   {0x80, 0, 3, 0x40},
                   {{'s', 0, 0x80}, {'k', 1, 3}, {'s', 4, 0x40}},
                   vx::EchoEnd::end_of_data},
        DecodeCase{"a zero with no count byte left ends the data",
                   {0x80, 0},
                   {{'s', 0, 0x80}},
                   vx::EchoEnd::end_of_data},
        DecodeCase{"only bit 0 set still fills its slot",
                   {0x01, 0x80, 0, 0},
                   {{'s', 0, 0x01}, {'s', 1, 0x80}},
                   vx::EchoEnd::marker},
        DecodeCase{"padding after the marker is not read",
                   {0x80, 0, 0, 0x80, 0, 7},
                   {{'s', 0, 0x80}},
                   vx::EchoEnd::marker},
        DecodeCase{"empty data", {}, {}, vx::EchoEnd::end_of_data}));

// col is the file's column, counted from ilcol, hb the height byte within it and cell the bit's
// place, 0 for bit 7 to 6 for bit 1.
struct Cell {
  long col;
  int hb;
  int cell;
  friend bool operator==(const Cell&, const Cell&) = default;
};

std::vector<Cell> cells(const Bytes& data, int ilcol, int iheight) {
  std::vector<Cell> out;
  vx::for_each_echo(data, ilcol, iheight, [&](long c, int h, int k) { out.push_back({c, h, k}); });
  return out;
}

TEST(EchoCells, BitSevenIsTheLowestCellAndBitZeroIsNoCell) {
  EXPECT_EQ(cells({0x80, 0, 0}, 1, 64), (std::vector<Cell>{{1, 0, 0}}));
  EXPECT_EQ(cells({0x02, 0, 0}, 1, 64), (std::vector<Cell>{{1, 0, 6}}));
  EXPECT_EQ(cells({0x01, 0, 0}, 1, 64), std::vector<Cell>{});
  EXPECT_EQ(cells({0xFE, 0, 0}, 7, 64).size(), 7u);
}

// A slot's column is ilcol + slot / iheight and its height byte slot % iheight: slot 200 with 32
// bytes a column lies in column 1 + 6 = 7 at byte 8.
TEST(EchoCells, RunsCrossColumnEnds) {
  // 63 empty slots, then the top byte of column 10, then one more: the
  // lowest byte of column 11.
  EXPECT_EQ(cells({0, 63, 0x80, 0x80, 0, 0}, 10, 64), (std::vector<Cell>{{10, 63, 0}, {11, 0, 0}}));
  // A run longer than a column skips whole columns (32-byte columns here).
  EXPECT_EQ(cells({0, 200, 0x40, 0, 0}, 1, 32), (std::vector<Cell>{{1 + 200 / 32, 200 % 32, 1}}));
}

// iheight divides the slot number, so a count of 0 or less has to be caught before any cell is
// placed.
TEST(EchoCells, AHeightCountThatIsNotPositiveHasNoColumns) {
  EXPECT_TRUE(cells({0x80, 0x80, 0, 0}, 1, 0).empty());
  EXPECT_TRUE(cells({0x80, 0x80, 0, 0}, 1, -64).empty());
}

// --- Offset codes ----------------------------------------------------------

TEST(OffsetCodes, AnalysisReading) {
  // The code less 32 is the offset, in which each hundred counts 512: 255 gives 223, so 2 * 512 +
  // 23 = 1047. Code 100 gives 68, taken as 32 below a hundred: 512 - 32 = 480. Code 0 means no
  // offset, not -32.
  const std::vector<std::pair<int, int>> cases = {{0, 0},     {32, 0},    {1, -31},   {99, 67},
                                                  {132, 512}, {100, 480}, {255, 1047}};
  for (auto [code, want] : cases)
    EXPECT_EQ(vx::analysis_offset(static_cast<std::uint8_t>(code)), want) << code;
}

TEST(OffsetCodes, OperatorOffsetUnits) {
  // The same hundreds without the 32 of the code: 67 stays 67, 68 becomes 480, and -133 becomes
  // -512 - 33 = -545.
  const std::vector<std::pair<int, int>> cases = {{0, 0},    {100, 512},   {67, 67},
                                                  {68, 480}, {-133, -545}, {8, 8}};
  for (auto [u, want] : cases) EXPECT_EQ(vx::operator_offset_units(u), want) << u;
}

TEST(OffsetCodes, StationUtilityWritesAndShows) {
  // Here a hundred takes 64 codes, and 32 is added: 131 is written as 64 + 31 + 32 = 127, and 331
  // as 192 + 31 + 32 = 255, the highest code a byte holds.
  const std::vector<std::pair<int, int>> written = {{0, 32},    {15, 47},   {100, 96}, {131, 127},
                                                    {200, 160}, {300, 224}, {-31, 1},  {331, 255}};
  for (auto [u, code] : written) {
    EXPECT_EQ(vx::site_offset_code(u), code) << u;
    EXPECT_EQ(vx::site_offset_shown(code), u) << u;
    EXPECT_TRUE(vx::site_offset_storable(u)) << u;
  }
  // The two codings agree for codes 1..63 and part from 64 on.
  for (int c = 1; c <= 63; ++c)
    EXPECT_EQ(vx::site_offset_shown(c), vx::analysis_offset(static_cast<std::uint8_t>(c)));
  EXPECT_NE(vx::site_offset_shown(96), vx::analysis_offset(96));
}

TEST(OffsetCodes, OffsetsTheOneByteCodingCannotHold) {
  // What can be stored is -31 to 31, and 0 to 31 above 100, 200 and 300. The values tried lie
  // mostly at the edges, such as 131 and 132.
  for (int u : {-32, -40, 32, 50, 99, 132, 199, 232, 332, 400, -100, 1000})
    EXPECT_FALSE(vx::site_offset_storable(u)) << u;
  for (int u : {-31, 31, 100, 131, 200, 231, 300, 331})
    EXPECT_TRUE(vx::site_offset_storable(u)) << u;
}

}  // namespace
