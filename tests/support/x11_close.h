// Asks an X window to close, as a window manager does when the operator clicks
// its close button (a WM_DELETE_WINDOW message).
#pragma once

#include <string>

namespace vxtest {

bool close_x_window(const std::string& display, unsigned long window);

}  // namespace vxtest
