// Every program given what is no plain day file name, or no plain day file:
// a directory, a FIFO, an empty name, names with blanks or bytes outside
// ASCII, paths of 4,000 characters, and files larger than 2 GiB (sparse). Each
// answers with its message, names the file where it reads one, and ends with
// its exit status within the runner's limit (a run that hits the limit fails).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "dayfile.h"
#include "robust_support.h"
#include "support/dayfile_builder.h"
#include "support/keyscript.h"
#include "support/process.h"
#include "support/tempdir.h"

namespace vxtest {
namespace {

namespace fs = std::filesystem;

// Five ionograms of 5 June 1993.
Bytes five() {
  return simple_day(5, 2);
}

// Makes the input in dir and gives the day file's path (for vxsite the
// month's name is that path without its extension).
using Maker = std::function<std::string(const TempDir&)>;

std::string a_directory(const TempDir& d) {
  fs::create_directory(d / "JUN93.05");
  return "JUN93.05";
}

std::string a_fifo(const TempDir& d) {
  mkfifo((d / "JUN93.05").c_str(), 0644);
  return "JUN93.05";
}

std::string nothing(const TempDir&) {
  return "";
}

std::string in_directory(const TempDir& d, const std::string& dir) {
  fs::create_directory(d / dir);
  write_file(d / (dir + "/JUN93.05"), five());
  return dir + "/JUN93.05";
}

std::string with_blanks(const TempDir& d) {
  return in_directory(d, "ionosonde data 1993");
}

// Latin-1 bytes, which are not UTF-8.
std::string not_ascii(const TempDir& d) {
  return in_directory(d,
                      "donn\xe9"
                      "es \xe0 r\xe9viser");
}

// 4,000 characters: directories of 200 characters down to the file.
std::string long_path(const TempDir& d) {
  std::string dir;
  while (dir.size() + 9 < 4000) {
    if (!dir.empty()) dir += "/";
    dir += std::string(std::min<std::size_t>(199, 4000 - 10 - dir.size()), 'd');
  }
  dir = dir.substr(0, 3991);
  fs::create_directories(d / dir);
  write_file(d / (dir + "/JUN93.05"), five());
  return dir + "/JUN93.05";
}

// 4,000 characters in one name: longer than any name the system allows.
std::string long_name(const TempDir&) {
  return std::string(3994, 'J') + "93.05";
}

// The day's five ionograms, then nothing until 64 MiB past 2 GiB.
std::string sparse_past_2gib(const TempDir& d) {
  write_file(d / "JUN93.05", five());
  EXPECT_EQ(truncate((d / "JUN93.05").c_str(), (2LL << 30) + (64LL << 20)), 0);
  return "JUN93.05";
}

// 4,200 ionograms of the largest size, 32,767 blocks each, their headers at
// the walked offsets and nothing between: the walk passes 2 GiB at the
// 4,097th.
std::string walk_past_2gib(const TempDir& d) {
  const int n = 4200;
  const int fd = open((d / "JUN93.05").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const vx::Record fh = vx::encode(file_header(n));
  EXPECT_EQ(pwrite(fd, fh.data(), fh.size(), 0), 16);
  long long off = 16;
  for (int k = 1; k <= n; ++k) {
    Iono io = iono(k, (k / 200) % 24, k % 60, 32767);
    const vx::Record h = vx::encode(io.h);
    EXPECT_EQ(pwrite(fd, h.data(), h.size(), off), 16);
    off += 16 + 16LL * 32767;
  }
  EXPECT_EQ(ftruncate(fd, off), 0);
  close(fd);
  return "JUN93.05";
}

struct Input {
  const char* name;
  Maker make;
};

struct Case {
  const char* program;
  const char* input;
  std::vector<std::string> more_args;  // after the name
  std::string keys;
  // What the answer holds; "@" stands for the name given.
  std::vector<std::string> says;
  int status;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.program << " " << c.input;
}

const Input kInputs[] = {
    {"Directory", a_directory},
    {"Fifo", a_fifo},
    {"Empty", nothing},
    {"Blanks", with_blanks},
    {"NotAscii", not_ascii},
    {"LongPath", long_path},
    {"LongName", long_name},
    {"SparsePast2GiB", sparse_past_2gib},
    {"WalkPast2GiB", walk_past_2gib},
};

const Maker& maker(const char* input) {
  for (const Input& i : kInputs)
    if (std::string(i.name) == input) return i.make;
  throw std::runtime_error(std::string("no input ") + input);
}

const std::string kVarnoxKeys = "<Esc> n<Return>";
const std::string kListed = "\nEnter Ionogram #.  [Return= #1;  Esc= End;  PgDn(Up)=> Day+1(-1)] ";
const std::string kAnotherFile =
    "\nAnother file to analyse ? [Y or N;   PageDn,Up= Next,Prev day] ";
const std::string kVarnoxName = "\nEnter file name to analyse: ";
const std::string kFiveListed = "   5 Ionograms are:\n";

const std::string kNextDay = "  Next Day ? ";
const std::string kFiveOk = "   5 O.K. ";

const std::string kMendEnds = "\n\t##FILE ENDS:  @  has 5 Valid ionogs [from 5]";
const std::string kAnotherMonth = "\n    Another Month to process ? [Y or N] ";

std::vector<Case> cases() {
  std::vector<Case> c;
  // varnox: the survey lists the file, or says why not; Esc, then n or a
  // one-letter name, ends the program.
  auto varnox = [&](const char* input, std::vector<std::string> says, int status = 0) {
    c.push_back({"varnox", input, {}, kVarnoxKeys, std::move(says), status});
  };
  varnox("Directory", {"\nError in file info.",
                       "\n ##File error 41,  PageDn(Up) for Next(prev) file", kVarnoxName});
  varnox("Fifo", {"\nError in file info.", "\n ##File error 41,  PageDn(Up) for Next(prev) file",
                  kVarnoxName});
  varnox("Empty", {kVarnoxName});
  for (const char* in : {"Blanks", "NotAscii", "LongPath", "SparsePast2GiB"})
    varnox(in, {"  File: @." + kFiveListed, kListed, kAnotherFile});
  varnox("LongName", {"\nCan't access data file @  ", "\n ##File error 40,  PageDn(Up)"});
  varnox("WalkPast2GiB", {"  File: @.   4200 Ionograms are:\n", "\n4000\t",
                          "\n ##File error 41,  PageDn(Up) for Next(prev) file"});

  // vxshow: the listing, or why there is none, then "Next Day ?": x ends.
  auto vxshow = [&](const char* input, std::vector<std::string> says, std::string keys = "x") {
    c.push_back({"vxshow", input, {}, std::move(keys), std::move(says), 0});
  };
  vxshow("Directory", {"\nCan't read Header for @" + kNextDay});
  vxshow("Fifo", {"\nCan't read Header for @" + kNextDay});
  vxshow("Empty", {" VXSHOW [mmmyy.dd] lists ionog headers.  [mmmyy=>all Days, esc=>stop]"});
  for (const char* in : {"Blanks", "NotAscii", "LongPath", "SparsePast2GiB"})
    vxshow(in, {"\n File= @  for 5/6/1993,  Site# 1.     5 Ionograms:", kFiveOk + kNextDay});
  vxshow("LongName", {"\nCan't access file @ " + kNextDay});
  // Listing mode stops every 20 rows; blanks go on, and the walk breaks off
  // where its offset passes what 32 bits hold.
  vxshow("WalkPast2GiB", {" 4200 Ionograms:", "\n#Data ends." + kNextDay}, [] {
    std::string k;
    for (int i = 0; i < 260; ++i) k += "<Space> ";
    return k + "x";
  }());

  // vxmend: the check of all the file at once (count 0), or why there is
  // none; x answers a date warning.
  auto vxmend = [&](const char* input, std::vector<std::string> says, int status) {
    c.push_back({"vxmend", input, {"0"}, "x", std::move(says), status});
  };
  vxmend("Directory", {"\nCan't open file @"}, 1);
  vxmend("Fifo", {"\nCan't open file @"}, 1);
  vxmend("Empty", {"\n\t     \"VxMend mmmyy\" checks all month, ==> ScanFix.txt."}, 0);
  for (const char* in : {"Blanks", "NotAscii", "LongPath", "SparsePast2GiB"})
    vxmend(in, {kMendEnds}, 0);
  vxmend("LongName", {"\nCan't open file @"}, 1);
  vxmend("WalkPast2GiB", {"\n\t##FILE ENDS:  @  has 1 Valid ionogs [from 4200]"}, 0);

  // vxsite: the month's listing, then "Another Month ?": n ends. It is given
  // the month, the name without its extension.
  auto vxsite = [&](const char* input, std::vector<std::string> says, int status = 0) {
    c.push_back({"vxsite", input, {}, "n<Return>", std::move(says), status});
  };
  vxsite("Directory", {"; @.04\n#### Can't open file @.05  \nNo Data on @.06", kAnotherMonth});
  vxsite("Fifo", {"; @.04\n#### Error in file info." + kAnotherMonth});
  vxsite("Empty", {"\nEnter file name to process [MMMYY only]: "});
  for (const char* in : {"Blanks", "NotAscii", "LongPath", "SparsePast2GiB"})
    vxsite(in, {"  File= @.05,  5 Ionograms.  SiteNum= 1\nNo Data on @.06", kAnotherMonth});
  vxsite("LongName", {"\nNo Data on @.01; @.02", "; @.31" + kAnotherMonth});
  vxsite("WalkPast2GiB",
         {"  File= @.05,  4200 Ionograms.  SiteNum= 1\nNo Data on @.06", kAnotherMonth});
  return c;
}

std::string replaced(std::string text, const std::string& name) {
  for (std::size_t at = text.find('@'); at != std::string::npos;
       at = text.find('@', at + name.size()))
    text.replace(at, 1, name);
  return text;
}

class OddInput : public ::testing::TestWithParam<Case> {};

TEST_P(OddInput, AnswersWithAMessageAndAnExitStatus) {
  const Case& c = GetParam();
  TempDir d;
  std::string name = maker(c.input)(d);
  if (std::string(c.program) == "vxsite" && name.size() > 3) name.resize(name.size() - 3);

  RunSpec s;
  s.program = c.program;
  s.args = {name};
  s.args.insert(s.args.end(), c.more_args.begin(), c.more_args.end());
  s.input = keys(c.keys);
  s.cwd = d.path();
  // Reading through gigabytes of a large file takes a while under the
  // sanitizers; everything else is answered at once.
  s.limit_seconds = std::string(c.input).find("GiB") != std::string::npos ? 120 : 20;
  const RunResult r = run(s);
  ASSERT_FALSE(r.killed) << "no answer within the limit:\n" << r.out.substr(0, 2000);
  EXPECT_EQ(r.status, c.status) << r.out.substr(0, 4000) << r.err;
  for (const std::string& want : c.says) {
    const std::string text = replaced(want, name);
    EXPECT_NE(r.out.find(text), std::string::npos)
        << "missing: " << text.substr(0, 300) << "\nin:\n"
        << r.out.substr(0, 4000) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Robust, OddInput, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& p) {
                           return std::string(p.param.program) + "_" + p.param.input;
                         });

}  // namespace
}  // namespace vxtest
