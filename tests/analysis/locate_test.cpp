// The locator and the loader, in-process on a record of the test's own: the
// anchors as stepping moves them, which headers each step reads, the selection
// codes, the size limits of the echo buffer and the day steps with their
// missing-file dialogue.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>

#include "os.h"
#include "platform/program.h"
#include "text.h"
#include "varnox.h"
#include "varnox_support.h"

namespace vxtest {
namespace {

using varnox::Step;

using varnox::Varnox;

// Every read of a day file, with the position it started at.
struct Read {
  long at;
  std::size_t n;
};

// A day whose ionograms differ in size (2 to 4 blocks), so that every header
// lies at an offset of its own and echo data are never read as 16 bytes.
struct Day {
  std::vector<Iono> ionograms;
  std::map<long, int> number_at;  // header offset -> ionogram number
  std::vector<std::int32_t> off;  // off[k]: header offset of ionogram k

  explicit Day(int n, int day = 5, int minute_step = 15) : off(static_cast<std::size_t>(n) + 2) {
    std::int32_t at = 16;
    for (int k = 1; k <= n; ++k) {
      const int minutes = (k - 1) * minute_step;
      Iono io = iono(k, minutes / 60 % 24, minutes % 60, 2 + k % 3, day);
      ionograms.push_back(io);
      off[static_cast<std::size_t>(k)] = at;
      number_at[at] = k;
      at += 16 + 16 * io.h.isize;
    }
  }
  Bytes bytes(int fnum = -1, int day = 5) const {
    return day_file(file_header(fnum < 0 ? static_cast<int>(ionograms.size()) : fnum, day),
                    ionograms);
  }
};

// Loads ionograms one request at a time, as the selection loop would, and
// records which headers each load read.
class Loader {
 public:
  Loader(const std::string& path, const std::string& script = "") : con(keys(script)) {
    v.day_file = path;
    vx::os::Ops ops = vx::os::system_ops();
    ops.read = [this](int fd, void* buf, std::size_t n) {
      reads_.push_back({static_cast<long>(vx::os::system_ops().lseek(fd, 0, SEEK_CUR)), n});
      return vx::os::system_ops().read(fd, buf, n);
    };
    scoped_ = std::make_unique<vx::os::ScopedOps>(ops);
  }

  int load(int selection) {
    reads().clear();
    v.selection = selection;
    const int r = varnox::number_of(varnox::load(v, v.ionogram));
    if (r == 0) v.screen = varnox::Screen::picture;  // the display has drawn it
    return r;
  }
  int load(varnox::Step step) { return load(varnox::selection_of(step)); }

  // Loads 1, then steps with Down up to n.
  void step_to(int n) {
    ASSERT_EQ(load(1), 0);
    for (int k = 2; k <= n; ++k) ASSERT_EQ(load(Step::forward_1), 0) << k;
  }

  // The ionograms whose headers the locator walked in the last load (the
  // header of the ionogram loaded, read by the loader, is not among them).
  std::vector<int> walked(const Day& day) const {
    std::vector<int> w;
    std::vector<Read> headers;
    for (const Read& r : reads())
      if (r.n == 16 && r.at > 0) headers.push_back(r);
    if (!headers.empty()) headers.pop_back();
    for (const Read& r : headers) {
      auto it = day.number_at.find(r.at);
      w.push_back(it == day.number_at.end() ? -1 : it->second);
    }
    return w;
  }
  // The last load read the file header twice: the locator started afresh.
  bool restarted() const {
    int n = 0;
    for (const Read& r : reads())
      if (r.at == 0 && r.n == 16) ++n;
    return n == 2;
  }

  // Every read of the day file since the last load began.
  std::vector<Read>& reads() { return reads_; }
  const std::vector<Read>& reads() const { return reads_; }

  ScriptedConsole con;
  Varnox v;

