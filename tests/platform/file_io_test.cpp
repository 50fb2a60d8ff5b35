/*
 * These tests cover replacing a file as a whole, reading files back, and joining and splitting
 * lines of text. The writing tests work in an empty folder under the test home and check the
 * target together with the folder's listing, where a leftover temporary file would show up as an
 * extra name. The reading tests share that folder and create their input with writeFileAtomically,
 * so a fault in writing can fail them too. The line tests work on strings alone.
 */
#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/files.h"
#include "support/file_size_limit.h"
#include "support/test_home.h"

namespace fs = std::filesystem;

namespace rw {
namespace {

// Returns a set because directory iteration has no fixed order. Subfolders are listed by name but
// not entered.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class WriteFileAtomicallyTest : public test::HomeTest {
 protected:
  void SetUp() override {
    dir = home.path() / "out";
    fs::create_directories(dir);
  }
  fs::path dir;
};

TEST_F(WriteFileAtomicallyTest, WritesANewFileAndReplacesAnOldOne) {
  const fs::path file = dir / "result.txt";
  // The length of 28 is given because the string would otherwise end at its NUL; the CR, LF and
  // NUL bytes must all come back unchanged.
  const std::string first("first\r\nwith a NUL \0 inside\r\n", 28);
  ASSERT_TRUE(writeFileAtomically(file.string(), first));
  EXPECT_EQ(test::readFile(file), first);

  // Shorter than the old contents, so any tail of the first text left behind would show.
  ASSERT_TRUE(writeFileAtomically(file.string(), "short"));
  EXPECT_EQ(test::readFile(file), "short");

  // Empty data must give an empty file, neither an error nor a removal.
  ASSERT_TRUE(writeFileAtomically(file.string(), ""));
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 0u);

  EXPECT_EQ(namesIn(dir), std::set<std::string>{"result.txt"}) << "no temporary file left";
}

TEST_F(WriteFileAtomicallyTest, ANewFileIsAsReadableAsAnyOtherDocument) {
  // The umask belongs to the whole process, so it is put back before the first assertion, which
  // could leave the test early.
  const mode_t old = umask(022);
  const fs::path file = dir / "shared.txt";
  const Status status = writeFileAtomically(file.string(), "x");
  umask(old);
  ASSERT_TRUE(status);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // 0666 without the bits of 022 is 0644. A file made by mkstemp starts as 0600 and would stay
  // private to its owner if it were just renamed into place.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(WriteFileAtomicallyTest, IntoAMissingFolderFailsNamingTheFile) {
  const fs::path file = dir / "missing" / "result.txt";
  const Status status = writeFileAtomically(file.string(), "data");
  ASSERT_FALSE(status);
  EXPECT_NE(status.message().find(file.string()), std::string::npos) << status.message();
  // The missing parent folder is reported and not created.
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_TRUE(namesIn(dir).empty());
}

TEST_F(WriteFileAtomicallyTest, OverAFolderFailsAndLeavesItAsItWas) {
  const fs::path target = dir / "folder.txt";
  fs::create_directories(target);
  // A file inside makes it visible if the folder were emptied or replaced.
  std::ofstream(target / "inside.txt") << "keep";

  const Status status = writeFileAtomically(target.string(), "data");
  ASSERT_FALSE(status);
  EXPECT_NE(status.message().find(target.string()), std::string::npos) << status.message();
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(test::readFile(target / "inside.txt"), "keep");
  EXPECT_EQ(namesIn(dir), std::set<std::string>{"folder.txt"}) << "no temporary file left";
}

using test::FileSizeLimit;

TEST_F(WriteFileAtomicallyTest, AWriteThatFailsHalfwayKeepsTheOldFile) {
  const fs::path file = dir / "settings.ini";
  ASSERT_TRUE(writeFileAtomically(file.string(), "[old]\nkept=1\n"));

  Status status = Status::ok();
  {
    FileSizeLimit limit(4096);
    // 64 KiB is sixteen times the limit, so the data cannot fit and the old contents must survive
    // the attempt.
    status = writeFileAtomically(file.string(), std::string(64 * 1024, 'n'));
  }
  ASSERT_FALSE(status) << "the limit must make the write fail";
  EXPECT_NE(status.message().find(file.string()), std::string::npos) << status.message();
  EXPECT_EQ(test::readFile(file), "[old]\nkept=1\n");
  EXPECT_EQ(namesIn(dir), std::set<std::string>{"settings.ini"}) << "no temporary file left";
}

TEST_F(WriteFileAtomicallyTest, AcceptsTheLongestNameTheFolderAllows) {
  // A name of 255 bytes is legal; the temporary file beside it must not need a longer one.
  for (const std::size_t length : {200u, 247u, 250u, 255u}) {
    // The four characters of ".txt" count towards the length. At 250 bytes, a temporary name made
    // by adding even six characters would already pass 255.
    const std::string name = std::string(length - 4, 'n') + ".txt";
    const fs::path file = dir / name;
    const Status status = writeFileAtomically(file.string(), "long");
    ASSERT_TRUE(status) << length << ": " << status.message();
    EXPECT_EQ(test::readFile(file), "long");
    // Each round starts with an empty folder, so the final check finds any temporary file that a
    // round left.
    fs::remove(file);
  }
  EXPECT_TRUE(namesIn(dir).empty());
}

