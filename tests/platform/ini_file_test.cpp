#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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

TEST(IniFileTest, GarbageNeverCrashes) {
  IniFile ini;
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 131 + 7) % 256));
  ini.loadFromString(junk);
  ini.loadFromString("[unterminated\n=novalue\n[]\nk\n");
  (void)ini.sectionNames();
  SUCCEED();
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