 private:
  std::vector<Read> reads_;
  std::unique_ptr<vx::os::ScopedOps> scoped_;
};

std::vector<int> range(int from, int to) {
  std::vector<int> r;
  for (int k = from; k <= to; ++k) r.push_back(k);
  return r;
}

struct Anchors {
  int b27, b18, b9, las;
  friend bool operator==(const Anchors&, const Anchors&) = default;
  friend std::ostream& operator<<(std::ostream& o, const Anchors& a) {
    return o << "anchors " << a.b27 << ", " << a.b18 << ", " << a.b9 << ", last " << a.las;
  }
};
Anchors anchors(const Varnox& v) {
  return {v.far_anchor.number, v.middle_anchor.number, v.near_anchor.number, v.located.number};
}

void expect_offsets_match(const Varnox& v, const Day& day) {
  EXPECT_EQ(v.far_anchor.offset, day.off[static_cast<std::size_t>(v.far_anchor.number)]);
  EXPECT_EQ(v.middle_anchor.offset, day.off[static_cast<std::size_t>(v.middle_anchor.number)]);
  EXPECT_EQ(v.near_anchor.offset, day.off[static_cast<std::size_t>(v.near_anchor.number)]);
  EXPECT_EQ(v.located.offset, day.off[static_cast<std::size_t>(v.located.number)]);
}

// --- The anchors ------------------------------------------------------------

TEST(Locator, SteppingOneByOneReadsOneHeaderAStep) {
  TempDir dir;
  const Day day(40);
  write_file(dir / "JUN93.05", day.bytes());
  Loader l(dir / "JUN93.05");
  ASSERT_EQ(l.load(1), 0);
  EXPECT_TRUE(l.restarted());
  for (int k = 2; k <= 30; ++k) {
    ASSERT_EQ(l.load(Step::forward_1), 0);
    EXPECT_FALSE(l.restarted()) << k;
    EXPECT_EQ(l.walked(day), std::vector<int>{k - 1}) << "step to " << k;
  }
  EXPECT_EQ(anchors(l.v), (Anchors{10, 19, 28, 30}));
  expect_offsets_match(l.v, day);
  EXPECT_EQ(l.v.last_loaded, 30);

  // Up walks from the nearest anchor, 28, to 29.
  ASSERT_EQ(l.load(Step::back_1), 0);
  EXPECT_EQ(l.walked(day), std::vector<int>{28});
  EXPECT_EQ(l.v.last_loaded, 29);
  EXPECT_EQ(l.v.located.number, 29);

  // The nearest anchor itself is found there, with no header walked.
  ASSERT_EQ(l.load(28), 0);
  EXPECT_EQ(l.walked(day), std::vector<int>{});
  EXPECT_EQ(l.v.located.offset, day.off[28]);
}

TEST(Locator, JumpLeavesAnchorsBehindTheTarget) {
  TempDir dir;
  const Day day(120);
  write_file(dir / "JUN93.05", day.bytes());
  Loader l(dir / "JUN93.05");
  ASSERT_EQ(l.load(1), 0);
  ASSERT_EQ(l.load(100), 0);
  EXPECT_FALSE(l.restarted());
  EXPECT_EQ(l.walked(day), range(1, 99));
  EXPECT_EQ(anchors(l.v), (Anchors{73, 82, 91, 100}));
  expect_offsets_match(l.v, day);
  EXPECT_EQ(l.v.located.offset, day.off[100]);
}

TEST(Locator, StepsBackStartFromAnAnchorBelowTheTarget) {
  TempDir dir;
  const Day day(80);
  write_file(dir / "JUN93.05", day.bytes());
  Loader l(dir / "JUN93.05");
  l.step_to(60);
  EXPECT_EQ(anchors(l.v), (Anchors{37, 46, 55, 60}));
  expect_offsets_match(l.v, day);

  ASSERT_EQ(l.load(Step::back_6), 0);  // PageUp: 54, from 46
  EXPECT_EQ(l.walked(day), range(46, 53));
  EXPECT_EQ(l.v.last_loaded, 54);
  ASSERT_EQ(l.load(Step::back_6), 0);  // PageUp: 48, from 46 again
  EXPECT_EQ(l.walked(day), range(46, 47));
  ASSERT_EQ(l.load(Step::forward_1), 0);  // Down: 49 is below the nearest anchor 55, so from 46
  EXPECT_EQ(l.walked(day), range(46, 48));
  EXPECT_EQ(l.v.last_loaded, 49);
  EXPECT_EQ(l.v.loaded_minute, (49 - 1) * 15 % 60);
  EXPECT_EQ(l.v.loaded_hour, (49 - 1) * 15 / 60);
  EXPECT_FALSE(l.restarted());
}

TEST(Locator, FirstIonogramAndTargetsBelowTheThirdAnchorStartAfresh) {
  TempDir dir;
  const Day day(40);
  write_file(dir / "JUN93.05", day.bytes());
  Loader l(dir / "JUN93.05");
  l.step_to(30);

  ASSERT_EQ(l.load(5), 0);  // below the third anchor, 10
  EXPECT_TRUE(l.restarted());
  EXPECT_EQ(l.walked(day), range(1, 4));
  EXPECT_EQ(anchors(l.v), (Anchors{1, 1, 1, 5}));

  l.step_to(12);
  ASSERT_EQ(l.load(Step::first), 0);  // Home
  EXPECT_TRUE(l.restarted());
  EXPECT_EQ(l.walked(day), std::vector<int>{});
  EXPECT_EQ(anchors(l.v), (Anchors{1, 1, 1, 1}));
  EXPECT_EQ(l.v.located.offset, 16);
}

TEST(Locator, NewlySurveyedFileStartsAfresh) {
  TempDir dir;
  const Day day(40);
  write_file(dir / "JUN93.05", day.bytes());
  Loader l(dir / "JUN93.05");
  l.step_to(20);
  l.v.screen = varnox::Screen::not_started;  // analyse has begun again on a surveyed file
  ASSERT_EQ(l.load(21), 0);
  EXPECT_TRUE(l.restarted());
  EXPECT_EQ(l.walked(day), range(1, 20));
}

TEST(Locator, NumberBeyondTheCountLeavesEverythingAsItWas) {
  TempDir dir;
  const Day day(40);
  write_file(dir / "JUN93.05", day.bytes());
  Loader l(dir / "JUN93.05");
  l.step_to(25);
  const Anchors before = anchors(l.v);
  const std::int32_t lasoff = l.v.located.offset;
  const std::uint8_t* data = l.v.ionogram.echoes.get();

  EXPECT_EQ(l.load(41), 44);
  EXPECT_EQ(anchors(l.v), before);
  EXPECT_EQ(l.v.located.offset, lasoff);
  EXPECT_EQ(l.v.last_loaded, 25);
  EXPECT_EQ(l.v.ionogram.echoes.get(), data) << "the descriptor keeps its data";

  EXPECT_EQ(l.load(0), 0);  // a typed 0: the last loaded again
  EXPECT_EQ(l.v.last_loaded, 25);
}

TEST(Locator, TypedZeroBeforeAnyLoadIsOutside) {
  TempDir dir;
  write_file(dir / "JUN93.05", Day(5).bytes());
  Loader l(dir / "JUN93.05");
  EXPECT_EQ(l.load(0), 44);
  EXPECT_EQ(l.load(Step::redraw), 44);
  EXPECT_FALSE(l.v.ionogram.echoes);
}

TEST(Locator, EndTakesTheCountEvenWhenTheFileIsShorter) {
  TempDir dir;
  const Day day(5);
  write_file(dir / "JUN93.05", day.bytes(8));
  Loader l(dir / "JUN93.05");
  ASSERT_EQ(l.load(2), 0);
  EXPECT_EQ(l.load(Step::last), 41);
  EXPECT_EQ(l.v.last_loaded, 2);
  EXPECT_EQ(l.v.count_at_restart, 8) << "the count read at the last restart";
}

// --- Codes and what a load fills in ---------------------------------------------

TEST(Loader, OtherCodesAskForTheLastLoadedAgain) {
  TempDir dir;
  write_file(dir / "JUN93.05", Day(30).bytes());
  for (const int code : {0, -96, -91, -105, -200, -89, -50, -1, -32768}) {
    Loader l(dir / "JUN93.05");
    ASSERT_EQ(l.load(17), 0);
    ASSERT_EQ(l.load(code), 0) << code;
    EXPECT_EQ(l.v.last_loaded, 17) << code;
    EXPECT_EQ(l.v.loaded_minute, 16 * 15 % 60) << code;
  }
}

struct SizeCase {
  int isize;
  int blocks_present;  // echo blocks actually in the file
  int result;
};

class EchoBuffer : public ::testing::TestWithParam<SizeCase> {};

TEST_P(EchoBuffer, HoldsAtMost1125Blocks) {
  const SizeCase& c = GetParam();
  TempDir dir;
  Iono io = iono(1, 0, 0, c.isize);
  Bytes b = day_file(file_header(1), {io});
  b.resize(32 + 16 * static_cast<std::size_t>(c.blocks_present), 0x80);
  write_file(dir / "JUN93.05", b);
  Loader l(dir / "JUN93.05");
  EXPECT_EQ(l.load(1), c.result);
  if (c.result == 0) {
    EXPECT_EQ(l.v.ionogram.echo_bytes, 16u * static_cast<std::size_t>(c.isize));
    EXPECT_EQ(l.v.last_loaded, 1);
  } else {
    EXPECT_FALSE(l.v.ionogram.echoes);
    EXPECT_EQ(l.v.last_loaded, 0);
  }
  // Never more than the buffer is asked of the file.
  for (const Read& r : l.reads()) EXPECT_LE(r.n, varnox::kEchoBufferBytes);
}

INSTANTIATE_TEST_SUITE_P(Loader, EchoBuffer,
                         ::testing::Values(SizeCase{0, 0, 0}, SizeCase{1, 1, 0},
                                           SizeCase{1125, 1125, 0}, SizeCase{1126, 1126, 41},
                                           SizeCase{5000, 5000, 41}, SizeCase{-1, 0, 41},
                                           SizeCase{-32768, 0, 41}, SizeCase{10, 9, 41}));

TEST(Loader, FileGoneSinceTheSurveyIsCode40) {
  TempDir dir;
  write_file(dir / "JUN93.05", Day(5).bytes());
  Loader l(dir / "JUN93.05");
  ASSERT_EQ(l.load(2), 0);
  std::remove((dir / "JUN93.05").c_str());
  EXPECT_EQ(l.load(Step::forward_1), 40);
  EXPECT_EQ(l.v.last_loaded, 2);
}

TEST(Loader, ShortFileHeaderIsCode41) {
  TempDir dir;
  write_file(dir / "JUN93.05", Bytes(12, 0));
  Loader l(dir / "JUN93.05");
  EXPECT_EQ(l.load(1), 41);
}

std::uint8_t* no_room(std::size_t) {
  return nullptr;
}

TEST(Loader, NoRoomForTheBufferEndsTheProgram) {
  TempDir dir;
  write_file(dir / "JUN93.05", Day(5).bytes());
  Loader l(dir / "JUN93.05");
  l.v.echo_allocator = no_room;
  l.reads().clear();
  EXPECT_EQ(varnox::load(l.v, l.v.ionogram), varnox::Outcome::no_room);
  EXPECT_EQ(l.con.out, "\nLOAD: No room for ionogram");
  EXPECT_EQ(l.v.last_loaded, 0);
  EXPECT_TRUE(l.reads().empty()) << "the file is not read";
}

TEST(Loader, NoRoomEndsTheLoopWithoutATone) {
  TempDir dir;
  write_file(dir / "JUN93.05", Day(5).bytes());
  Loader l(dir / "JUN93.05", "<Return> <Down>");
  l.v.echo_allocator = no_room;
  EXPECT_EQ(varnox::analyse(l.v), varnox::Outcome::no_room);
  EXPECT_EQ(l.con.out,
            "\nEnter Ionogram #.  [Return= #1;  Esc= End;  PgDn(Up)=> Day+1(-1)] "
            "\nLOAD: No room for ionogram");
  EXPECT_TRUE(l.con.console().sound_events().empty());
  EXPECT_EQ(vx::getch(), 0) << "the keys after it are left unread";
}

// --- Day steps ------------------------------------------------------------------

// Files of the 4th (10 ionograms, 10 minutes apart), 5th (40, 15 minutes
// apart) and 6th (45, 20 minutes apart), so each load shows where it came from.
struct Month {
  TempDir dir;
  explicit Month(std::initializer_list<int> days = {4, 5, 6}) {
    for (int d : days) write_file(name(d), bytes(d));
  }
  std::string name(int d) const { return dir / vx::format("JUN93.%02d", d); }
  static Bytes bytes(int d) {
    const int n = d == 4 ? 10 : d == 5 ? 40 : d == 6 ? 45 : 12;
    const int step = d == 4 ? 10 : d == 5 ? 15 : d == 6 ? 20 : 25;
    return Day(n, d, step).bytes(-1, d);
  }
};

TEST(DayStepLoad, SameNumberInTheNeighbouringDay) {
  Month m;
  Loader l(m.name(5));
  l.step_to(37);
  ASSERT_EQ(l.load(Step::next_day_same_number), 0);  // Ctrl+Delete: 37 of the 6th
  EXPECT_EQ(l.v.day_file, m.name(6));
  EXPECT_TRUE(l.restarted());
  EXPECT_EQ(l.v.loaded_day, 6);
  EXPECT_EQ(l.v.loaded_hour, 36 * 20 / 60);
  EXPECT_EQ(l.v.loaded_minute, 36 * 20 % 60);
  EXPECT_EQ(l.v.last_loaded, 37) << "a same-number step is not a numbered load";
  EXPECT_EQ(l.v.located.number, 37);

  ASSERT_EQ(l.load(Step::previous_day_same_number), 0);  // Ctrl+Insert: back to 37 of the 5th
  EXPECT_EQ(l.v.day_file, m.name(5));
  EXPECT_EQ(l.v.loaded_day, 5);
  EXPECT_EQ(l.v.loaded_minute, 36 * 15 % 60);

  // The 4th has 10 ionograms only.
  EXPECT_EQ(l.load(Step::previous_day_same_number), 44);
  EXPECT_EQ(l.v.day_file, m.name(4)) << "the new name stays after a failed load";
}

TEST(DayStepLoad, FirstOfTheNeighbouringDay) {
  Month m;
  Loader l(m.name(5));
  l.step_to(12);
  ASSERT_EQ(l.load(Step::next_day_first), 0);  // Ctrl+End
  EXPECT_EQ(l.v.day_file, m.name(6));
  EXPECT_EQ(l.v.last_loaded, 1);
  EXPECT_EQ(l.v.loaded_day, 6);
  ASSERT_EQ(l.load(Step::previous_day_first), 0);  // Ctrl+Home
  ASSERT_EQ(l.load(Step::previous_day_first), 0);
  EXPECT_EQ(l.v.day_file, m.name(4));
  EXPECT_EQ(l.v.loaded_day, 4);
  EXPECT_EQ(l.v.last_loaded, 1);
  EXPECT_EQ(l.con.out, "") << "no dialogue when the files are there";
}

std::string not_available(const std::string& name) {
  return "\nFILE " + name + " IS NOT AVAILABLE.   (PageUp/Dn for Prev/Next?)";
}

const std::vector<vx::SoundEvent> kTwoTones = {
    {vx::SoundEvent::sound, 350}, {vx::SoundEvent::delay, 1000}, {vx::SoundEvent::nosound, 0},
    {vx::SoundEvent::sound, 250}, {vx::SoundEvent::delay, 1000}, {vx::SoundEvent::nosound, 0}};

TEST(DayStepLoad, MissingNextDayPageDownStepsOn) {
  Month m({5, 7});
  Loader l(m.name(5), "<PageDown>");
  l.step_to(3);
  ASSERT_EQ(l.load(Step::next_day_first), 0);
  EXPECT_EQ(l.con.out, not_available(m.name(6)));
  EXPECT_EQ(l.con.console().sound_events(), kTwoTones);
  EXPECT_EQ(l.v.day_file, m.name(7));
  EXPECT_EQ(l.v.loaded_day, 7);
  EXPECT_EQ(l.v.last_loaded, 1);
}

TEST(DayStepLoad, MissingNextDayOtherKeyGoesBackAndReloads) {
  for (const char* key : {"<Esc>", "x", "<Down>", "<Return>"}) {
    Month m({5});
    Loader l(m.name(5), key);
    l.step_to(9);
    ASSERT_EQ(l.load(Step::next_day_first), 0) << key;
    EXPECT_EQ(l.con.out, not_available(m.name(6))) << key;
    EXPECT_EQ(l.v.day_file, m.name(5)) << key;
    EXPECT_EQ(l.v.last_loaded, 9) << key;
    EXPECT_EQ(l.v.loaded_minute, 8 * 15 % 60) << key;
    EXPECT_EQ(l.v.selection, 9) << key;
  }
}

TEST(DayStepLoad, StepBackKeepsGoingBackWhicheverPageKey) {
  // Ctrl+Home from the 5th with the 4th and 3rd missing: PageDown and PageUp
  // both go on backwards, to the 3rd and then the 2nd.
  Month m({2, 5});
  Loader l(m.name(5), "<PageDown> <PageUp>");
  l.step_to(2);
  ASSERT_EQ(l.load(Step::previous_day_first), 0);
  EXPECT_EQ(l.con.out, not_available(m.name(4)) + not_available(m.name(3)));
  EXPECT_EQ(l.v.day_file, m.name(2));
  EXPECT_EQ(l.v.loaded_day, 2);
}

TEST(DayStepLoad, StepForwardTurnsBackWithPageUp) {
  // Ctrl+End from the 5th with the 6th missing: PageUp tries the day before
  // the missing one, which is the 5th again, and loads its first ionogram.
  Month m({5});
  Loader l(m.name(5), "<PageUp>");
  l.step_to(7);
  ASSERT_EQ(l.load(Step::next_day_first), 0);
  EXPECT_EQ(l.con.out, not_available(m.name(6)));
  EXPECT_EQ(l.v.day_file, m.name(5));
  EXPECT_EQ(l.v.last_loaded, 1);
}

TEST(DayStepLoad, DayNumbersAtTheEndOfTheRangeStepNoFurther) {
  // A day number of as many digits as an int holds has no day after (or
  // before) it: the step leaves the name as it is and loads from the same file,
  // where stepping by wrapping around would have landed on the other end.
  TempDir dir;
  const std::string top = dir / "JUN93.2147483647";
  const std::string bottom = dir / "JUN93.-2147483648";
  write_file(top, Month::bytes(5));
  write_file(bottom, Month::bytes(4));
  const std::vector<std::pair<std::string, int>> cases = {
      {top, -101}, {top, -103}, {bottom, -102}, {bottom, -104}};
  for (const auto& [name, code] : cases) {
    Loader l(name);
    l.step_to(3);
    ASSERT_EQ(l.load(code), 0) << name << " " << code;
    EXPECT_EQ(l.v.day_file, name) << code;
    EXPECT_EQ(l.con.out, "") << code;
  }
}

TEST(DayStepLoad, MissingDialogueThroughTheProgramWithItsTones) {
  Month m({5, 7});
  const std::string log = m.dir / "sound.log";
  // Return loads ionogram 1 of the 5th; Ctrl+End finds the 6th missing;
  // PageDown loads ionogram 1 of the 7th; Esc, q and n end the run.
  const RunResult r = run_varnox(m.dir, {"JUN93.05"}, "<Return> <Ctrl+End> <PageDown> <Esc> q n",
                                 {{"VARNOX_SOUNDLOG", log}});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(not_available("JUN93.06") + "Getinum: KeyCode 0"), std::string::npos)
      << r.out;
  EXPECT_EQ(read_text(log), "sound 350\ndelay 1000\nnosound\nsound 250\ndelay 1000\nnosound\n");
}

}  // namespace
}  // namespace vxtest
