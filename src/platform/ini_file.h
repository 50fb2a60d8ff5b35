// INI text files (settings, projects, language files): sections in square brackets and
// key=value lines, section and key names compared without regard to case. Reading never
// fails on odd content; writing replaces the old file only once the new one is complete.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace rw {

class IniFile {
 public:
  // Files larger than this are refused rather than read into memory.
  static constexpr std::int64_t kMaxFileBytes = 8 * 1024 * 1024;

  IniFile();
  ~IniFile();
  IniFile(IniFile&&) noexcept;
  IniFile& operator=(IniFile&&) noexcept;
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  // Replaces the content with the file at `path`. A missing file reads as empty and is not an
  // error; an unreadable or oversized one leaves the content empty and says why. Text that
  // is not UTF-8 is taken as Windows-1252, as older files were written in that code page.
  Status load(const std::string& path);
  void loadFromString(std::string_view bytes);

  // The value as stored (surrounding blanks removed), or nothing when the key is absent.
  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  std::string readString(std::string_view section, std::string_view key,
                         std::string_view fallback) const;
  // A whole decimal number with an optional sign; anything else gives `fallback`.
  int readInteger(std::string_view section, std::string_view key, int fallback) const;
  // "1" is true, "0" is false, anything else (or nothing) gives `fallback`.
  bool readBool(std::string_view section, std::string_view key, bool fallback) const;

  bool hasSection(std::string_view section) const;
  bool hasKey(std::string_view section, std::string_view key) const;
  std::vector<std::string> sectionNames() const;
  std::vector<std::string> keyNames(std::string_view section) const;

  // Adds the section or key when missing; an existing key keeps its place and spelling.
  void writeString(std::string_view section, std::string_view key, std::string_view value);
  void writeInteger(std::string_view section, std::string_view key, std::int64_t value);
  void writeBool(std::string_view section, std::string_view key, bool value);
  void deleteKey(std::string_view section, std::string_view key);

  // UTF-8 without a byte-order mark.
  std::string toString() const;
  Status save(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rw
