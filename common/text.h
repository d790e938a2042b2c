// Text helpers every layer above the OS seam uses: printf into a string of any
// length, reading a decimal number the way the C library's atoi does, a
// field without the blanks around it, and a text taken apart into its lines.
#pragma once

#include <cstdarg>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// printf into a std::string, of any length.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));

// Reads a decimal integer as the C library's atoi/atol do: leading blanks, an
// optional sign, digits; anything else ends it; no digits give 0. Saturates
// instead of overflowing.
long read_decimal(std::string_view text);

// A whole number of 1 or more in at most nine digits and nothing else (a
// count an option takes: --jobs 4), or none.
std::optional<long> positive_number(std::string_view text);

// The text without the blanks and tabs at its ends. (Inline: the readers of
// the text files call it for every line and field.)
inline std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The lines of a text without their line ends (LF, or CR LF: one CR before
// the LF, or at the text's end, is taken off). A text ending in a line break
// has no empty last line. (A file too large to hold whole is read line by
// line with LineReader, file.h, by the same rule.)
std::vector<std::string_view> text_lines(std::string_view text);

}  // namespace vx
