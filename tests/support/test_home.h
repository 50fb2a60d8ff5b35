// A fresh RUNEWEAVE_HOME per test, so no test touches the real home folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace rw::test {

class TestHome {
 public:
  TestHome();
  ~TestHome();
  const std::filesystem::path& path() const { return root_; }

 private:
  std::filesystem::path root_;
};

// A test fixture that owns a TestHome.
class HomeTest : public ::testing::Test {
 protected:
  TestHome home;
};

// Path of a file in tests/data.
std::string testDataFile(const std::string& name);
// Path of a picture in tests/data/images.
std::filesystem::path testImage(const std::string& name);
// Path of a file in the shipped data folder (data/).
std::string shippedDataFile(const std::string& name);

}  // namespace rw::test
