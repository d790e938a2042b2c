// Damage options: each does exactly what it says to the finished file, seen
// on its bytes against the undamaged file of the same arguments.
#include <gtest/gtest.h>

#include <functional>

#include "synth_support.h"

namespace {

using vxtest::Bytes;

// The undamaged file: six clean ionograms of 5 June 1993, with the offsets of
// their headers.
struct Original {
  std::vector<std::string> base;
  Bytes bytes;
  std::vector<std::size_t> at;  // at[k] = header of ionogram k (at[0] unused)
};

// Reads the made file twice, as raw bytes and through the walk that yields the header offsets. The
// status is checked with EXPECT because gtest's ASSERT macros need a function returning void; the
// calling test stops on the number of offsets instead.
Original original(const std::vector<std::string>& base) {
  vxtest::TempDir dir;
  std::vector<std::string> args = {"--dir", dir.path()};
  args.insert(args.end(), base.begin(), base.end());
  args.push_back("JUN93.05");
  const auto r = synthtest::vxsynth(args);
  EXPECT_EQ(r.status, 0) << r.err;
  // The list starts with a 0 for the unused entry, so the first header pushed lands at index 1 and
  // ionogram numbers index the list directly.
  Original o{base, vxtest::read_file(dir / "JUN93.05"), {0}};
  for (const auto& io : synthtest::read_day(dir / "JUN93.05").ionos)
    o.at.push_back(static_cast<std::size_t>(io.offset));
  return o;
}

Bytes cat(const Bytes& a, const Bytes& b) {
  Bytes r = a;
  r.insert(r.end(), b.begin(), b.end());
  return r;
}
// Takes the bytes from 'from' up to but not including 'to'. Only 'to' is held to the length, so
// 'from' must not lie beyond the end.
Bytes slice(const Bytes& b, std::size_t from, std::size_t to) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
               b.begin() + static_cast<std::ptrdiff_t>(std::min(to, b.size())));
}

struct Case {
  const char* label;
  std::vector<std::string> base;  // options of the undamaged file
  std::vector<std::string> damage;
  std::function<Bytes(const Original&)> expect;
};

// These two lists must stay above kCases, which copies them while the file's globals are
// initialised in order of definition.
const std::vector<std::string> kSix = {"--clean", "--count", "6"};
const std::vector<std::string> kHourly = {"--clean", "--count",    "6", "--start",
                                          "10:00",   "--interval", "60"};

// The original with bytes of ionogram k's header set: {byte, value} pairs.
Bytes poke(const Original& o, int k,
           std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes) {
  // Works on a copy; byte numbers count from the start of the header.
  Bytes b = o.bytes;
  for (const auto& [i, v] : bytes) b[o.at[static_cast<std::size_t>(k)] + i] = v;
  return b;
}

