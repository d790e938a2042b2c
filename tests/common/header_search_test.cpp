// The header search: what a header must show to be taken, and the search
// finding the headers of a day file behind lost bytes, where they lie.
#include "header_search.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/dayfile_builder.h"
#include "support/tempdir.h"

namespace {

using vxtest::Bytes;

// Rules of 5 June, behind ionogram 4 at 12:00.
vx::HeaderRules june_5_after_noon() {
  vx::HeaderRules rules;
  rules.month = 6;
  rules.day = 5;
  // The table below is judged against this last ionogram: number 5 at 12:15 passes, while number 4
  // again, or 11:15, does not.
  rules.last_inum = 4;
  rules.last_hour = 12;
  rules.last_minute = 0;
  return rules;
}

struct RuleCase {
  const char* what;
  // Edits a header that passes as it stands, so a row that fails does so because of the one field
  // it changed.
  std::function<void(vx::ihead&)> change;
  bool passes;
};

// The rows sit on both sides of each limit, such as minute 59 and 60 or 767 and 768 blocks. Two
// time rows are less plain: minute 0 gives 12:00, equal to the last time and still taken, and hour
// 0 gives 0:15, taken as past midnight although 11:15 is refused.
TEST(HeaderRules, EachFieldOfAHeader) {
  const std::vector<RuleCase> cases = {
      {"a header as the recorder writes it", [](vx::ihead&) {}, true},
      {"the day after the name's", [](vx::ihead& h) { h.iday = 6; }, true},
      {"two days after", [](vx::ihead& h) { h.iday = 7; }, false},
      {"day 130", [](vx::ihead& h) { h.iday = 130; }, false},
      {"another month", [](vx::ihead& h) { h.imonth = 7; }, false},
      {"hour 24", [](vx::ihead& h) { h.ihour = 24; }, false},
      {"minute 59", [](vx::ihead& h) { h.iminute = 59; }, true},
      {"minute 60", [](vx::ihead& h) { h.iminute = 60; }, false},
      {"minute 189", [](vx::ihead& h) { h.iminute = 189; }, false},
      {"half resolution", [](vx::ihead& h) { h.iheight = 32; }, true},
      {"48 height bytes", [](vx::ihead& h) { h.iheight = 48; }, false},
      {"flag bits 4 and 5 set", [](vx::ihead& h) { h.iflags = 9 | 0x30; }, true},
      {"other flags", [](vx::ihead& h) { h.iflags = 11; }, false},
      {"a last column below 512", [](vx::ihead& h) { h.ircol = 400; }, false},
      {"a first column of 511", [](vx::ihead& h) { h.ilcol = 511; }, true},
      {"a first column of 512", [](vx::ihead& h) { h.ilcol = 512; }, false},
      {"767 data blocks", [](vx::ihead& h) { h.isize = 767; }, true},
      {"768 data blocks", [](vx::ihead& h) { h.isize = 768; }, false},
      {"number 4443", [](vx::ihead& h) { h.inum = 4443; }, true},
      {"number 4444", [](vx::ihead& h) { h.inum = 4444; }, false},
      {"the last one's number again", [](vx::ihead& h) { h.inum = 4; }, false},
      {"a time before the last one's", [](vx::ihead& h) { h.ihour = 11; }, false},
      {"a minute before the last one's", [](vx::ihead& h) { h.iminute = 0; }, true},
      {"past midnight", [](vx::ihead& h) { h.ihour = 0; }, true},
  };
  const vx::HeaderRules rules = june_5_after_noon();
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each row, so no change carries over into the next one.
    vx::ihead h = vxtest::iono(5, 12, 15).h;
    c.change(h);
    // The rules read the 16 bytes as they lie in a file, not the struct, so the header is encoded
    // first.
    const vx::Record r = vx::encode(h);
    EXPECT_EQ(rules.pass(r.data()), c.passes);
  }
  // vxmend takes any minute (its listing shows it as recorded).
  vx::HeaderRules any_minute = rules;
  // Minute 189 fails in the table above; with only this switch changed, the same header passes.
  any_minute.minute_checked = false;
  vx::ihead h = vxtest::iono(5, 12, 15).h;
  h.iminute = 189;
  EXPECT_TRUE(any_minute.pass(vx::encode(h).data()));
}

TEST(HeaderRules, ATrustedIonogramSetsWhatTheOthersMustShow) {
  vx::HeaderRules rules = june_5_after_noon();
  vx::ihead half = vxtest::iono(1, 6, 0).h;
  half.iheight = 32;
  // Trusting replaces what the rules held: they began behind number 4 at 12:00, yet number 2 at
  // 6:15 can pass once number 1 at 6:00 is trusted.
  rules.trust(vx::decode_ionhead(vx::encode(half)));
  vx::ihead full = vxtest::iono(2, 6, 15).h;
  EXPECT_FALSE(rules.pass(vx::encode(full).data()));  // 64 is not 32 or 16
  full.iheight = 16;
  EXPECT_TRUE(rules.pass(vx::encode(full).data()));
  vx::ihead earlier = vxtest::iono(2, 5, 45).h;
  // The height now agrees with the trusted one, which leaves the time, 5:45 before 6:00, as the
  // reason to refuse.
  earlier.iheight = 32;
  EXPECT_FALSE(rules.pass(vx::encode(earlier).data()));
}

// What the search found: the header's number, where it lay, and whether it
// followed on from the one before.
struct Found {
  int inum;
  // Counted in bytes from the start of the file, to the header's first byte.
  std::int64_t offset;
  bool follows_on;
  // Compares all three fields, which lets whole result lists be checked with EXPECT_EQ.
  bool operator==(const Found&) const = default;
};

