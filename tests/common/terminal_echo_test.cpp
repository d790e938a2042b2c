// Keys typed at a prompt in a terminal: getche echoes the characters, never a
// control character (an Esc echoed would start an escape sequence and eat the
// next character of the screen).
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/terminal.h"

namespace {

TEST(TerminalEcho, GetcheEchoesCharactersButNoControlCharacters) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  {
    auto backend = std::make_unique<vx::TerminalBackend>(slave);
    ASSERT_TRUE(backend->ok());
    vx::Console console(std::move(backend));
    std::string shown;
    console.capture_output(&shown);
    // Esc alone (after its short wait), a, Tab, Ctrl+D, Return, b, Delete.
    const std::string typed = "\x1b";
    ASSERT_EQ(write(master, typed.data(), typed.size()), 1);
    EXPECT_EQ(console.getche(), 27);
    const std::string more = "a\t\x04\rb\x7f";
    ASSERT_EQ(write(master, more.data(), more.size()), static_cast<ssize_t>(more.size()));
    EXPECT_EQ(console.getche(), 'a');
    EXPECT_EQ(console.getche(), '\t');
    EXPECT_EQ(console.getche(), 4);
    EXPECT_EQ(console.getche(), 13);
    EXPECT_EQ(console.getche(), 'b');
    EXPECT_EQ(console.getche(), 8);  // the Backspace key
    EXPECT_EQ(shown, "ab");
  }
  close(master);
  close(slave);
}

}  // namespace
