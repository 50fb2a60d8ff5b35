/*
 * Converts text between UTF-8 and UTF-32 and from Windows-1252 to UTF-32, keeping no state. One
 * decoder serves both toUtf32 and isValidUtf8, so they agree on what is malformed: the first puts
 * U+FFFD in its place, the second stops. The decoder moves its index forward on success and
 * failure alike, which is what ends their loops. One encoder serves both toUtf8 forms.
 */
#include "platform/utf.h"

namespace rw {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one sequence at `i`; returns the code point or -1 when malformed, and advances i.
long decodeOne(std::string_view s, std::size_t& i) {
  // `i` must be inside `s`. The cast matters where char is signed, as bytes from 0x80 up would be
  // negative.
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra;
  char32_t cp;
  char32_t minimum;
  // `minimum` is the smallest code point that needs this length. It exposes overlong forms: C0 80
  // decodes to 0, below 0x80.
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return -1;
  }
  std::size_t j = i + 1;
  for (int k = 0; k < extra; ++k, ++j) {
    if (j >= s.size()) {
      // A sequence cut off by the end of the text counts as one error.
      i = j;
      return -1;
    }
    const auto b = static_cast<unsigned char>(s[j]);
    if ((b & 0xC0) != 0x80) {
      i = j;  // resynchronise on the byte that broke the sequence
      return -1;
    }
    // Each further byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  i = j;
  // The index has already passed the sequence, so the surrogate ED A0 80 gives one error, not
  // three.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return static_cast<long>(cp);
}

void append(std::string& out, char32_t c) {
  // Keeps the output well-formed UTF-8 whatever the input holds.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // 0x20AC is split into 0x2, 0x02 and 0x2C and written as E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::u32string toUtf32(std::string_view utf8) {
  std::u32string out;
  // Enough in all cases, since each element uses up at least one byte.
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const long cp = decodeOne(utf8, i);
    out += cp < 0 ? kReplacement : static_cast<char32_t>(cp);
  }
  return out;
}

std::string toUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) append(out, c);
  return out;
}

std::string toUtf8(char32_t c) {
  std::string out;
  append(out, c);
  return out;
}

// A properly encoded U+FFFD passes, because errors are told by -1 and not by the replacement
// character.
bool isValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (decodeOne(bytes, i) < 0) return false;
  }
  return true;
}

namespace {
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

std::u32string fromWindows1252(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // Bytes outside 0x80 to 0x9F equal their code points: 0xE9 becomes U+00E9.
    out += (b >= 0x80 && b < 0xA0) ? kWindows1252High[b - 0x80] : static_cast<char32_t>(b);
  }
  return out;
}

}  // namespace rw