const Case kCases[] = {
    {"lose",
     kSix,
     {"--lose", "100:7"},
     [](const Original& o) {
       return cat(slice(o.bytes, 0, 100), slice(o.bytes, 107, o.bytes.size()));
     }},
    {"lose_first_header",
     kSix,
     {"--lose", "16:16"},
     [](const Original& o) {
       // The 16-byte file header ends at 16, so bytes 16 to 31 are the whole header of ionogram 1;
       // its data then follow the file header directly.
       return cat(slice(o.bytes, 0, 16), slice(o.bytes, 32, o.bytes.size()));
     }},
    {"insert",
     kSix,
     {"--insert", "100:5"},
     [](const Original& o) {
       return cat(cat(slice(o.bytes, 0, 100), Bytes(5, 0x55)), slice(o.bytes, 100, o.bytes.size()));
     }},
    {"insert_at_end",
     kSix,
     {"--insert", "END:3"},
     [](const Original& o) { return cat(o.bytes, Bytes(3, 0x55)); }},
    {"truncate",
     kSix,
     {"--truncate", "1000"},
     [](const Original& o) { return slice(o.bytes, 0, 1000); }},
    {"header_day",
     kSix,
     {"--header-day", "6"},
     [](const Original& o) {
       Bytes b = o.bytes;
       b[11] = 6;
       return b;
     }},
    // Ionogram 2 is at 00:15: ionogram 3 (00:30) becomes 00:14.
    {"backwards_minute",
     kSix,
     {"--backwards", "3"},
     [](const Original& o) {
       return poke(o, 3, {{12, 0}, {13, 14}});
     }},
    // Ionogram 2 is at 11:00, on the hour: ionogram 3 (12:00) becomes 10:00.
    {"backwards_hour",
     kHourly,
     {"--backwards", "3"},
     [](const Original& o) {
       // With the minute at 0 the step back is a whole hour, giving 10:00 and not 10:59.
       return poke(o, 3, {{12, 10}, {13, 0}});
     }},
    {"duplicate",
     kSix,
     {"--duplicate", "4"},
     [](const Original& o) {
       // Only the number becomes that of the ionogram before; time and data are not copied.
       return poke(o, 4, {{0, 3}, {1, 0}});
     }},
    {"set_isize",
     kSix,
     {"--set", "2:isize=5"},
     [](const Original& o) {
       // The header now claims 5 blocks of 16 bytes, but no data are added or removed.
       return poke(o, 2, {{8, 5}, {9, 0}});
     }},
    {"set_inum_negative",
     kSix,
     {"--set", "6:inum=-2"},
     [](const Original& o) {
       // -2 in 16 bits is 0xFFFE, stored low byte first.
       return poke(o, 6, {{0, 0xFE}, {1, 0xFF}});
     }},
    {"set_iflags",
     kSix,
     {"--set", "1:iflags=41"},
     [](const Original& o) {
       return poke(o, 1, {{15, 41}});
     }},
    {"set_file_header",
     kSix,
     {"--set", "0:fsite=7"},
     [](const Original& o) {
       Bytes b = o.bytes;
       b[6] = 7;
       return b;
     }},
    {"fset",
     kSix,
     {"--fset", "fnum=300"},
     [](const Original& o) {
       // 300 is 0x012C, so byte 0 becomes 0x2C and byte 1 becomes 1. The six ionograms themselves
       // stay as they were.
       Bytes b = o.bytes;
       b[0] = 300 & 0xFF;
       b[1] = 300 >> 8;
       return b;
     }},
    {"fset_fsize",
     kSix,
     {"--fset", "fsize=-1"},
     [](const Original& o) {
       Bytes b = o.bytes;
       for (int i = 2; i < 6; ++i) b[static_cast<std::size_t>(i)] = 0xFF;
       return b;
     }},
    // In the order given: cut, then add at the new end; or add, then cut it off.
    {"truncate_then_insert",
     kSix,
     {"--truncate", "100", "--insert", "100:2"},
     [](const Original& o) { return cat(slice(o.bytes, 0, 100), Bytes(2, 0x55)); }},
    {"insert_then_truncate",
     kSix,
     {"--insert", "100:2", "--truncate", "100"},
     [](const Original& o) { return slice(o.bytes, 0, 100); }},
    // Headers are found by walking the file as it stands after the damage
    // before: once ionogram 1's size covers ionogram 2 as well, the walk's
    // second header is the third of the file.
    {"walk_after_damage",
     kSix,
     {"--set", "1:isize=SKIP2", "--set", "2:ihour=23"},
     [](const Original& o) {
       // Sizes count 16-byte blocks after the header. If ionograms 1 and 2 had 10 and 12 blocks,
       // the new size would be 10 + 1 + 12 = 23, the 1 being the header of ionogram 2.
       const std::size_t isize = (o.at[3] - o.at[1] - 16) / 16;
       Bytes b = poke(o, 1,
                      {{8, static_cast<std::uint8_t>(isize & 0xFF)},
                       {9, static_cast<std::uint8_t>(isize >> 8)}});
       b[o.at[3] + 12] = 23;
       return b;
     }},
};

// Instantiated below under the prefix Options, these tests run as suite Options/Damage, apart from
// the plain Damage suite at the end.
class Damage : public testing::TestWithParam<Case> {};

// gtest finds this by argument-dependent lookup and names a failing case by its label; without it
// the struct would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.label;
}

