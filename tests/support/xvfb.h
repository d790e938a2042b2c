// A virtual X server for a test that shows something in a window or a
// terminal under X.
#pragma once

#include <sys/types.h>

#include <string>

namespace vxtest {

// Starts Xvfb with one screen of `screen` (e.g. "1280x1024x24") in a process
// group of its own that dies with the test. The server chooses a display
// number no other server holds and says it once it takes clients, so tests run
// side by side never share a display. Returns the server's process id (-1 when
// it did not start) and sets `display` (":NN").
pid_t start_xvfb(const std::string& screen, std::string& display);

}  // namespace vxtest
