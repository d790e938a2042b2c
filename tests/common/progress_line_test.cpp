// The progress line of a long run: its text, and what reaches the stream on
// a terminal and elsewhere.
#include "progress_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(ProgressLine, Texts) {
  EXPECT_EQ(vx::count_text(0), "0");
  EXPECT_EQ(vx::count_text(999), "999");
  EXPECT_EQ(vx::count_text(1000), "1,000");
  EXPECT_EQ(vx::count_text(350592), "350,592");
  EXPECT_EQ(vx::count_text(1234567890), "1,234,567,890");
  EXPECT_EQ(vx::clock_text(0), "0:00");
  EXPECT_EQ(vx::clock_text(92.4), "1:32");
  EXPECT_EQ(vx::clock_text(3723), "1:02:03");
  EXPECT_EQ(vx::clock_text(-5), "0:00");

  vx::ProgressCount c;
  c.total = 120;
  EXPECT_EQ(vx::progress_text(c), "0 of 120 months");
  c.done = 12;
  c.items = 34100;
  c.seconds = 10;
  c.work_done = 100;
  c.work_total = 1000;
  // 100 bytes in 10 s: 900 more take 90 s.
  EXPECT_EQ(vx::progress_text(c), "12 of 120 months, 3,410 ionograms/s, 1:30 left");
  EXPECT_EQ(vx::progress_text(c, "months"), "12 of 120 months, 3,410 months/s, 1:30 left");
}

std::string written(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buffer[256];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  return text;
}

TEST(ProgressLine, DrawnInPlaceOnATerminalAndNotElsewhere) {
  vx::ProgressCount c;
  c.total = 3;
  std::FILE* terminal = std::tmpfile();
  {
    vx::ProgressLine line(terminal, true, "vxauto");
    line.show(c, true);
    c.done = 1;
    line.show(c);  // too soon after the last: not drawn
    line.say("JUN93.05 is empty");
    line.show(c, true);
    line.clear();
    line.say("done");
  }
  EXPECT_EQ(written(terminal),
            "\rvxauto: 0 of 3 months\x1b[K"
            "\r\x1b[Kvxauto: JUN93.05 is empty\n\rvxauto: 0 of 3 months\x1b[K"
            "\rvxauto: 1 of 3 months\x1b[K"
            "\r\x1b[K"
            "vxauto: done\n");
  std::fclose(terminal);

  std::FILE* file = std::tmpfile();
  {
    vx::ProgressLine line(file, false, "vxauto");
    line.show(c, true);
    line.say("JUN93.05 is empty");
    line.clear();
  }
  EXPECT_EQ(written(file), "vxauto: JUN93.05 is empty\n");
  std::fclose(file);
}

// On a terminal narrower than the line, the line is cut to its width, so
// that it never wraps and is always drawn again in place.
TEST(ProgressLine, CutToANarrowTerminal) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  winsize size{};
  size.ws_col = 30;
  size.ws_row = 5;
  ASSERT_EQ(::ioctl(slave, TIOCSWINSZ, &size), 0);
  std::FILE* terminal = ::fdopen(slave, "w");
  ASSERT_NE(terminal, nullptr);
  vx::ProgressCount c;
  c.total = 120;
  c.done = 12;
  c.items = 34100;
  c.seconds = 10;
  {
    vx::ProgressLine line(terminal, true, "vxauto");
    line.show(c, true);
  }
  std::fflush(terminal);
  std::string seen;
  char buffer[256];
  pollfd ready{master, POLLIN, 0};
  while (::poll(&ready, 1, 200) > 0) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  std::fclose(terminal);
  ::close(master);
  // "vxauto: 12 of 120 months, 3,410 ionograms/s" cut to 29 characters.
  EXPECT_EQ(seen, "\rvxauto: 12 of 120 months, 3,4\x1b[K\r\x1b[K");
}

}  // namespace
