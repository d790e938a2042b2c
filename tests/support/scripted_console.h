// A console of a test's own: keys from a script (the pipe convention of the
// headless backend), the text written kept in `out`, and the console that was
// installed before put back when the object goes.
#pragma once

#include <memory>
#include <string>

#include "platform/console.h"

namespace vxtest {

class ScriptedConsole {
 public:
  explicit ScriptedConsole(std::string script_bytes = "");
  ~ScriptedConsole();
  ScriptedConsole(const ScriptedConsole&) = delete;
  ScriptedConsole& operator=(const ScriptedConsole&) = delete;

  // Everything written to the console so far.
  std::string out;
  vx::Console& console();

 private:
  std::unique_ptr<vx::Console> saved_;
};

}  // namespace vxtest
