#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/test_home.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

TEST(IniFileTest, SectionsAndKeysIgnoreLetterCase) {
  IniFile ini;
  ini.loadFromString("[Settings]\r\nLanguage=Deutsch\r\nSkin = 9 \r\n[FILES]\nSourceFile1=/a/b.jpg\n");
  EXPECT_EQ(ini.readString("settings", "LANGUAGE", "English"), "Deutsch");
  EXPECT_EQ(ini.readInteger("SETTINGS", "skin", 3), 9);  // blanks around the value are dropped
  EXPECT_EQ(ini.readString("files", "sourcefile1", ""), "/a/b.jpg");
  EXPECT_TRUE(ini.hasSection("Files"));
  EXPECT_FALSE(ini.hasKey("Files", "SourceFile2"));
}

TEST(IniFileTest, MissingOrMalformedValuesGiveTheFallback) {
  IniFile ini;
  ini.loadFromString("[S]\nA=12x\nB=\nC=-7\nD=+4\nE=1\nF=yes\nG=0\n");
  struct Case {
    const char* key;
    int integer;
    bool boolean;
  };
  const Case cases[] = {{"A", 5, true}, {"B", 5, true}, {"C", -7, true},
                        {"D", 4, true}, {"E", 1, true}, {"F", 5, true},
                        {"G", 0, false}, {"Missing", 5, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(ini.readInteger("S", c.key, 5), c.integer) << c.key;
    EXPECT_EQ(ini.readBool("S", c.key, true), c.boolean) << c.key;
  }
  EXPECT_EQ(ini.readInteger("S", "Huge", 5), 5);
  ini.loadFromString("[S]\nHuge=99999999999999999999\n");
  EXPECT_EQ(ini.readInteger("S", "Huge", 5), 5);
}

TEST(IniFileTest, ByteOrderMarkIsSkippedAndOldCodePageIsConverted) {
  IniFile ini;
  ini.loadFromString("\xEF\xBB\xBF[interface]\n1=Schrift\xC3\xA4rt\n");
  EXPECT_EQ(ini.readString("interface", "1", ""), "Schrift\xC3\xA4rt");
  // The same word in Windows-1252 (0xE4 = a umlaut, 0x80 = euro sign).
  ini.loadFromString("[interface]\n1=Schrift\xE4rt \x80\n");
  EXPECT_EQ(ini.readString("interface", "1", ""), "Schrift\xC3\xA4rt \xE2\x82\xAC");
}

TEST(IniFileTest, HostileTextCannotInjectKeysOrSections) {
  IniFile ini;
  ini.writeString("S", "Name", "evil\r\n[Other]\r\nKey=1");
  ini.writeString("S]x", "a=b", "v");
  IniFile back;
  back.loadFromString(ini.toString());
  EXPECT_FALSE(back.hasSection("Other"));
  EXPECT_EQ(back.sectionNames().size(), 2u);
  EXPECT_EQ(back.keyNames("S").size(), 1u);
}

// Inputs no settings file should hold: every byte value, broken lines, and random mixes of
// the characters INI syntax is made of.
std::vector<std::string> garbageInputs() {
  using namespace std::string_literals;
  std::vector<std::string> inputs;
  std::string everyByte;
  for (int i = 0; i < 4096; ++i) everyByte.push_back(static_cast<char>((i * 131 + 7) % 256));
  inputs.push_back(everyByte);
  inputs.push_back("[unterminated\n=novalue\n[]\nk\n");
  inputs.push_back("k=1\n[a]]\n[ b ]\nk = 2\r\n;k=3\n#k=4\n==\n[a]\nK=5\n\0[c]\nx=6\n"s);
  std::mt19937 rng(20240611);
  const std::string syntax = "[]=;# \t\r\n\nabcK1";
  for (int n = 0; n < 60; ++n) {
    std::string text;
    for (int i = 0; i < 400; ++i) {
      // Every fourth input also carries bytes that are not UTF-8 (read as Windows-1252).
      text.push_back(n % 4 == 3 && rng() % 8 == 0 ? static_cast<char>(rng() % 256)
                                                  : syntax[rng() % syntax.size()]);
    }
    inputs.push_back(text);
  }
  return inputs;
}

bool isAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether `text` holds `key`, blanks, "=" somewhere.
bool holdsAssignment(const std::string& text, const std::string& key) {
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    const std::size_t after = text.find_first_not_of(" \t", at + key.size());
    if (after != std::string::npos && text[after] == '=') return true;
  }
  return false;
}

