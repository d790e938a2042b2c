/*
 * Formats printf-style text and takes numbers and lines apart, keeping no state between calls. The
 * number readers differ in strictness: read_decimal uses the digits it finds, while
 * positive_number refuses the whole text at the first other character. text_lines returns views
 * into the caller's text, which must outlive them.
 */
#include "text.h"

#include <cctype>
#include <climits>
#include <cstdio>

namespace vx {

std::string vformat(const char* fmt, va_list args) {
  va_list copy;
  // The first vsnprintf uses up the list it is given, so it gets the copy and args stays fresh for
  // the second pass.
  va_copy(copy, args);
  char small[256];
  const int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return {};
  if (static_cast<std::size_t>(n) < sizeof small)
    return std::string(small, static_cast<std::size_t>(n));
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), fmt, args);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = vformat(fmt, args);
  va_end(args);
  return s;
}

long read_decimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    const int d = text[i] - '0';
    // Tested before multiplying, since signed overflow is undefined: value * 10 + d fits exactly
    // when value is at most (LONG_MAX - d) / 10.
    if (value > (LONG_MAX - d) / 10) {
      value = LONG_MAX;
      // Swallow the rest of the digits.
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
      break;
    }
    value = value * 10 + d;
  }
  return negative ? -value : value;
}

std::optional<long> positive_number(std::string_view text) {
  // Nine digits give at most 999999999, which fits even a 32-bit long, so the loop needs no
  // overflow test.
  if (text.empty() || text.size() > 9) return std::nullopt;
  long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1) return std::nullopt;
  return n;
}

std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = next;
  }
  return lines;
}

}  // namespace vx
