#include "platform/result_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "support/files.h"
#include "support/test_home.h"

namespace fs = std::filesystem;

namespace rw {
namespace {

class ResultLinesTest : public test::HomeTest {
 protected:
  // `count` lines of different lengths, each naming its number.
  static std::vector<std::string> numberedLines(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(std::to_string(i) + std::string(i % 97, '#'));
    return lines;
  }
  static std::string crLfJoined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\r\n";
    return all;
  }
  std::vector<std::string> namesInHome() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home.path())) names.push_back(entry.path().filename());
    return names;
  }
};

// Lines streamed into a file as a run makes them, and lines written at once, give the same
// file, short or long (many times the stream's buffer).
TEST_F(ResultLinesTest, ShortAndLongFilesHoldEveryLineInOrder) {
  for (const int count : {0, 3, 60'000}) {
    const std::vector<std::string> lines = numberedLines(count);
    const fs::path streamed = home.path() / "streamed.htm";
    ResultLinesFile file(streamed.string());
    for (const std::string& line : lines) file.add(line);
    ASSERT_TRUE(file.finish()) << count;
    EXPECT_EQ(test::readFile(streamed), crLfJoined(lines)) << count;

    const fs::path whole = home.path() / "whole.htm";
    ASSERT_TRUE(writeResultLines(whole.string(), lines));
    EXPECT_EQ(test::readFile(whole), crLfJoined(lines)) << count;
  }
}

TEST_F(ResultLinesTest, AFailedWriteKeepsTheOldFileAndNamesIt) {
  const fs::path target = home.path() / "page.htm";
  test::writeFile(target, "old page");
  const std::vector<std::string> before = namesInHome();
  const std::vector<std::string> lines = numberedLines(60'000);  // about 3 MB
  Status status = Status::ok();
  {
    test::FileSizeLimit limit(1 << 20);
    ASSERT_TRUE(limit.active());
    ResultLinesFile file(target.string());
    for (const std::string& line : lines) file.add(line);
    status = file.finish();
  }
  ASSERT_FALSE(status) << "the limit must make a write fail";
  EXPECT_NE(status.message().find(target.string()), std::string::npos) << status.message();
  EXPECT_EQ(test::readFile(target), "old page");
  EXPECT_EQ(namesInHome(), before) << "no temporary file left";

  // A file given up before it is finished (the run failed) leaves the old one as well.
  {
    ResultLinesFile file(target.string());
    for (const std::string& line : lines) file.add(line);
  }
  EXPECT_EQ(test::readFile(target), "old page");
  EXPECT_EQ(namesInHome(), before) << "no temporary file left";
}

}  // namespace
}  // namespace rw
