#include "cli/engine_command.h"

namespace rw {

std::unique_ptr<CommandExtras> makeMosaicExtras();
std::unique_ptr<CommandExtras> makeAsciiExtras();
std::unique_ptr<CommandExtras> makeTextArtExtras();
std::unique_ptr<CommandExtras> makeDrawExtras();
std::unique_ptr<CommandExtras> makeMovieExtras();

namespace {

// The commands with options of their own; every other engine takes only the common ones.
constexpr struct {
  Engine id;
  std::unique_ptr<CommandExtras> (*make)();
} kCommandExtras[] = {
    {Engine::TextMosaic, &makeMosaicExtras},
    {Engine::Ascii, &makeAsciiExtras},
    {Engine::TextArt, &makeTextArtExtras},
    {Engine::Draw, &makeDrawExtras},
    {Engine::Movie, &makeMovieExtras},
};

}  // namespace

std::unique_ptr<CommandExtras> commandExtrasFor(Engine id) {
  for (const auto& extras : kCommandExtras) {
    if (extras.id == id) return extras.make();
  }
  return std::make_unique<CommandExtras>();
}

}  // namespace rw