// Every value by section and key.
using Entries = std::map<std::pair<std::string, std::string>, std::optional<std::string>>;

Entries entriesOf(const IniFile& ini) {
  Entries entries;
  for (const std::string& section : ini.sectionNames()) {
    for (const std::string& key : ini.keyNames(section)) entries[{section, key}] = ini.value(section, key);
  }
  return entries;
}

// A section name that runs over several lines (the reader takes "[" up to the next "]", line
// breaks included) is written back on one header line and reads differently: such sections are
// left out of the round trip.
Entries oneLineSections(Entries entries) {
  std::erase_if(entries, [](const auto& e) { return e.first.first.find_first_of("\r\n") != std::string::npos; });
  return entries;
}

TEST(IniFileTest, GarbageReadsAsKeysItReallyHoldsAndSurvivesAWriteAndRead) {
  const std::vector<std::string> inputs = garbageInputs();
  std::size_t roundTrips = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE("input " + std::to_string(i));
    const std::string& garbage = inputs[i];
    IniFile ini;
    ini.loadFromString(garbage);
    const Entries entries = entriesOf(ini);
    for (const auto& [where, value] : entries) {
      const auto& [section, key] = where;
      ASSERT_TRUE(value.has_value()) << "[" << section << "] " << key;
      // Decoded text is no longer a substring of the bytes, so only plain ASCII is traced back.
      if (!isAscii(garbage)) continue;
      EXPECT_TRUE(holdsAssignment(garbage, key)) << key;
      EXPECT_NE(garbage.find(*value), std::string::npos) << *value;
    }
    IniFile again;
    again.loadFromString(ini.toString());
    const Entries kept = oneLineSections(entries);
    EXPECT_EQ(oneLineSections(entriesOf(again)), kept) << ini.toString();
    roundTrips += kept.size();
  }
  EXPECT_GT(roundTrips, 100u) << "too few keys for the round trip to mean anything";
}

class IniFileOnDisk : public test::HomeTest {};

TEST_F(IniFileOnDisk, SaveWritesNoByteOrderMarkAndKeepsOrderAndSpelling) {
  const fs::path file = home.path() / "settings.ini";
  test::writeFile(file, "[Settings]\nCodec=1\nStarts=4\n[Files]\nTextFile1=/x.txt\n");
  IniFile ini;
  ASSERT_TRUE(ini.load(file.string()));
  ini.writeInteger("SETTINGS", "starts", 5);
  ini.writeString("Settings", "Language", "English");
  ini.deleteKey("files", "textfile1");
  ASSERT_TRUE(ini.save(file.string()));

  const std::string text = test::readFile(file);
  EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(text.find("Starts=5"), std::string::npos) << text;
  EXPECT_LT(text.find("Codec=1"), text.find("Starts=5"));
  EXPECT_LT(text.find("Starts=5"), text.find("Language=English"));
  EXPECT_EQ(text.find("TextFile1"), std::string::npos);
  // Only the file itself is left: the temporary file was renamed over it.
  int files = 0;
  for (const auto& e : fs::directory_iterator(home.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(IniFileOnDisk, MissingFileIsEmptyOversizedFileIsRefused) {
  IniFile ini;
  EXPECT_TRUE(ini.load((home.path() / "none.ini").string()));
  EXPECT_TRUE(ini.sectionNames().empty());

  const fs::path big = home.path() / "big.ini";
  {
    std::ofstream out(big, std::ios::binary);
    out << "[S]\nK=1\n";
    out.seekp(IniFile::kMaxFileBytes + 10);
    out << 'x';
  }
  Status s = ini.load(big.string());
  EXPECT_FALSE(s);
  EXPECT_FALSE(ini.hasKey("S", "K"));
}

TEST_F(IniFileOnDisk, FailedSaveLeavesNoStrayFileAndHarmsNothing) {
  // A folder stands where the file should go: the final rename must fail.
  const fs::path target = home.path() / "a.ini";
  fs::create_directory(target);
  test::writeFile(target / "keep.txt", "precious");
  IniFile ini;
  ini.writeString("S", "K", "new");
  EXPECT_FALSE(ini.save(target.string()));
  EXPECT_EQ(test::readFile(target / "keep.txt"), "precious");
  int entries = 0;
  for (const auto& e : fs::directory_iterator(home.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace rw
