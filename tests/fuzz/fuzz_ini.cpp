// libFuzzer target: the INI reader and what is built on it: project files, the settings
// file with its recent lists, and language files.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/language_file.h"
#include "app/project_file.h"
#include "app/settings_file.h"
#include "app/workspace.h"
#include "fuzz_file.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rw::IniFile ini;
  ini.loadFromString(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)ini.readString("Files", "PictureFile1", "");

  const std::string path = rw::fuzz::inputFile(data, size, "input.ini");
  rw::Workspace ws;
  (void)rw::ReadProject(ws, path);
  // Whatever the file said, every control stays inside its range.
  for (const char* name : {"SizeBar", "MatchBox", "FontSizeBar", "DivBar"}) {
    const int v = ws.panel.value(name);
    if (v < ws.panel.minimum(name) || v > ws.panel.maximum(name)) __builtin_trap();
  }
  rw::SettingsStore settings;
  (void)settings.ReadSettings(path);
  (void)rw::LoadLanguageFile(path);
  return 0;
}
