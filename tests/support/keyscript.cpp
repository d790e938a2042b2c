/*
 * Turns a key script into input bytes: keys scans the text and hands each <...> name to named,
 * which tries its own table of characters, the numeric forms and scan_names in turn. An ordinary
 * key becomes one byte, an extended key two: a zero, or 0xE0 with Shift, then the scan code. An
 * unknown name throws, so a mistyped script does not run with a key left out.
 */
#include "support/keyscript.h"

#include <cctype>
#include <map>
#include <stdexcept>

#include "platform/keys.h"

namespace vxtest {
namespace {

using namespace vx;

const std::map<std::string, int>& scan_names() {
  static const std::map<std::string, int> m = {
      {"F1", key::F1},
      {"F2", key::F2},
      {"F3", key::F3},
      {"F4", key::F4},
      {"F5", key::F5},
      {"F6", key::F6},
      {"F7", key::F7},
      {"F8", key::F8},
      {"F9", key::F9},
      {"F10", key::F10},
      {"F11", key::F11},
      {"F12", key::F12},
      {"Up", key::Up},
      {"Down", key::Down},
      {"Left", key::Left},
      {"Right", key::Right},
      {"Home", key::Home},
      {"End", key::End},
      {"PageUp", key::PageUp},
      {"PgUp", key::PageUp},
      {"PageDown", key::PageDown},
      {"PgDn", key::PageDown},
      {"Insert", key::Insert},
      {"Delete", key::Delete},
      {"Ctrl+Left", key::CtrlLeft},
      {"Ctrl+Right", key::CtrlRight},
      {"Ctrl+End", key::CtrlEnd},
      {"Ctrl+PageDown", key::CtrlPageDown},
      {"Ctrl+PgDn", key::CtrlPageDown},
      {"Ctrl+Home", key::CtrlHome},
      {"Ctrl+PageUp", key::CtrlPageUp},
      {"Ctrl+PgUp", key::CtrlPageUp},
      {"Ctrl+Insert", key::CtrlInsert},
      {"Ctrl+Delete", key::CtrlDelete},
      {"Ctrl+Up", key::CtrlUp},
      {"Ctrl+Down", key::CtrlDown},
  };
  return m;
}

std::string named(const std::string& name) {
  static const std::map<std::string, int> chars = {{"Return", 13}, {"Enter", 13},    {"Esc", 27},
                                                   {"Space", 32},  {"Backspace", 8}, {"Tab", 9}};
  if (auto it = chars.find(name); it != chars.end())
    return std::string(1, static_cast<char>(it->second));
  // The braces build a string of two characters, so the leading zero is kept as data: <Ext:59>
  // gives the bytes 0 and 59.
  if (name.rfind("Ext:", 0) == 0)
    return std::string{'\0', static_cast<char>(std::stoi(name.substr(4)))};
  if (name.rfind("Byte:", 0) == 0)
    return std::string(1, static_cast<char>(std::stoi(name.substr(5))));
  if (auto it = scan_names().find(name); it != scan_names().end())
    return std::string{'\0', static_cast<char>(it->second)};
  // The scan code stays that of the key without Shift. Names outside scan_names, such as
  // Shift+Tab, fall through to the throw.
  if (name.rfind("Shift+", 0) == 0) {
    const std::string rest = name.substr(6);
    if (auto it = scan_names().find(rest); it != scan_names().end())
      return std::string{static_cast<char>(0xE0), static_cast<char>(it->second)};
  }
  // Exactly one letter may follow, in either case: Ctrl+c gives 'C' - 'A' + 1 = 3. Names like
  // Ctrl+Up were already found in scan_names above.
  if (name.size() == 6 && name.rfind("Ctrl+", 0) == 0 &&
      std::isalpha(static_cast<unsigned char>(name[5])))
    return std::string(
        1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[5])) - 'A' + 1));
  throw std::invalid_argument("unknown key name <" + name + ">");
}

}  // namespace

std::string keys(std::string_view script) {
  std::string out;
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c == '<') {
      // Since < opens a name wherever it stands, the character itself has to be written <Byte:60>.
      const std::size_t end = script.find('>', i + 1);
      if (end == std::string_view::npos) throw std::invalid_argument("unclosed < in key script");
      out += named(std::string(script.substr(i + 1, end - i - 1)));
      // Continue from the closing >, which the loop's ++i then steps over.
      i = end;
    } else if (!std::isspace(static_cast<unsigned char>(c))) {
      out += c;
    }
  }
  return out;
}

}  // namespace vxtest
