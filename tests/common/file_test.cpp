#include "file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <numeric>

#include "os.h"
#include "support/tempdir.h"
#include "text.h"

namespace {

TEST(DosTextFiles, LineBreaksAreCrLfAndWritesAppend) {
  vxtest::TempDir d;
  {
    vx::DosText t = vx::DosText::append(d / "VARNOX.DAT");
    ASSERT_TRUE(t.is_open());
    EXPECT_TRUE(t.print("\n%3d  %02d:%02d   ", 5, 12, 0));
  }
  {
    vx::DosText t = vx::DosText::append(d / "VARNOX.DAT");
    EXPECT_TRUE(t.write("\nsecond"));
  }
  EXPECT_EQ(vxtest::read_text(d / "VARNOX.DAT"), "\r\n  5  12:00   \r\nsecond");
}

ssize_t full_disk(int, const void*, std::size_t) {
  errno = ENOSPC;
  return -1;
}

int failing_close(int fd) {
  ::close(fd);
  errno = EIO;
  return -1;
}

TEST(FileFailures, AFullDiskIsReportedNotSwallowed) {
  vxtest::TempDir d;
  vx::os::Ops ops = vx::os::system_ops();
  ops.write = full_disk;
  vx::os::ScopedOps scoped(ops);
  vx::DosText t = vx::DosText::append(d / "out.txt");
  ASSERT_TRUE(t.is_open());
  EXPECT_FALSE(t.write("\nrow"));
  EXPECT_EQ(t.error(), ENOSPC);
}

TEST(FileFailures, ATextThatFitsOnlyInPartIsTakenBackWhole) {
  vxtest::TempDir d;
  vxtest::write_text(d / "VARNOX.DAT", "\r\nearlier rows");
  // A disk with room for a few bytes more: the first write goes in part, the
  // next finds no room at all.
  std::size_t room_left = 0;
  vx::os::Ops ops = vx::os::system_ops();
  ops.write = [&room_left](int fd, const void* bytes, std::size_t n) -> ssize_t {
    if (room_left == 0) {
      errno = ENOSPC;
      return -1;
    }
    const std::size_t part = std::min(n, room_left);
    room_left -= part;
    return vx::os::system_ops().write(fd, bytes, part);
  };
  for (const std::size_t room : {1u, 9u, 13u}) {
    SCOPED_TRACE(room);
    room_left = room;
    vx::os::ScopedOps scoped(ops);
    vx::DosText t = vx::DosText::append(d / "VARNOX.DAT");
    ASSERT_TRUE(t.is_open());
    EXPECT_FALSE(t.write("\nVARNOX.DATA for\nDay"));
    EXPECT_EQ(t.error(), ENOSPC);
    EXPECT_FALSE(t.cut_short());
    EXPECT_EQ(vxtest::read_text(d / "VARNOX.DAT"), "\r\nearlier rows");
  }
  // With room again, the next text goes in whole behind the earlier ones.
  vx::DosText t = vx::DosText::append(d / "VARNOX.DAT");
  EXPECT_TRUE(t.write("\nrow"));
  EXPECT_EQ(vxtest::read_text(d / "VARNOX.DAT"), "\r\nearlier rows\r\nrow");
}

TEST(FileFailures, ATextThatCannotBeTakenBackIsToldSo) {
  vxtest::TempDir d;
  vxtest::write_text(d / "VARNOX.DAT", "\r\nearlier rows");
  bool first = true;
  vx::os::Ops ops = vx::os::system_ops();
  ops.write = [&first](int fd, const void* bytes, std::size_t n) -> ssize_t {
    if (!first) {
      errno = ENOSPC;
      return -1;
    }
    first = false;
    return vx::os::system_ops().write(fd, bytes, std::min<std::size_t>(n, 5));
  };
  ops.ftruncate = [](int, off_t) {
    errno = EIO;
    return -1;
  };
  vx::os::ScopedOps scoped(ops);
  vx::DosText t = vx::DosText::append(d / "VARNOX.DAT");
  ASSERT_TRUE(t.is_open());
  EXPECT_FALSE(t.write("\nVARNOX.DATA for"));
  EXPECT_TRUE(t.cut_short());
  EXPECT_EQ(vxtest::read_text(d / "VARNOX.DAT"), "\r\nearlier rows\r\nVAR");
  // A write that fails before any byte went in has nothing to take back.
  EXPECT_FALSE(t.write("\nrow"));
  EXPECT_FALSE(t.cut_short());
}

TEST(FileFailures, ACloseErrorIsReported) {
  vxtest::TempDir d;
  vx::os::Ops ops = vx::os::system_ops();
  ops.close = failing_close;
  vx::os::ScopedOps scoped(ops);
  vx::File f = vx::File::create(d / "x");
  ASSERT_TRUE(f.is_open());
  EXPECT_FALSE(f.close());
  EXPECT_EQ(f.error(), EIO);
}

TEST(FileFailures, OpeningAFifoWithoutWriterDoesNotWait) {
  vxtest::TempDir d;
  ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0644), 0);
  vx::File f = vx::File::open_read(d / "fifo");
  ASSERT_TRUE(f.is_open());
  char c;
  EXPECT_EQ(f.read(&c, 1), 0u);  // nothing there: a short read, at once
}

