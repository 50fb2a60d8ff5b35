// Runeweave Pro, the desktop application.
#include <QApplication>
#include <QCommandLineParser>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "app/version.h"
#include "gui/main_window.h"
#include "gui/mask_page.h"
#include "gui/panel_view.h"
#include "gui/draw_page.h"
#include "gui/qt_util.h"
#include "gui/screenshot_strokes.h"
#include "gui/video_page.h"
#include "platform/signal_cleanup.h"

namespace {

// Printed to stdout for --help and to stderr after a command line that does not parse. The
// parser's own options carry empty descriptions, so this text is their only documentation and has
// to be kept in step by hand.
constexpr const char* kHelp =
    "Runeweave Pro: typographic art from a picture and a text.\n"
    "\n"
    "Usage: runeweave-pro [options]\n"
    "\n"
    "  --picture FILE      open FILE as the source picture (else the last one, or the sample)\n"
    "  --text FILE         read FILE as the source text\n"
    "  --movie FILE        open FILE as the source movie of the Video page\n"
    "  --mask FILE         open FILE as the density mask (after the picture)\n"
    "  --language NAME     use the language file NAME.lan\n"
    "  --panel N           open parameter panel N (0 mosaic ... 7 tools)\n"
    "  --skin N            use skin N of the Tools > Skin menu (0 ... 12)\n"
    "  --set NAME=VALUE    set a control of the parameter panel (may repeat)\n"
    "  --start-mosaic      start a text mosaic once the window is shown\n"
    "  --start             start the engine of the open panel once the window is shown\n"
    "  --paint             after the run, paint a few strokes by hand on the crazy canvas\n"
    "  --apply-texture     after the run, open the Textures group and press its \"Apply\"\n"
    "  --trace             trace the picture's outlines on the draw canvas (before --start)\n"
    "  --screenshot FILE   save a picture of the screen as FILE (PNG) once the window is\n"
    "                      ready (after the mosaic when --start-mosaic is given), then quit\n"
    "  --help              show this text\n"
    "\n"
    "Shortcuts: Ctrl+O new picture, Ctrl+Shift+O new text, Ctrl+E show text,\n"
    "Ctrl+S save picture, F5 start, Esc cancel a running engine, F1 about.\n";

// Grabbing window 0 takes the whole screen, with the other windows on it, while the fallback holds
// the main window alone. A failed write is only reported on stderr; the program quits either way,
// so a script is not left waiting.
void grabScreen(rw::MainWindow& window, const QString& file) {
  QPixmap shot;
  if (QScreen* screen = window.screen()) shot = screen->grabWindow(0);
  if (shot.isNull()) shot = window.grab();  // platforms that cannot read the screen
  if (!shot.save(file, "PNG")) std::fprintf(stderr, "Cannot write %s\n", qPrintable(file));
  QApplication::quit();
}

}  // namespace

