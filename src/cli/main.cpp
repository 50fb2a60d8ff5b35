// runeweave: every engine and export of Runeweave Pro without a screen.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace rw {

int fail(const std::string& message) {
  std::fprintf(stderr, "runeweave: %s\n", message.c_str());
  return 1;
}

void warnIfPlacedListFull(const PlacedList& placed) {
  if (placed.droppedCount() > 0) {
    std::fprintf(stderr,
                 "runeweave: warning: the placed list is full; the last %zu characters are "
                 "not in it.\n",
                 placed.droppedCount());
  }
}

}  // namespace rw

namespace {

constexpr const char* kUsage =
    "Usage: runeweave COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  mosaic     text mosaic: the text laid over the picture in rows, or along a spiral\n"
    "             with --set CircBox=1\n"
    "  ascii      ASCII art: the picture rebuilt from characters (or block glyphs with\n"
    "             --set BlokBox=1), as a picture, plain text and coloured HTML\n"
    "  word       word art: whole words (one per line of a text of at least 65 lines)\n"
    "             written where the picture is dark\n"
    "  textart    text art: the text of --set ASCIIText=... written in a large font made\n"
    "             of small characters, as a picture, plain text and HTML\n"
    "\n"
    "Options of every command:\n"
    "  --picture FILE     source picture (PNG, JPEG, BMP, ICO, TIFF); default: the\n"
    "                     built-in sample\n"
    "  --text FILE        source text; default: the built-in sample\n"
    "  --set NAME=VALUE   set a panel control (repeatable): sliders and lists by number,\n"
    "                     check boxes 0/1, colours #RRGGBB, e.g. --set SizeBar=20\n"
    "  --seed N           make random choices repeatable\n"
    "  -o FILE            write the result picture (.png, .jpg, .bmp, .tif, .tiff) at 300 dpi\n"
    "  --placed FILE      write every placed character as CSV\n"
    "  --project FILE     apply a project file (.mpr) before any --set\n"
    "  --save-project FILE  write the panel, as the options leave it, as a project file\n"
    "  --pdf FILE         write the placed characters as vector text in PDF;\n"
    "                     --set DivBar=N (2..6) cuts it into N x N poster pieces\n"
    "                     NAME_1.pdf ... NAME_<N*N>.pdf, numbered down each column\n"
    "  --emf FILE         the same as a Windows enhanced metafile (.emf), N x N tiles\n"
    "                     with --set DivBar=N\n"
    "  --svg FILE         the same as SVG, tiled like --emf\n"
    "                     The text is drawn in the art font (of --project); pages have\n"
    "                     no background unless --set CBbackground=0\n"
    "\n"
    "mosaic options:\n"
    "  --rows FILE        write the characters of every row as text\n"
    "  --url URL          use the words of a web page (http or https) as the text\n"
    "  --mask FILE        density mask picture (any picture format, stretched to the\n"
    "                     picture); sets MatchBox=3, the density-mask match engine\n"
    "  --texture NAME     lay the saved picture over a tiled texture: a picture file or\n"
    "                     a texture name such as t_paper, t_canvas, t_linen, t_stone,\n"
    "                     t_wood, t_parchment, t_marble; TextureSizeBar, TextureTransBar\n"
    "                     and BlackWhiteBox (--set) apply\n"
    "  colour correction: --set BrightnessBar=N, --set ContrastBar=N and\n"
    "                     --set SaturationBar=N before the run\n"
    "\n"
    "ascii options:\n"
    "  --txt FILE         write the plain-text result\n"
    "  --html FILE        write the HTML result\n"
    "\n"
    "textart options (the text is --set ASCIIText=..., the fixed character\n"
    "--set CharEdit=x, own characters with --set OwnChrRadio=1):\n"
    "  --txt FILE         write the plain-text result\n"
    "  --html FILE        write the HTML result\n"
    "  --macro-font NAME  font family of the large writing (default: a random one)\n"
    "  --micro-font NAME  font family of the small characters (default: a random one)\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "mosaic") return rw::runMosaicCommand(args);
  if (command == "ascii") return rw::runAsciiCommand(args);
  if (command == "word") return rw::runWordCommand(args);
  if (command == "textart") return rw::runTextArtCommand(args);
  return rw::fail("unknown command '" + command + "' (see runeweave --help)");
}