TEST(FileFailures, ADirectoryReadsAsNothing) {
  vxtest::TempDir d;
  vx::File f = vx::File::open_read(d.path());
  char buf[16];
  EXPECT_EQ(f.read(buf, sizeof buf), 0u);
  EXPECT_NE(f.error(), 0);
}

TEST(FilePositioning, NegativeOffsetsFail) {
  vxtest::TempDir d;
  vxtest::write_text(d / "f", "abc");
  vx::File f = vx::File::open_read(d / "f");
  EXPECT_FALSE(f.seek(-16));
  EXPECT_TRUE(f.seek(2));
  char c;
  EXPECT_EQ(f.read(&c, 1), 1u);
  EXPECT_EQ(c, 'c');
  EXPECT_EQ(f.size(), 3);
}

TEST(BufferedReading, SameBytesAsDirectReadsWithFarFewerCalls) {
  vxtest::TempDir d;
  vxtest::Bytes data(200000);
  std::iota(data.begin(), data.end(), 0);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  vxtest::write_file(d / "f", data);

  int reads = 0;
  vx::os::Ops ops = vx::os::system_ops();
  ops.read = [&reads](int fd, void* bytes, std::size_t n) {
    ++reads;
    return ::read(fd, bytes, n);
  };
  vx::os::ScopedOps scoped(ops);
  vx::File f = vx::File::open_read(d / "f");
  vx::BufferedReader in(f, 4096);
  std::size_t pos = 0;
  std::uint8_t rec[16];
  // Forward in 16-byte steps, stepping back 47 bytes now and then, as a
  // byte-wise header search does.
  int steps = 0;
  while (true) {
    const std::size_t got = in.read(rec, 16);
    const std::size_t want = std::min<std::size_t>(16, data.size() - pos);
    ASSERT_EQ(got, want);
    for (std::size_t i = 0; i < got; ++i) ASSERT_EQ(rec[i], data[pos + i]) << pos + i;
    pos += got;
    if (got < 16) break;
    if (++steps % 97 == 0 && pos > 47) {
      pos -= 47;
      ASSERT_TRUE(in.seek(static_cast<std::int64_t>(pos)));
    }
    ASSERT_EQ(in.tell(), static_cast<std::int64_t>(pos));
  }
  EXPECT_LT(reads, 200);  // about one call per 4 KB, not one per record
  // Far positions outside the buffer are read again from the file.
  ASSERT_TRUE(in.seek(5));
  ASSERT_EQ(in.read(rec, 3), 3u);
  EXPECT_EQ(rec[0], data[5]);
  EXPECT_EQ(rec[2], data[7]);
}

// Reads that end exactly at the buffer's end, straddle it, are larger than the
// buffer, or run past the end of the file give the file's bytes and no more.
TEST(BufferedReading, ReadsAcrossTheBufferAndTheFileEnd) {
  vxtest::TempDir d;
  vxtest::Bytes data(1000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 13 + 1);
  vxtest::write_file(d / "f", data);
  vx::File f = vx::File::open_read(d / "f");
  vx::BufferedReader in(f, 64);
  std::uint8_t buf[300];
  std::size_t pos = 0;
  for (std::size_t n : {64u, 10u, 60u, 200u, 3u, 300u, 16u, 300u, 300u, 16u}) {
    const std::size_t want = std::min(n, data.size() - pos);
    ASSERT_EQ(in.read(buf, n), want) << "at " << pos << " reading " << n;
    for (std::size_t i = 0; i < want; ++i) ASSERT_EQ(buf[i], data[pos + i]) << pos + i;
    pos += want;
    EXPECT_EQ(in.tell(), static_cast<std::int64_t>(pos));
  }
  EXPECT_EQ(pos, data.size());
  ASSERT_TRUE(in.seek(990));
  EXPECT_EQ(in.read(buf, 16), 10u);
  EXPECT_EQ(buf[9], data[999]);
}

