/*
 * Replaces the installed console with a headless one and restores the saved one on destruction, so
 * nested objects must end in reverse order.
 */
#include "support/scripted_console.h"

#include <utility>

#include "platform/headless.h"

namespace vxtest {

ScriptedConsole::ScriptedConsole(std::string script_bytes) : saved_(vx::release_console()) {
  auto scripted =
      std::make_unique<vx::Console>(std::make_unique<vx::HeadlessBackend>(std::move(script_bytes)));
  // The console is given the address of `out`, a member of this object.
  scripted->capture_output(&out);
  vx::install_console(std::move(scripted));
}

ScriptedConsole::~ScriptedConsole() {
  vx::install_console(std::move(saved_));
}

vx::Console& ScriptedConsole::console() {
  return vx::console();
}

}  // namespace vxtest