// Reading: a file's second stream and a mapped file.
class ReadFileTest : public WriteFileAtomicallyTest {};

TEST_F(ReadFileTest, ASecondStreamReadsTheSameFileFromItsOwnPosition) {
  const fs::path file = dir / "picture.jpg";
  ASSERT_TRUE(writeFileAtomically(file.string(), "0123456789"));
  Result<ReadableFile> opened = openRegularFile(file.string());
  ASSERT_TRUE(opened) << opened.message();
  char first[4] = {};
  ASSERT_EQ(std::fread(first, 1, 3, opened->file.get()), 3u);
  // Renamed, and another file put in its place: the second stream still reads the first.
  fs::rename(file, dir / "moved.jpg");
  ASSERT_TRUE(writeFileAtomically(file.string(), "abcdefghij"));
  // Opening by name would now reach "abcdefghij", and a duplicated descriptor would share the
  // offset that the first stream has already moved. Only a separate opening of the same file gives
  // the digits from the start.
  const FilePtr again = reopenForReading(opened->file.get());
  ASSERT_TRUE(again);
  // One zeroed byte more than is read, so the text is terminated for the string comparison.
  char second[11] = {};
  EXPECT_EQ(std::fread(second, 1, 10, again.get()), 10u);
  EXPECT_STREQ(second, "0123456789");
  EXPECT_EQ(std::fgetc(opened->file.get()), '3') << "the first stream's position is its own";

  char bytes[] = "in memory";
  // A stream from fmemopen has no file descriptor behind it, so there is no file to open again and
  // the result must be empty.
  const FilePtr memory(fmemopen(bytes, sizeof bytes, "rb"));
  EXPECT_FALSE(reopenForReading(memory.get()));
}

TEST_F(ReadFileTest, AWholeFileIsReadUpToItsLimitIntoTheBufferGiven) {
  const fs::path file = dir / "glyphs";
  // The literal has ten characters, so a length of 11 also takes its closing NUL: the file has one
  // NUL inside and one at its end.
  ASSERT_TRUE(writeFileAtomically(file.string(), std::string("kept\0bytes", 11)));
  std::string buffer;
  // The limit is inclusive: 11 bytes pass with a limit of 11 and are refused below with 10.
  ASSERT_TRUE(readWholeFile(file.string(), 11, buffer));
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), std::string("kept\0bytes", 11));
  const struct {
    const char* why;
    fs::path path;
    std::size_t largest;
  } refused[] = {
      {"larger than allowed", file, 10},
      {"missing", dir / "missing", 100},
      {"a folder", dir, 100},
      {"empty", dir / "empty", 100},
  };
  ASSERT_TRUE(writeFileAtomically((dir / "empty").string(), ""));
  for (const auto& r : refused) {
    // Filled before each attempt, so an empty buffer afterwards proves that the failed read
    // cleared it.
    buffer.assign(3, 'x');
    EXPECT_FALSE(readWholeFile(r.path.string(), r.largest, buffer)) << r.why;
    EXPECT_TRUE(buffer.empty()) << r.why << ": nothing of another file is left";
  }

  // A large file into the buffer a small one left, then the small one again.
  std::string large(3'000'001, '\0');
  // i * 7 alone repeats every 256 bytes. The second term shifts the pattern by one in each
  // 4096-byte block (byte 0 is 0, byte 4096 is 1), so a block read twice or out of place is
  // noticed.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4096);
  ASSERT_TRUE(writeFileAtomically((dir / "large").string(), large));
  ASSERT_TRUE(readWholeFile((dir / "large").string(), large.size(), buffer));
  // Checked first and fatally, because the memcmp below reads large.size() bytes from the buffer.
  ASSERT_EQ(buffer.size(), large.size());
  EXPECT_EQ(std::memcmp(buffer.data(), large.data(), large.size()), 0);
  ASSERT_TRUE(readWholeFile(file.string(), 11, buffer));
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), std::string("kept\0bytes", 11));
}

TEST(JoinCrLfTest, EndsEveryLineWithCrLfInUtf8) {
  const std::u32string lines[] = {U"Grüße", U"", U"€"};
  // The literal is split before the "e" because a hex escape would take that letter as another
  // digit. The empty line gives a bare CR LF, and the last line is ended like the others.
  EXPECT_EQ(joinCrLf(lines, 3), "Gr\xC3\xBC\xC3\x9F" "e\r\n\r\n\xE2\x82\xAC\r\n");
  EXPECT_EQ(joinCrLf(lines, 0), "");
}

}  // namespace
}  // namespace rw

namespace rw {
namespace {

TEST(TextLinesTest, SplitsAtEveryNewlineWithoutAnEmptyLastLine) {
  using Lines = std::vector<std::string_view>;
  // A newline ends a line and does not start another, so "one\n" is one line and "\n" is one empty
  // line. Only the newline is removed: the CR of "a\r\nb\n" stays with its line.
  const std::vector<std::pair<std::string_view, Lines>> cases = {
      {"", {}},          {"one", {"one"}},           {"one\n", {"one"}},
      {"\n", {""}},      {"a\n\nb", {"a", "", "b"}}, {"a\r\nb\n", {"a\r", "b"}},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(textLines(text), lines) << text;
}

}  // namespace
}  // namespace rw