TEST_P(Damage, ChangesTheBytesAsItSays) {
  const Case& c = GetParam();
  const Original o = original(c.base);
  // Six ionograms and the unused entry. Cases index this list, so a short one must stop the test
  // here.
  ASSERT_EQ(o.at.size(), 7u);
  // END stands for the file's length, SKIP2 for the size that takes ionogram 1
  // over ionogram 2.
  std::vector<std::string> damage = c.damage;
  for (std::string& a : damage) {
    // rfind with position 0 tests for a prefix, and substr(3) keeps the colon: for a file of 4000
    // bytes END:3 becomes 4000:3.
    if (a.rfind("END:", 0) == 0) a = std::to_string(o.bytes.size()) + a.substr(3);
    if (const auto p = a.find("SKIP2"); p != std::string::npos)
      a = a.substr(0, p) + std::to_string((o.at[3] - o.at[1] - 16) / 16);
  }
  vxtest::TempDir dir;
  std::vector<std::string> args = {"--dir", dir.path()};
  args.insert(args.end(), c.base.begin(), c.base.end());
  args.insert(args.end(), damage.begin(), damage.end());
  args.push_back("JUN93.05");
  const auto r = synthtest::vxsynth(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const Bytes got = vxtest::read_file(dir / "JUN93.05");
  const Bytes want = c.expect(o);
  // Comparing the lengths first keeps the loop inside both files; going byte by byte then reports
  // the first wrong offset instead of printing whole files.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "byte " << i;
  // Catches a case whose wanted bytes equal the undamaged file, which would pass even if the
  // option did nothing.
  EXPECT_NE(got, o.bytes);
}

INSTANTIATE_TEST_SUITE_P(Options, Damage, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& p) {
                           // Labels become part of the test names, so they must be unique and hold
                           // only letters, digits and underscores.
                           return std::string(p.param.label);
                         });

// Damage that cannot be done is an argument error: status 2, a message, and no
// file written.
TEST(Damage, ThatCannotBeDoneIsRefused) {
  struct Bad {
    std::vector<std::string> args;
    const char* says;
  };
  // Options act in order here too: --truncate 40 leaves no third ionogram for --duplicate, and
  // --truncate 10 cuts into the 16-byte file header that --header-day needs. --backwards 2 fails
  // because no time that day comes before 00:00.
  const Bad cases[] = {
      {{"--count", "6", "--lose", "999999:1", "JUN93.05"}, "--lose 999999:1: the file has only"},
      {{"--count", "6", "--lose", "16:999999", "JUN93.05"}, "--lose 16:999999"},
      {{"--count", "6", "--insert", "999999:1", "JUN93.05"}, "--insert 999999:1"},
      {{"--count", "6", "--truncate", "999999", "JUN93.05"}, "--truncate 999999"},
      {{"--count", "6", "--backwards", "7", "JUN93.05"}, "ionogram 7 is not in the file"},
      {{"--count", "6", "--set", "7:inum=1", "JUN93.05"}, "ionogram 7 is not in the file"},
      {{"--count", "6", "--backwards", "2", "JUN93.05"}, "ionogram 1 is at 00:00"},
      {{"--count", "6", "--truncate", "40", "--duplicate", "3", "JUN93.05"},
       "ionogram 3 is not in the file"},
      {{"--count", "6", "--truncate", "10", "--header-day", "3", "JUN93.05"},
       "no whole file header"},
      {{"--count", "6", "--backwards", "1", "JUN93.05"}, "--backwards 1"},
      {{"--count", "6", "--duplicate", "x", "JUN93.05"}, "--duplicate x"},
      {{"--count", "6", "--lose", "100", "JUN93.05"}, "OFFSET:N"},
      {{"--count", "6", "--set", "2:fsite=1", "JUN93.05"}, "'fsite' is not a field of an ionogram"},
      {{"--count", "6", "--set", "0:isize=1", "JUN93.05"}, "'isize' is not a field of the file"},
      {{"--count", "6", "--fset", "inum=1", "JUN93.05"}, "'inum' is not a field of the file"},
      {{"--count", "6", "--set", "2:imonth=256", "JUN93.05"}, "does not fit"},
      {{"--count", "6", "--set", "2:isize=70000", "JUN93.05"}, "does not fit"},
      {{"--count", "6", "--set", "2:isize", "JUN93.05"}, "FIELD=V"},
      {{"--count", "6", "--header-day", "256", "JUN93.05"}, "--header-day 256"},
      {{"--count", "2", "--truncate", "100", "JUN93"}, "apply to one day file"},
  };
  for (const Bad& b : cases) {
    vxtest::TempDir dir;
    std::vector<std::string> args = {"--dir", dir.path()};
    args.insert(args.end(), b.args.begin(), b.args.end());
    const auto r = synthtest::vxsynth(args);
    SCOPED_TRACE(b.says);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("vxsynth: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(b.says), std::string::npos) << r.err;
    // The last case names a month, whose first file would be JUN93.01, so both names are looked
    // for.
    EXPECT_FALSE(vxtest::file_exists(dir / "JUN93.05"));
    EXPECT_FALSE(vxtest::file_exists(dir / "JUN93.01"));
  }
}

}  // namespace
