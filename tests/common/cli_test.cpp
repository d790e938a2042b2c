// The options every program understands: --help, -h, --version, and the
// refusal of any other argument that begins with "--".
#include "cli.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr vx::ProgramUsage kDemo{.name = "vxdemo", .text = "usage: vxdemo DAY-FILE\n"};

// What one call gave: an empty status means that the program goes on, a set one that it ends with
// that status. out and err hold the text written to each stream.
struct Taken {
  std::optional<vx::ExitStatus> status;
  std::string out;
  std::string err;
};

// Reads from the start, since the stream stands at its end after the writing. It also closes the
// file, so f must not be used afterwards. c is an int so that EOF stays distinct from every byte.
std::string contents(std::FILE* f) {
  std::string text;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  std::fclose(f);
  return text;
}

// Runs the option check on a made-up command line, with temporary files in place of the two output
// streams.
Taken take(std::vector<std::string> args, const vx::ProgramUsage& usage = kDemo) {
  // The program's name goes in as argument 0 before any pointer is taken, because the insertion
  // moves the strings and would leave earlier pointers invalid.
  args.insert(args.begin(), std::string(usage.name));
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_NE(out, nullptr);
  EXPECT_NE(err, nullptr);
  Taken t;
  // The count comes from args, so the closing null pointer in argv is not included in it.
  t.status = vx::take_standard_options(static_cast<int>(args.size()), argv.data(), usage, out, err);
  t.out = contents(out);
  t.err = contents(err);
  return t;
}

const std::string kVersionLine = std::string("vxdemo (VARNOX) ") + VX_EXPECTED_VERSION + "\n";
const std::string kRefused =
    "vxdemo: unknown option '--bogus'\nTry 'vxdemo --help'; a file named so is reached as "
    "./--bogus\n";

