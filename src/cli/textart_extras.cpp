/*
 * Adds the two font options to the text art command through hooks that share ws.TextArtFonts.
 * beforeOptions fills the lists and stores the family names there; beforeRun looks the requested
 * names up in the same list and stores their positions in the panel. beforeRun therefore needs
 * beforeOptions to have run on the same workspace.
 */
#include <algorithm>
#include <optional>

#include "cli/engine_command.h"
#include "engines/text_art.h"
#include "platform/utf.h"

namespace rw {
namespace {

// Letters outside A to Z are not folded, so É and é differ. Equal sizes are required first, since
// std::equal is given no end for b.
bool sameNameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// Takes the first family that matches and leaves the panel untouched when none does.
Status selectFamily(Panel& panel, const char* list, const std::vector<std::string>& families,
                    const std::string& name) {
  for (std::size_t i = 0; i < families.size(); ++i) {
    if (sameNameNoCase(families[i], name)) {
      panel.setValue(list, static_cast<int>(i));
      return Status::ok();
    }
  }
  return Status::error("No installed font family is called '" + name + "'.");
}

class TextArtExtras : public CommandExtras {
 public:
  const char* usage() const override {
    return "  (the text is --set ASCIIText=..., the fixed character --set CharEdit=x, own\n"
           "  characters with --set OwnChrRadio=1)\n"
           "  --macro-font NAME  font family of the large writing (default: a random one)\n"
           "  --micro-font NAME  font family of the small characters (default: a random one)\n";
  }

  Result<bool> takeOption(const std::vector<std::string>& rest, std::size_t& i) override {
    std::optional<std::string>* into = rest[i] == "--macro-font"   ? &macroFont_
                                       : rest[i] == "--micro-font" ? &microFont_
                                                                   : nullptr;
    // A font option without a value counts as not taken: the result is false, not an error, and i
    // stays where it is.
    if (into == nullptr || i + 1 >= rest.size()) return false;
    *into = rest[++i];
    return true;
  }

  Status beforeOptions(Workspace& ws, const CommonOptions& options) override {
    // The font lists are filled (with their random start) before any --set picks an item.
    if (options.seed) ws.random.seed(*options.seed);
    // Draws from ws.random, so it must follow the seeding for a --seed to repeat the same fonts.
    ws.TextArtFonts = FillTextArtFontLists(ws.panel, ws.random);
    return Status::ok();
  }

  Status beforeRun(Workspace& ws, const CommonOptions& /*options*/, EngineOutputs& /*outputs*/,
                   OutputFiles& /*out*/, TextRenderer& /*text*/) override {
    if (macroFont_) {
      if (Status s = selectFamily(ws.panel, "MacroBox", ws.TextArtFonts, *macroFont_); !s) return s;
    }
    if (microFont_) {
      if (Status s = selectFamily(ws.panel, "MicroBox", ws.TextArtFonts, *microFont_); !s) return s;
    }
    return Status::ok();
  }

 private:
  std::optional<std::string> macroFont_, microFont_;
};

}  // namespace

std::unique_ptr<CommandExtras> makeTextArtExtras() { return std::make_unique<TextArtExtras>(); }

}  // namespace rw
