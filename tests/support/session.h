// A built program run as a child that the test talks to while it runs: its
// keyboard input stays open, so keys can be given a few at a time, the test
// can wait until the program has taken them all and sits waiting for the
// next, and then do something to it (a signal, a kill) in the middle of its
// work. The keyboard is a pipe (the headless backend) or a pseudo-terminal
// (the terminal backend, whose settings can be read after the program ended).
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <utility>
#include <vector>

#include "support/process.h"

namespace vxtest {

struct SessionSpec {
  std::string program;  // name in build/bin, or a path
  std::vector<std::string> args;
  std::string cwd;
  std::vector<std::pair<std::string, std::string>> env;  // added or replaced
  bool faketime = false;
  std::string faketime_at = "1996-03-07 10:00:00";
  // On a pseudo-terminal: standard input, output and error are its slave side,
  // and it is the program's controlling terminal. Otherwise standard input is
  // a pipe, and VARNOX_DISPLAY is set to headless.
  bool terminal = false;
  // Terminal sessions: standard output is a pipe that nobody reads any more,
  // as when the output is piped into a program that has ended.
  bool output_to_closed_pipe = false;
  int limit_seconds = 60;  // every wait gives up after this; the child is then killed
};

class Session {
 public:
  explicit Session(const SessionSpec& spec);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool started() const { return pid_ > 0; }

  // Gives the program these bytes as keys (on a terminal: as typed).
  bool send(const std::string& bytes);

  // Waits until the program has read every key given and waits for the next
  // one: nothing is left unread on its input and it sits in a read (or a poll)
  // of it. False when it ended instead, or the limit passed.
  bool wait_for_key_read();

  // Sends a signal to the program itself (under faketime, to the program, not
  // to the faketime process that started it).
  void signal(int sig);

  // Terminal sessions: closes the terminal's master side, so that the program's
  // terminal is hung up (its input ends) as when a terminal window is closed.
  void hang_up();

  // Closes the keyboard input (not on a terminal: that would hang it up),
  // waits for the end within the limit and gives status and output.
  RunResult finish();

  // The terminal's settings, read on its slave side (terminal sessions only).
  termios terminal_settings() const;
  // Its settings as they were before the program started.
  const termios& initial_settings() const { return initial_; }

  // The process of the program itself, or 0 when it cannot be told.
  pid_t program_pid() const;

 private:
  void drain(int timeout_ms);
  bool ended();

  SessionSpec spec_;
  pid_t pid_ = -1;
  int in_ = -1;        // write end of the input pipe
  int master_ = -1;    // terminal: master side
  int slave_ = -1;     // terminal: slave side, kept open to read its settings
  int out_file_ = -1;  // pipe sessions: standard output and error go to files
  int err_file_ = -1;
  termios initial_{};
  std::string tty_out_;
  bool reaped_ = false;
  int status_ = -1;
  bool killed_ = false;
};

}  // namespace vxtest