// The order matters: sources are opened before the window shows, panel values are set after it,
// and engine work waits on timers for the event loop. Exit code 1 means a source did not open, 2 a
// bad command line or assignment.
int main(int argc, char** argv) {
  // Looked for before QApplication exists, so the help also works where no display can be opened.
  // The scan knows nothing of option values: --help anywhere among the arguments prints the text
  // and ends with 0.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
  }
  rw::installSignalCleanup();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Runeweave Pro");
  QApplication::setApplicationVersion(QString::fromUtf8(rw::kProgramVersion.data(),
                                                        rw::kProgramVersion.size()));
  // Fusion comes with Qt itself, so the widgets have the same base look on each desktop.
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QGuiApplication::setDesktopFileName("runeweave-pro");

  QCommandLineParser parser;
  const QCommandLineOption picture("picture", "", "FILE");
  const QCommandLineOption text("text", "", "FILE");
  const QCommandLineOption movie("movie", "", "FILE");
  const QCommandLineOption mask("mask", "", "FILE");
  const QCommandLineOption language("language", "", "NAME");
  const QCommandLineOption panel("panel", "", "N");
  const QCommandLineOption set("set", "", "NAME=VALUE");
  const QCommandLineOption skin("skin", "", "N");
  // An option without a value name is a plain switch: it takes no argument and is only asked with
  // isSet().
  const QCommandLineOption start("start-mosaic");
  const QCommandLineOption startPanel("start");
  const QCommandLineOption screenshot("screenshot", "", "FILE");
  const QCommandLineOption paint("paint");
  const QCommandLineOption trace("trace");
  const QCommandLineOption applyTexture("apply-texture");
  parser.addOptions({picture, text, movie, mask, language, panel, skin, set, start, startPanel,
                     screenshot, paint, trace, applyTexture});
  // parse() returns false on an error where process() would end the program by itself, which
  // leaves room for the full help text and exit code 2.
  if (!parser.parse(QApplication::arguments())) {
    std::fprintf(stderr, "%s\n%s", qPrintable(parser.errorText()), kHelp);
    return 2;
  }

  // The constructor already opens the start-up sources and the project, so the options handled
  // below replace what it loaded.
  rw::MainWindow window;
  if (parser.isSet(language)) {
    QList<QAction*> items = window.languageMenu()->actions();
    for (int i = 0; i < items.size(); ++i) {
      // The two spaces tie the match to the start of the name: "man" does not match an entry that
      // ends in "  German". A name that matches no entry leaves the language as it is. The entry's
      // position in the menu is the index ReloadLanguage takes.
      if (items[i]->text().endsWith("  " + parser.value(language))) window.ReloadLanguage(i);
    }
  }
  if (parser.isSet(picture) && !window.openPicture(parser.value(picture))) return 1;
  if (parser.isSet(text) && !window.readText(parser.value(text))) return 1;
  if (parser.isSet(movie) && !window.videoPage()->openSourceMovie(parser.value(movie))) return 1;
  if (parser.isSet(mask) && !window.maskPage()->openMask(parser.value(mask))) return 1;
  const bool takeShot = parser.isSet(screenshot);
  if (takeShot) {
    // Fill the screen: a screenshot should show the window as a maximised program.
    if (QScreen* screen = QGuiApplication::primaryScreen()) window.setGeometry(screen->availableGeometry());
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Nine tenths of the free area, but at least 1100 x 720 and never more than the area itself.
    // 1920 x 1040 gives 1728 x 936; on 1024 x 700 the minimum is cut back to 1024 x 700.
    const QSize size(std::min(area.width(), std::max(1100, area.width() * 9 / 10)),
                     std::min(area.height(), std::max(720, area.height() * 9 / 10)));
    window.resize(size);
    window.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
  }
  // Showing delivers the show event, whose first run calls FormActivate; that sets MatchBox and
  // WorkShape, so a --set of these would be lost if it came earlier.
  window.show();
  // After the first showing, which starts the panel from its own defaults.
  for (const QString& assignment : parser.values(set)) {
    // Only the first '=' separates, so a value may contain more of them: "A=b=c" assigns "b=c" to
    // A.
    const qsizetype eq = assignment.indexOf('=');
    std::string warning;
    const rw::Status s = eq < 0 ? rw::Status::error("Expected NAME=VALUE: " + rw::ss(assignment))
                                : window.workspace().panel.assign(rw::ss(assignment.left(eq)),
                                                                  rw::ss(assignment.mid(eq + 1)),
                                                                  &warning);
    // The first assignment that fails ends the program, and later ones are not tried; a warning is
    // printed and the loop goes on.
    if (!s) {
      std::fprintf(stderr, "%s\n", s.message().c_str());
      return 2;
    }
    if (!warning.empty()) std::fprintf(stderr, "warning: %s\n", warning.c_str());
  }
  if (parser.isSet(panel)) window.ChangeTab(parser.value(panel).toInt());
  if (parser.isSet(skin)) window.selectSkin(parser.value(skin).toInt());

  if (parser.isSet(trace)) {
    // 200 ms is shorter than the 300 ms before the engine starts, so the outlines are on the draw
    // canvas first.
    QTimer::singleShot(200, &window, [&window] { window.drawPage()->traceOutlines(); });
  }
  const QString shotFile = parser.value(screenshot);
  const bool mosaic = parser.isSet(start);
  const bool paintStrokes = parser.isSet(paint);
  const bool texture = parser.isSet(applyTexture);
  if (mosaic || parser.isSet(startPanel)) {
    // Connected before the start timer is set, so even a very short run cannot finish unnoticed.
    // The lambda leaves out the signal's completed flag: what follows is the same however the run
    // ended.
    QObject::connect(&window, &rw::MainWindow::runFinished, &window,
                     [&window, takeShot, shotFile, paintStrokes, texture] {
      // Captures its values by copy because it may be called after the surrounding lambda has
      // returned; only the window is a reference, and it lives until exec() is over.
      const auto shoot = [&window, takeShot, shotFile, texture] {
        if (texture) {
          // As a person would: open the Textures group, then press its button.
          if (rw::RollUpGroup* group = window.panelView().group("GroupBox20")) {
            group->setRolledUp(false);
          }
          window.findChild<QPushButton*>("TextureBtn")->click();
        }
        // The delay gives the event loop time to repaint the viewers before the screen is read.
        if (takeShot) QTimer::singleShot(700, &window, [&window, shotFile] { grabScreen(window, shotFile); });
      };
      if (paintStrokes) {
        // The strokes take shoot as their continuation instead of having it called here, so
        // texture and screenshot follow the painting.
        rw::replayCrazyStrokes(window, shoot);
      } else {
        shoot();
      }
    });
    QTimer::singleShot(300, &window, [&window, mosaic] {
      // With both start options given, the mosaic wins and the open panel's engine is not started.
      if (mosaic) {
        window.startEngine(rw::Engine::TextMosaic);
      } else {
        window.StartClicked();
      }
    });
  } else if (takeShot) {
    // Without a run there is no runFinished to wait for, so a fixed second stands in; it also
    // comes after the 200 ms of --trace.
    QTimer::singleShot(1000, &window, [&window, shotFile] { grabScreen(window, shotFile); });
  }
  return QApplication::exec();
}
