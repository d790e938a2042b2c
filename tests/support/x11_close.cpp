/*
 * Opens its own connection to the display, sends the window a WM_PROTOCOLS client message carrying
 * WM_DELETE_WINDOW, and closes the connection again.
 */
#include "support/x11_close.h"

#include <X11/Xlib.h>

namespace vxtest {

bool close_x_window(const std::string& display, unsigned long window) {
  ::Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return false;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  // A nonzero result means the event was sent, not that the window closed.
  const bool sent = XSendEvent(d, window, False, NoEventMask, &ev) != 0;
  XFlush(d);
  XCloseDisplay(d);
  return sent;
}

}  // namespace vxtest