// Searches `bytes` from behind its first ionogram (of `size` blocks), with
// the window as a trusted first ionogram leaves it.
std::vector<Found> search_behind_first(const Bytes& bytes, int size) {
  vxtest::TempDir dir;
  vxtest::write_file(dir / "JUN93.05", bytes);
  vx::File file = vx::File::open_read(dir / "JUN93.05");
  vx::BufferedReader in(file);
  vx::HeaderSearch search;
  search.rules.month = 6;
  search.rules.day = 5;
  // 16 bytes of file header, 16 of ionogram header, then the data: 112 for 5 blocks.
  const std::int64_t behind_first = 32 + 16 * size;
  // Stepping back one block puts the first ionogram's last data block into the window's middle
  // slot and leaves the reader exactly at behind_first, where the search is to go on.
  in.seek(behind_first - 16);
  in.read(search.window.data() + vx::kSearchMiddleSlot, 16);
  vx::Record first;
  // The first ionogram's header lies right behind the 16-byte file header.
  std::copy(bytes.begin() + 16, bytes.begin() + 32, first.begin());
  search.rules.trust(vx::decode_ionhead(first));
  // For 5 blocks this is 6, the block just read when the file header counts as block 0 (96 / 16);
  // the next header block is then set to 8.
  search.block_counter = static_cast<std::int16_t>(1 + size);
  search.next_header_block = static_cast<std::int16_t>(search.block_counter + 2);
  std::vector<Found> found;
  vx::SearchHooks hooks;
  // Called for each header the search takes. It reads the data through the same reader the search
  // uses, and data cut off by the end of the file ends the search.
  hooks.take = [&](const vx::FoundHeader& f) {
    found.push_back({vx::get_i16(f.window.data()), f.offset, f.follows_on});
    const vx::FoundData data = vx::read_found_data(in, f, hooks);
    EXPECT_EQ(data.blocks.size(), static_cast<std::size_t>(16 * f.size()));
    return data.cut ? vx::TakeResult::file_ended : vx::TakeResult::go_on;
  };
  EXPECT_EQ(vx::search_headers(search, in, hooks), vx::SearchEnd::file_ended);
  return found;
}

TEST(HeaderSearch, FindsTheHeadersBehindLostAndInsertedBytes) {
  std::vector<vxtest::Iono> list;
  for (int k = 1; k <= 6; ++k) {
    vxtest::Iono io = vxtest::iono(k, 1, 5 * k, 5);
    io.data.assign(16 * 5, 0x81);  // echo bytes, no header among them
    list.push_back(io);
  }
  const Bytes intact = vxtest::day_file(vxtest::file_header(6), list);
  // 96 bytes, so ionogram k starts at 16 + (k - 1) * 96. The first is not among the results,
  // because the search begins behind it.
  const std::int64_t step = 16 + 16 * 5;  // one ionogram
  EXPECT_EQ(search_behind_first(intact, 5), (std::vector<Found>{{2, 16 + step, true},
                                                                {3, 16 + 2 * step, true},
                                                                {4, 16 + 3 * step, true},
                                                                {5, 16 + 4 * step, true},
                                                                {6, 16 + 5 * step, true}}));
  // 7 bytes lost in ionogram 3's data, 20 inserted into ionogram 5's.
  Bytes damaged = intact;
  // Ionogram 3 starts at 208 and its data at 224, so bytes 248 to 254 are lost from the data
  // alone. Its header still promises 80 bytes, which now run 7 bytes into header 4; that header
  // must be found at 297 all the same.
  damaged.erase(damaged.begin() + 16 + 2 * step + 40, damaged.begin() + 16 + 2 * step + 47);
  // The erased bytes come first, hence the -7. Ionogram 5 now starts at 393 and the insertion at
  // 423 lies in its data, so its own header still follows on and only header 6, moved to 509, does
  // not.
  damaged.insert(damaged.begin() + 16 + 4 * step - 7 + 30, 20, 0x55);
  EXPECT_EQ(search_behind_first(damaged, 5),
            (std::vector<Found>{{2, 16 + step, true},
                                {3, 16 + 2 * step, true},
                                {4, 16 + 3 * step - 7, false},
                                {5, 16 + 4 * step - 7, true},
                                {6, 16 + 5 * step - 7 + 20, false}}));
}

// The date comes from the name alone: the directory and the leading n do not disturb it, 93
// becomes 1993 and the extension gives the day. A file header may be a day later than that, but
// not a day earlier, nor of another month or year.
TEST(HeaderSearch, AFileHeaderIsDatedItsNamesDayOrTheNext) {
  const vx::NamedDate named = vx::named_date(vx::fnsplit("data/nJUN93.05"));
  EXPECT_EQ(named.year, 1993);
  EXPECT_EQ(named.month, 6);
  EXPECT_EQ(named.day, 5);
  EXPECT_TRUE(vx::file_header_dated(vxtest::file_header(1, 5), named));
  EXPECT_TRUE(vx::file_header_dated(vxtest::file_header(1, 6), named));
  EXPECT_FALSE(vx::file_header_dated(vxtest::file_header(1, 4), named));
  EXPECT_FALSE(vx::file_header_dated(vxtest::file_header(1, 5, 7), named));
  EXPECT_FALSE(vx::file_header_dated(vxtest::file_header(1, 5, 6, 1994), named));
}

}  // namespace