// The buffered bytes are scanned in place: they are the file's bytes from the
// position on, the position stays, and a used-up buffer is refilled.
TEST(BufferedReading, BufferedBytesInPlace) {
  vxtest::TempDir d;
  vxtest::Bytes data(300);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 5 + 3);
  vxtest::write_file(d / "f", data);
  vx::File f = vx::File::open_read(d / "f");
  vx::BufferedReader in(f, 128);
  std::uint8_t buf[16];
  ASSERT_EQ(in.read(buf, 10), 10u);
  auto span = in.buffered();
  ASSERT_EQ(span.size(), 118u);  // the rest of the first 128 bytes
  EXPECT_EQ(span[0], data[10]);
  EXPECT_EQ(span[117], data[127]);
  EXPECT_EQ(in.tell(), 10);
  ASSERT_TRUE(in.seek(128));
  span = in.buffered();  // refilled from 128
  ASSERT_EQ(span.size(), 128u);
  EXPECT_EQ(span[0], data[128]);
  ASSERT_TRUE(in.seek(40));  // back before the buffer: read again from there
  span = in.buffered();
  ASSERT_EQ(span.size(), 128u);
  EXPECT_EQ(span[0], data[40]);
  ASSERT_TRUE(in.seek(290));
  span = in.buffered();
  ASSERT_EQ(span.size(), 10u);
  EXPECT_EQ(span[9], data[299]);
  ASSERT_TRUE(in.seek(300));
  EXPECT_TRUE(in.buffered().empty());
  ASSERT_EQ(in.read(buf, 16), 0u);
}

TEST(Formatting, AnyLength) {
  EXPECT_EQ(vx::format("%5d|%-3s|", 42, "x"), "   42|x  |");
  const std::string big(1000, 'y');
  EXPECT_EQ(vx::format("<%s>", big.c_str()).size(), 1002u);
}

}  // namespace

namespace {

std::vector<std::string> lines_read(const std::string& path, std::size_t piece_size, int* error) {
  vx::File file = vx::File::open_read(path);
  vx::LineReader reader(file, piece_size);
  std::vector<std::string> lines;
  for (std::string_view line; reader.next(line);) lines.emplace_back(line);
  *error = reader.error();
  return lines;
}

// The line reader gives, piece by piece, the lines text_lines finds in the
// whole text: for every piece size, a line cut anywhere (even between its CR
// and LF) is given whole.
TEST(LineReader, GivesTheLinesOfTheWholeTextForAnyPieceSize) {
  const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
      {"", {}},
      {"one", {"one"}},
      {"one\n", {"one"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo", {"one", "two"}},
      {"\n\n", {"", ""}},
      {"a\r\n\r\nlonger line\r", {"a", "", "longer line"}},
      {"cr\rinside\n", {"cr\rinside"}},
  };
  vxtest::TempDir d;
  for (const auto& [text, lines] : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    vxtest::write_text(d / "t.txt", text);
    std::vector<std::string> whole;
    for (const std::string_view line : vx::text_lines(text)) whole.emplace_back(line);
    EXPECT_EQ(whole, lines);
    for (const std::size_t piece : {1u, 2u, 3u, 5u, 64u}) {
      SCOPED_TRACE(piece);
      int error = -1;
      EXPECT_EQ(lines_read(d / "t.txt", piece, &error), lines);
      EXPECT_EQ(error, 0);
    }
  }
}

// A read that fails ends the lines with the error; the line it cut short is
// not given as if it were whole.
TEST(LineReader, AReadFailureEndsTheLinesWithItsError) {
  vxtest::TempDir d;
  vxtest::write_text(d / "t.txt", "first\nsecond\nthird\n");
  int reads = 0;
  vx::os::Ops ops = vx::os::system_ops();
  ops.read = [&reads](int fd, void* buffer, std::size_t n) -> ssize_t {
    if (++reads == 3) {
      errno = EIO;
      return -1;
    }
    return vx::os::system_ops().read(fd, buffer, n);
  };
  vx::os::ScopedOps scoped(ops);
  int error = 0;
  // Pieces of 4 bytes: "firs", "t\nse", then the failure inside "second".
  EXPECT_EQ(lines_read(d / "t.txt", 4, &error), std::vector<std::string>{"first"});
  EXPECT_EQ(error, EIO);
}

TEST(ReadWholeFile, TheWholeFileOrTheFailureToOpenOrReadIt) {
  vxtest::TempDir d;
  const std::string big(200000, 'x');
  vxtest::write_text(d / "big", big);
  std::string text = "left from before";
  EXPECT_EQ(vx::read_whole_file(d / "big", text), std::nullopt);
  EXPECT_EQ(text, big);
  const std::optional<vx::FileError> missing = vx::read_whole_file(d / "none", text);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->message(), "cannot open " + (d / "none") + ": No such file or directory");

  vx::os::Ops ops = vx::os::system_ops();
  ops.read = [](int, void*, std::size_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  vx::os::ScopedOps scoped(ops);
  const std::optional<vx::FileError> unread = vx::read_whole_file(d / "big", text);
  ASSERT_TRUE(unread);
  EXPECT_EQ(unread->message(), "cannot read " + (d / "big") + ": Input/output error");
}

}  // namespace
