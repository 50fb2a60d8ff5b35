/*
 * Checks the conversions between UTF-8 and UTF-32 in both directions, with isValidUtf8 as a second
 * opinion on the same bytes. Good text must come back unchanged, while bad bytes and bad code
 * points turn into U+FFFD instead of failing. The tests share no state.
 */
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace rw {
namespace {

TEST(UtfTest, RoundTripsEveryEncodingLength) {
  const std::u32string text = U"A\u007F\u0080é\u07FF\u0800€\uFFFD\uFFFF\U00010000😀\U0010FFFF";
  const std::string utf8 = toUtf8(text);
  EXPECT_TRUE(isValidUtf8(utf8));
  EXPECT_EQ(toUtf32(utf8), text);
  // The terms follow the text's twelve code points in order. They sit on both sides of each length
  // boundary: U+007F takes 1 byte and U+0080 takes 2, U+07FF takes 2 and U+0800 takes 3.
  EXPECT_EQ(utf8.size(), 1u + 1 + 2 + 2 + 2 + 3 + 3 + 3 + 3 + 4 + 4 + 4);

  EXPECT_EQ(toUtf8(U'€'), "\xE2\x82\xAC");
  EXPECT_EQ(toUtf8(U'😀'), "\xF0\x9F\x98\x80");
  // The explicit length 3 keeps the embedded zero, which would otherwise end the literal after
  // "a".
  EXPECT_EQ(toUtf32(std::string("a\0b", 3)), std::u32string(U"a\0b", 3));
  EXPECT_EQ(toUtf32(""), U"");
}

TEST(UtfTest, MalformedBytesBecomeReplacementCharacters) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
  };
  const Case cases[] = {
      {"overlong slash", "\xC0\xAF", U"\uFFFD"},
      {"overlong three-byte", "\xE0\x80\xAF", U"\uFFFD"},
      {"overlong four-byte", "\xF0\x82\x82\xAC", U"\uFFFD"},
      {"high surrogate", "\xED\xA0\x80", U"\uFFFD"},
      {"low surrogate", "\xED\xBF\xBF", U"\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD"},
      {"truncated at end", "ab\xE2\x82", U"ab\uFFFD"},
      {"truncated before ASCII", "\xE2\x82" "A", U"\uFFFDA"},
      {"lone continuation", "a\x80" "b", U"a\uFFFDb"},
      {"invalid lead bytes", "\xF8\xFF\xFE", U"\uFFFD\uFFFD\uFFFD"},
      {"latin-1 e acute", "caf\xE9", U"caf\uFFFD"},
      {"good after bad", "\xC0\xAF€", U"\uFFFD€"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(isValidUtf8(c.bytes));
    EXPECT_EQ(toUtf32(c.bytes), c.expected);
  }
}

TEST(UtfTest, UnencodableCodePointsAreWrittenAsReplacement) {
  const std::u32string bad = {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000),
                              char32_t(0xFFFFFFFF)};
  const std::string utf8 = toUtf8(bad);
  EXPECT_TRUE(isValidUtf8(utf8));
  EXPECT_EQ(toUtf32(utf8), std::u32string(4, U'\uFFFD'));
}

TEST(UtfTest, HostileBytesNeverReadPastTheEnd) {
  // Every truncation of a valid multi-byte text must decode without reading beyond it.
  const std::string full = toUtf8(U"€😀é€😀");
  // A cut inside a character decodes to U+FFFD, which encodes as EF BF BD and so differs from the
  // cut. At n = 4 the euro sign survives and the lone F0 does not.
  for (std::size_t n = 0; n <= full.size(); ++n) {
    const std::string cut = full.substr(0, n);
    const std::u32string decoded = toUtf32(cut);
    EXPECT_LE(decoded.size(), cut.size());
    EXPECT_EQ(isValidUtf8(cut), toUtf8(decoded) == cut) << n;
  }
}

}  // namespace
}  // namespace rw
