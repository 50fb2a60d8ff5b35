/*
 * Checks the small conversion helpers: colour codes, file names, media times, digit flags and text
 * positions. Each test runs a table of inputs through one function or through a pair that must
 * undo each other. The tables concentrate on edges, such as malformed codes, dots in folder names,
 * the largest time value and overlapping matches.
 */
#include "app/utilities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace rw {
namespace {

// The code is 1000000000 + red x 1000000 + green x 1000 + blue. The leading 1 keeps the zeros of a
// small red level, so the number always has ten digits and can be split by position: 0x010203
// gives 1 003 002 001.
struct ColorCode {
  WinColor color;  // 0x00BBGGRR
  std::int64_t code;
};

constexpr ColorCode kColorCodes[] = {
    {0x0000FF, 1255000000},  // pure red: red sits in the low byte
    {0x00FF00, 1000255000},  // pure green
    {0xFF0000, 1000000255},  // pure blue
    {0xFFFFFF, 1255255255},  // white
    {0x000000, 1000000000},  // black
    {0x91ABB5, 1181171145},  // red 181, green 171, blue 145
    {0x010203, 1003002001},  // single digits are zero-padded to three
};

TEST(ColorCodeTest, EncodesAndDecodesTheTable) {
  for (const auto& [color, code] : kColorCodes) {
    SCOPED_TRACE(code);
    EXPECT_EQ(ColorToCode(color), code);
    EXPECT_EQ(CodeToColor(std::to_string(code)), color);
  }
}

TEST(ColorCodeTest, RoundTripsEveryLevelOfEachChannel) {
  for (unsigned level = 0; level < 256; ++level) {
    // The last colour gives each channel a different level, so a swap of channels shows up. Level
    // 100 makes blue 100, green 155 and red 50.
    for (const WinColor color : {level, level << 8, level << 16, level * 0x010101u,
                                 (level << 16) | ((255 - level) << 8) | (level / 2)}) {
      ASSERT_EQ(CodeToColor(std::to_string(ColorToCode(color))), color) << std::hex << color;
    }
  }
}

TEST(ColorCodeTest, IgnoresTheFlagByteOfASystemColour) {
  // The byte above blue is not part of the colour and must not leak into the code.
  EXPECT_EQ(ColorToCode(0xFF0000FFu), 1255000000);
}

TEST(ColorCodeTest, MalformedTextDecodesToSomeColourWithoutCrashing) {
  // The last entry needs its length of 10, since a plain C string would end at the NUL. Its
  // literal is split because the octal escape would otherwise take in the two fives.
  const std::string cases[] = {"",           "1",           "1255",       "abc",
                               "12x4567890", "-1255000000", "1999999999", "99999999999999999999",
                               " 1255000000", std::string("1\0" "55000000", 10)};
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    // Any colour will do for broken text, but the byte above blue must stay zero.
    EXPECT_LE(CodeToColor(text), 0xFFFFFFu);
  }
  EXPECT_EQ(CodeToColor(""), 0u);
  EXPECT_EQ(CodeToColor("1255"), 0x0000FFu);      // a short code keeps what it has
  EXPECT_EQ(CodeToColor("1999999999"), 0xFFFFFFu);  // levels above 255 saturate
}

// A dot counts only after the last slash, so my.folder and the dots of ./ and ../ stay whole. With
// several dots in the name only the last part goes.
TEST(NameWithoutExtensionTest, CutsAtTheLastDotOfTheName) {
  struct Case {
    const char* path;
    const char* expected;
  };
  constexpr Case cases[] = {
      {"Default.mpr", "Default"},
      {"archive.tar.gz", "archive.tar"},
      {"noextension", "noextension"},
      {"name.", "name"},
      {"/home/user/Pictures/photo.jpg", "/home/user/Pictures/photo"},
      {"/home/user/my.folder/photo.jpg", "/home/user/my.folder/photo"},
      {"/home/user/my.folder/photo", "/home/user/my.folder/photo"},
      {"./relative", "./relative"},
      {"../up.one/file", "../up.one/file"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NameWithoutExtension(c.path), c.expected) << c.path;
  }
}

TEST(FormatMediaTimeTest, WritesHoursMinutesSecondsAndHundredths) {
  struct Case {
    std::int64_t position;  // 100-nanosecond units
    const char* expected;
  };
  // The 64-bit type matters: one hour is already 36,000,000,000 units, more than 32 bits hold. The
  // largest value in the table is 922337203685.47 seconds, which is 256204778 hours and a rest of
  // 2885.47 seconds, or 48:05,47. Hundredths are cut off, not rounded.
  constexpr std::int64_t kSecond = 10'000'000;
  constexpr Case cases[] = {
      {0, "00:00:00,00"},
      {99'999, "00:00:00,00"},  // just under one hundredth: truncated
      {100'000, "00:00:00,01"},
      {755'000'000, "00:01:15,50"},  // 75.5 s
      {3599 * kSecond + 99 * 100'000, "00:59:59,99"},
      {3600 * kSecond, "01:00:00,00"},
      {99 * 3600 * kSecond + 59 * 60 * kSecond, "99:59:00,00"},
      {100 * 3600 * kSecond, "100:00:00,00"},  // hours keep every digit beyond 99
      {std::numeric_limits<std::int64_t>::max(), "256204778:48:05,47"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatMediaTime(c.position), c.expected) << c.position;
  }
}

TEST(DigitTest, OnlyTheDigitOneReadsAsTrue) {
  EXPECT_EQ(BoolToDigit(true), "1");
  EXPECT_EQ(BoolToDigit(false), "0");
  EXPECT_TRUE(DigitToBool("1"));
  // The match is exact: no spaces, leading zeros or words are accepted, so a damaged flag reads as
  // off.
  for (const char* text : {"0", "", "2", "true", "TRUE", "01", " 1", "1 ", "-1", "yes"}) {
    EXPECT_FALSE(DigitToBool(text)) << '"' << text << '"';
  }
  EXPECT_TRUE(DigitToBool(BoolToDigit(true)));
  EXPECT_FALSE(DigitToBool(BoolToDigit(false)));

  EXPECT_TRUE(ByteIsOne(1));
  // 257 has 1 as its low byte, so it would pass if the value were cut to a byte before the
  // comparison.
  for (const std::int64_t v : {0, 2, -1, 255, 257}) EXPECT_FALSE(ByteIsOne(v)) << v;
}

// Positions count from one, which leaves 0 free to mean not found. An empty needle also gives 0,
// unlike std::string::rfind, which would return the end of the text.
TEST(LastPosTest, GivesTheOneBasedPositionOfTheLastOccurrence) {
  struct Case {
    const char* needle;
    const char* haystack;
    std::size_t expected;
  };
  constexpr Case cases[] = {
      {"/", "/a/b/c", 5},
      {"/", "/", 1},
      {"ab", "abab", 3},
      {"aa", "aaa", 2},  // overlapping matches: the last start wins
      {"x", "abc", 0},
      {"abcd", "abc", 0},
      {"", "abc", 0},
      {"a", "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LastPos(c.needle, c.haystack), c.expected) << c.needle << " in " << c.haystack;
  }
}

}  // namespace
}  // namespace rw
