// The month manifest: written and read back, refused when not whole, and the
// verdict on a month from it: up to date, or made again for what changed.
#include "month_manifest.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace {

// Options, the second output's name and the nanosecond times hold the awkward values on purpose:
// blanks, zeros and nineteen digits. Other tests search the text made from it, so a change here
// must also be made in the literal below and in the strings passed to replaced.
vx::MonthManifest sample() {
  vx::MonthManifest m;
  m.program = "vxauto";
  m.version = "1.0.0";
  m.options = "--sao --meridian 105";
  m.month = "1993/JUN93";
  m.inputs = {{"JUN93.01", 225760, 1749123456123456789}, {"VARNOX.DAT", 10, 5}};
  m.outputs = {{"JUN93.csv", 1013221, 1749123460987654321}, {"name with blanks", 0, 0}};
  return m;
}

TEST(MonthManifest, WrittenAndReadBack) {
  const vx::MonthManifest m = sample();
  const std::string text = vx::manifest_text(m);
  // Size and time stand before the name, so the name can run to the end of the line and keep its
  // blanks.
  EXPECT_EQ(text,
            "VARNOX month manifest\n"
            "program vxauto\n"
            "version 1.0.0\n"
            "options --sao --meridian 105\n"
            "month 1993/JUN93\n"
            "input 225760 1749123456123456789 JUN93.01\n"
            "input 10 5 VARNOX.DAT\n"
            "output 1013221 1749123460987654321 JUN93.csv\n"
            "output 0 0 name with blanks\n"
            "end\n");
  EXPECT_EQ(vx::parse_manifest(text), m);
  vx::MonthManifest plain = m;
  plain.options.clear();
  // Empty options leave the bare word with no blank after it, and that line must still read back
  // as empty options.
  EXPECT_NE(vx::manifest_text(plain).find("\noptions\n"), std::string::npos);
  EXPECT_EQ(vx::parse_manifest(vx::manifest_text(plain)), plain);
}

TEST(MonthManifest, ATextThatIsNotAWholeManifestIsNone) {
  const std::string whole = vx::manifest_text(sample());
  // Changes the first place where from occurs. The string must be in the text: otherwise find
  // gives npos and replace throws std::out_of_range.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = whole;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  // Each text departs from the whole one in a single way, so a failure points at one rule. The
  // last four characters are "end\n"; cutting them leaves complete lines, and the missing end
  // alone must refuse it.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"cut short", whole.substr(0, whole.size() - 4)},
      {"cut inside a line", whole.substr(0, whole.find("JUN93.csv"))},
      {"without its end", replaced("end\n", "")},
      {"a line after its end", whole + "input 1 1 X\n"},
      {"another first line", replaced("VARNOX month manifest", "VARNOX manifest")},
      {"the fields out of order",
       replaced("program vxauto\nversion 1.0.0\n", "version 1.0.0\nprogram vxauto\n")},
      {"an input after the outputs", replaced("end\n", "input 1 1 X\nend\n")},
      {"a size that is no number", replaced("225760", "22576x")},
      {"a negative time", replaced(" 5 VARNOX", " -5 VARNOX")},
      {"a file without a name", replaced(" JUN93.csv\n", "\n")},
      {"an unknown line", replaced("end\n", "note something\nend\n")},
  };
  for (const auto& [what, text] : cases) EXPECT_FALSE(vx::parse_manifest(text)) << what;
}

TEST(MonthManifest, WrittenWholeAndReadFromItsFile) {
  vxtest::TempDir d;
  EXPECT_FALSE(vx::read_manifest(d / "none.manifest"));
  // A true result means the write failed, hence ASSERT_FALSE: reading back would then prove
  // nothing.
  ASSERT_FALSE(vx::write_manifest(d / "JUN93.vxauto.manifest", sample()));
  EXPECT_EQ(vx::read_manifest(d / "JUN93.vxauto.manifest"), sample());
}

// The change may alter what is wanted or the files on disk, but not the recorded manifest.
struct VerdictCase {
  const char* what;
  std::function<void(vx::MonthManifest& wanted, const vxtest::TempDir& d)> change;
  vx::MonthVerdict verdict;
};

TEST(MonthManifest, TheVerdictOnAMonth) {
  const std::vector<VerdictCase> cases = {
      {"as it was", [](vx::MonthManifest&, const vxtest::TempDir&) {},
       vx::MonthVerdict::up_to_date},
      {"another version", [](vx::MonthManifest& w, const vxtest::TempDir&) { w.version = "1.1.0"; },
       vx::MonthVerdict::other_program},
      {"other options", [](vx::MonthManifest& w, const vxtest::TempDir&) { w.options = ""; },
       vx::MonthVerdict::other_program},
      {"another program", [](vx::MonthManifest& w, const vxtest::TempDir&) { w.program = "vxtab"; },
       vx::MonthVerdict::other_program},
      {"an input of another time",
       [](vx::MonthManifest& w, const vxtest::TempDir&) { w.inputs[0].modified_ns += 1; },
       vx::MonthVerdict::inputs_changed},
      {"an input of another size",
       [](vx::MonthManifest& w, const vxtest::TempDir&) { w.inputs[0].size += 16; },
       vx::MonthVerdict::inputs_changed},
      {"an input more",
       [](vx::MonthManifest& w, const vxtest::TempDir&) {
         w.inputs.push_back({"JUN93.02", 1, 1});
       },
       vx::MonthVerdict::inputs_changed},
      {"an output gone",
       [](vx::MonthManifest&, const vxtest::TempDir& d) {
         std::filesystem::remove(d / "JUN93.csv");
       },
       vx::MonthVerdict::outputs_changed},
      {"an output written again",
       [](vx::MonthManifest&, const vxtest::TempDir& d) {
         // The new text is 10 bytes against 14 before, so the size differs even if both writes get
         // the same time.
         vxtest::write_text(d / "JUN93.csv", "file,inum\n");
       },
       vx::MonthVerdict::outputs_changed},
      {"an output touched",
       [](vx::MonthManifest&, const vxtest::TempDir& d) {
         // The size stays at 14 bytes and the modification time, the second of the pair, is all
         // that differs.
         const timeval later[2] = {{2000000000, 0}, {2000000000, 0}};
         ::utimes((d / "JUN93.csv").c_str(), later);
       },
       vx::MonthVerdict::outputs_changed},
  };
  // A new folder for each case keeps a removed or rewritten output from reaching the next one.
  for (const VerdictCase& k : cases) {
    SCOPED_TRACE(k.what);
    vxtest::TempDir d;
    vxtest::write_text(d / "JUN93.csv", "file,inum,day\n");
    vx::MonthManifest recorded = sample();
    // The state must come from the real file, as the sizes and times in sample() fit no file on
    // disk. The optional can be dereferenced because the file was just written.
    recorded.outputs = {*vx::file_state(d / "JUN93.csv", "JUN93.csv")};
    vx::MonthManifest wanted = recorded;
    // What is wanted carries no outputs, yet the unchanged case is up to date: the recorded
    // outputs are held against the folder, not against this list.
    wanted.outputs.clear();
    k.change(wanted, d);
    EXPECT_EQ(vx::month_verdict(recorded, wanted, d.path() + "/"), k.verdict);
  }
  EXPECT_EQ(vx::month_verdict(std::nullopt, sample(), ""), vx::MonthVerdict::not_made);
}

}  // namespace