TEST(StandardOptions, EachFormEndsOrRunsTheProgramAsItShould) {
  struct Case {
    std::vector<std::string> args;
    std::optional<vx::ExitStatus> status;
    std::string out;
    std::string err;
  };
  // Only the two dashes make an argument an option here, apart from -h: "-help", "-1" and "-" pass
  // through. Long options must match exactly, so "--Help" and "--version=2" are refused, with an
  // empty standard output and the hint on the error stream.
  const Case cases[] = {
      // The program's own arguments pass untouched.
      {{}, std::nullopt, "", ""},
      {{"JUN93.05"}, std::nullopt, "", ""},
      {{"JUN93.05", "-1"}, std::nullopt, "", ""},
      {{"JUN93", "12", "-5"}, std::nullopt, "", ""},
      {{"h"}, std::nullopt, "", ""},
      {{"?"}, std::nullopt, "", ""},
      {{"/h"}, std::nullopt, "", ""},
      {{"-"}, std::nullopt, "", ""},
      {{"./--JUN93.05"}, std::nullopt, "", ""},
      {{"-help"}, std::nullopt, "", ""},
      // Help and version, wherever they stand.
      {{"--help"}, vx::ExitStatus::success, "usage: vxdemo DAY-FILE\n", ""},
      {{"-h"}, vx::ExitStatus::success, "usage: vxdemo DAY-FILE\n", ""},
      {{"JUN93.05", "--help"}, vx::ExitStatus::success, "usage: vxdemo DAY-FILE\n", ""},
      {{"--version"}, vx::ExitStatus::success, kVersionLine, ""},
      {{"JUN93.05", "-1", "--version"}, vx::ExitStatus::success, kVersionLine, ""},
      // Help wins over an unknown option on the same line.
      {{"--bogus", "--help"}, vx::ExitStatus::success, "usage: vxdemo DAY-FILE\n", ""},
      // Anything else that begins with "--" is refused, "--" alone too.
      {{"--bogus"}, vx::ExitStatus::error, "", kRefused},
      {{"JUN93.05", "--bogus"}, vx::ExitStatus::error, "", kRefused},
      {{"--"},
       vx::ExitStatus::error,
       "",
       "vxdemo: unknown option '--'\nTry 'vxdemo --help'; a file named so is reached as ./--\n"},
      {{"--Help"},
       vx::ExitStatus::error,
       "",
       "vxdemo: unknown option '--Help'\nTry 'vxdemo --help'; a file named so is reached as "
       "./--Help\n"},
      {{"--version=2"},
       vx::ExitStatus::error,
       "",
       "vxdemo: unknown option '--version=2'\nTry 'vxdemo --help'; a file named so is reached as "
       "./--version=2\n"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    // Puts the arguments into any failure message, since all the cases share the same checks.
    SCOPED_TRACE(line);
    const Taken t = take(c.args);
    EXPECT_EQ(t.status, c.status);
    EXPECT_EQ(t.out, c.out);
    EXPECT_EQ(t.err, c.err);
  }
}

TEST(StandardOptions, ProgramWithLongOptionsOfItsOwnGetsTheUnknownOnes) {
  const vx::ProgramUsage own{
      .name = "vxdemo", .text = "usage: vxdemo [options] NAME\n", .own_long_options = true};
  // --bogus would be refused under kDemo. With own_long_options set it is left, without a message,
  // for the program itself to judge.
  Taken t = take({"--dir", "out", "--bogus", "JUN93"}, own);
  EXPECT_EQ(t.status, std::nullopt);
  EXPECT_EQ(t.out, "");
  EXPECT_EQ(t.err, "");
  // --help and --version are still answered here, even after options that belong to the program.
  t = take({"--dir", "out", "--help"}, own);
  EXPECT_EQ(t.status, vx::ExitStatus::success);
  EXPECT_EQ(t.out, "usage: vxdemo [options] NAME\n");
  t = take({"--version"}, own);
  EXPECT_EQ(t.status, vx::ExitStatus::success);
  EXPECT_EQ(t.out, kVersionLine);
}

TEST(StandardOptions, ProgramWithAFewLongOptionsOfItsOwnRefusesTheOthers) {
  constexpr std::array<std::string_view, 1> kOwn = {"--auto"};
  const vx::ProgramUsage usage{
      .name = "vxdemo", .text = "usage: vxdemo [--auto] NAME\n", .own_options = kOwn};
  Taken t = take({"JUN93.05", "--auto"}, usage);
  EXPECT_EQ(t.status, std::nullopt);
  EXPECT_EQ(t.err, "");
  // Own options are compared whole: --autos begins with --auto but is refused. The permitted
  // --auto before it does not end the search.
  t = take({"--auto", "--autos", "JUN93.05"}, usage);
  EXPECT_EQ(t.status, vx::ExitStatus::error);
  EXPECT_EQ(t.err,
            "vxdemo: unknown option '--autos'\nTry 'vxdemo --help'; a file named so is reached as "
            "./--autos\n");
  // A program without it still refuses --auto.
  t = take({"--auto", "JUN93.05"}, {.name = "vxdemo", .text = "usage: vxdemo NAME\n"});
  EXPECT_EQ(t.status, vx::ExitStatus::error);
  // Without own_options, the name that was accepted above is unknown again.
  EXPECT_NE(t.err.find("unknown option '--auto'"), std::string::npos) << t.err;
}

TEST(StandardOptions, AProgramThatReadsDashHItselfGetsIt) {
  const vx::ProgramUsage usage{
      .name = "vxdemo", .text = "usage: vxdemo [h] NAME\n", .own_short_help = true};
  // own_short_help hands over the short form alone; --help still prints the usage and ends the
  // program.
  Taken t = take({"-h"}, usage);
  EXPECT_EQ(t.status, std::nullopt);
  EXPECT_EQ(t.out, "");
  t = take({"--help"}, usage);
  EXPECT_EQ(t.status, vx::ExitStatus::success);
  EXPECT_EQ(t.out, "usage: vxdemo [h] NAME\n");
}

TEST(StandardOptions, SuiteVersionIsTheProjectsVersion) {
  // VX_EXPECTED_VERSION must be defined from outside when this test is compiled, so the check
  // compares the library's version with a value given separately.
  EXPECT_EQ(vx::suite_version(), VX_EXPECTED_VERSION);
}

}  // namespace
