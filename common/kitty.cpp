/*
 * Turns a palette raster into text a terminal can show: each pixel becomes three colour bytes, the
 * bytes become base64, and the base64 is cut into escape commands. Nothing is sent from here; the
 * caller gets one string and writes it out.
 */
#include "kitty.h"

#include <algorithm>

#include "text.h"

namespace vx {

std::string base64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes form 24 bits, taken out as four 6-bit indexes: "Man" becomes "TWFu". The casts
    // to unsigned char keep a byte above 127 from spreading its sign over the others.
    const auto v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]) << 16 |
                                              static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                              static_cast<unsigned char>(bytes[i + 2]));
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One byte left over gives two characters and "==", two give three and "=": "M" becomes "TQ==".
  const std::size_t left = bytes.size() - i;
  if (left > 0) {
    std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]) << 16);
    if (left == 2) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string encode_kitty(const Raster& r, int columns, int rows) {
  std::string rgb;
  rgb.resize(r.pixels.size() * 3);
  std::size_t at = 0;
  for (std::uint8_t p : r.pixels) {
    const std::uint32_t c = kPalette[p & 15];
    rgb[at++] = static_cast<char>(c >> 16);
    rgb[at++] = static_cast<char>((c >> 8) & 0xFF);
    rgb[at++] = static_cast<char>(c & 0xFF);
  }
  const std::string payload = base64(rgb);
  std::string out;
  out.reserve(payload.size() + payload.size() / kKittyChunk * 16 + 80);
  std::size_t pos = 0;
  bool first = true;
  // The body runs at least once, so even an empty payload yields a closing command with m=0. A
  // payload of 10000 characters goes out as 4096, 4096 and 1808, with m=1, m=1 and m=0.
  do {
    const std::size_t n = std::min(kKittyChunk, payload.size() - pos);
    const bool more = pos + n < payload.size();
    out += "\x1b_G";
    if (first)
      out += format("a=T,f=24,s=%d,v=%d,c=%d,r=%d,C=1,q=2,", r.width, r.height, columns, rows);
    out += more ? "m=1;" : "m=0;";
    out.append(payload, pos, n);
    out += "\x1b\\";
    pos += n;
    first = false;
  } while (pos < payload.size());
  return out;
}

}  // namespace vx
