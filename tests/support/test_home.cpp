/*
 * Gives a test its own temporary home folder, published through an environment variable for the
 * object's lifetime, and builds paths from folders fixed at compile time.
 */
#include "support/test_home.h"

#include <unistd.h>

#include <cstdlib>

namespace rw::test {

TestHome::TestHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "rw-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` then holds the real folder name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  setenv("RUNEWEAVE_HOME", root_.c_str(), 1);
}

TestHome::~TestHome() {
  unsetenv("RUNEWEAVE_HOME");
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(root_, ec);
}

std::string testDataFile(const std::string& name) { return std::string(RW_TESTDATA_DIR) + "/" + name; }

std::filesystem::path testImage(const std::string& name) {
  return std::filesystem::path(RW_TESTDATA_DIR) / "images" / name;
}

std::string shippedDataFile(const std::string& name) {
  return std::string(RW_SOURCE_DATA_DIR) + "/" + name;
}

}  // namespace rw::test
