/*
 * Keeps INI text in a SimpleIni store owned through impl_. Loading, from a file or from bytes,
 * goes through loadFromString, which settles the encoding before the text is parsed. The typed
 * readers rest on value(), and the typed writers on writeString, which cleans names and text
 * before they reach the store. Changes stay in memory until save turns the whole store into text.
 */
#include "platform/ini_file.h"

// Debian's header keeps the template bodies behind SI_IMPLEMENTATION; instantiating them here
// avoids its ICU-built library.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <charconv>
#include <filesystem>
#include <system_error>

#include "platform/file_io.h"
#include "platform/utf.h"

namespace rw {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A value or name must stay on its line and must not open a section or a key of its own.
std::string oneLine(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  }
  return s;
}

// An equals sign in a name would move the split: key "a=b" with value "c" would read back as key
// "a" with value "b=c". It is stored as "a_b" and has to be looked up by that name.
std::string keyName(std::string_view text) {
  std::string s = oneLine(text);
  for (char& c : s) {
    if (c == '=') c = '_';
  }
  return s;
}

// The first closing bracket ends a section header, so "x[1]" is kept as "x_1_".
std::string sectionName(std::string_view text) {
  std::string s = oneLine(text);
  for (char& c : s) {
    if (c == ']' || c == '[') c = '_';
  }
  return s;
}

}  // namespace

struct IniFile::Impl {
  Impl() : ini(/*isUtf8=*/true, /*multiKey=*/false, /*multiLine=*/false) {
    ini.SetSpaces(false);  // key=value, as other INI readers expect
  }
  CSimpleIniA ini;
};

IniFile::IniFile() : impl_(std::make_unique<Impl>()) {}
IniFile::~IniFile() = default;
// A moved-from object has a null impl_ and must be assigned to before any further use.
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

void IniFile::loadFromString(std::string_view bytes) {
  impl_->ini.Reset();
  // Left in place, the mark would become three stray characters when the rest is taken as
  // Windows-1252. substr stops at the end of shorter input, so empty bytes pass through.
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.remove_prefix(kUtf8Bom.size());
  if (isValidUtf8(bytes)) {
    impl_->ini.LoadData(bytes.data(), bytes.size());
  } else {
    const std::string converted = toUtf8(fromWindows1252(bytes));
    impl_->ini.LoadData(converted.data(), converted.size());
  }
}

Status IniFile::load(const std::string& path) {
  // Cleared before the first return, so a failed load leaves no earlier settings behind.
  impl_->ini.Reset();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return Status::ok();
  Result<ReadableFile> in = openRegularFile(path);
  if (!in) return Status::error("Cannot open '" + path + "': " + in.message() + ".");
  if (in->size > static_cast<std::uint64_t>(kMaxFileBytes)) {
    return Status::error("'" + path + "' is too large for a settings file.");
  }
  std::string bytes(static_cast<std::size_t>(in->size), '\0');
  if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), in->file.get()) != bytes.size()) {
    return Status::error("Cannot read '" + path + "'.");
  }
  loadFromString(bytes);
  return Status::ok();
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
  const char* v =
      impl_->ini.GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr);
  // The null default sets an absent key apart from an empty one: "key=" gives an empty string,
  // which hasKey counts as present.
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
  std::optional<std::string> v = value(section, key);
  return v ? *v : std::string(fallback);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int fallback) const {
  std::optional<std::string> v = value(section, key);
  if (!v) return fallback;
  std::string_view s = *v;
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int out = 0;
  const auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole text must be used up: "+12" gives 12 once its plus sign, which from_chars does not
  // take, is gone; "12px" stops at the p and 99999999999 overflows int, so both give the fallback.
  if (err != std::errc() || end != s.data() + s.size() || s.empty()) return fallback;
  return out;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool fallback) const {
  std::optional<std::string> v = value(section, key);
  if (!v) return fallback;
  if (*v == "1") return true;
  if (*v == "0") return false;
  return fallback;
}

bool IniFile::hasSection(std::string_view section) const {
  return impl_->ini.GetSection(std::string(section).c_str()) != nullptr;
}

bool IniFile::hasKey(std::string_view section, std::string_view key) const {
  return value(section, key).has_value();
}

std::vector<std::string> IniFile::sectionNames() const {
  CSimpleIniA::TNamesDepend names;
  impl_->ini.GetAllSections(names);
  // Puts the names back in the order they were loaded. The entries point into the store, hence the
  // copies below.
  names.sort(CSimpleIniA::Entry::LoadOrder());
  std::vector<std::string> out;
  for (const auto& n : names) out.emplace_back(n.pItem);
  return out;
}

std::vector<std::string> IniFile::keyNames(std::string_view section) const {
  CSimpleIniA::TNamesDepend names;
  impl_->ini.GetAllKeys(std::string(section).c_str(), names);
  names.sort(CSimpleIniA::Entry::LoadOrder());
  std::vector<std::string> out;
  for (const auto& n : names) out.emplace_back(n.pItem);
  return out;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  impl_->ini.SetValue(sectionName(section).c_str(), keyName(key).c_str(), oneLine(value).c_str());
}

void IniFile::writeInteger(std::string_view section, std::string_view key, std::int64_t value) {
  writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

void IniFile::deleteKey(std::string_view section, std::string_view key) {
  // The last argument also removes the section once its last key is gone.
  impl_->ini.Delete(std::string(section).c_str(), std::string(key).c_str(), true);
}

std::string IniFile::toString() const {
  std::string out;
  impl_->ini.Save(out, /*addSignature=*/false);
  return out;
}

Status IniFile::save(const std::string& path) const {
  return writeFileAtomically(path, toString());
}

}  // namespace rw
