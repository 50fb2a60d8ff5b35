// The movie command's own options: the source movie or still picture, the frame range, the
// effects file, the codec and the number of frames rendered at once. -o names the movie.
#include <cstdio>
#include <optional>
#include <string>

#include "cli/engine_command.h"
#include "cli/output_files.h"
#include "movie/codec_list.h"
#include "movie/fx_file.h"
#include "movie/movie_source.h"
#include "movie/reelweaver.h"
#include "platform/parallel.h"

namespace rw {

namespace {

// Collects the movie options as plain text in takeOption; beforeRun parses and checks them, fills
// the panel and ws.movie, and stages the movie file. afterRun then closes that staged write, so
// the three calls depend on this order.
class MovieExtras : public CommandExtras {
 public:
  const char* usage() const override {
    return "  --input FILE       the source movie (anything FFmpeg reads: AVI, WMV, MOV, MP4,\n"
           "                     MKV, WebM ...); SpinRate and End follow it\n"
           "  --still FILE       repeat a picture instead, as frames 1 to --last\n"
           "  --first N          the first source frame to render (Begin, from 0)\n"
           "  --last N           the last source frame to render (End); with --still the\n"
           "                     number of frames\n"
           "  --fx FILE          effects file: lines 'point,frame,size,angle,scatter'\n"
           "                     animate the font size, angle and scatter (sets ApplyFXBox=1)\n"
           "  --codec NAME       MJPG, FMP4, FFV1, HFYU, DIB or H264 (those this FFmpeg has);\n"
           "                     -o FILE.mp4 always writes H.264\n"
           "  --threads N        threads the run uses, frames rendered at once among them\n"
           "                     (default: RUNEWEAVE_THREADS, else one per core); the movie\n"
           "                     is the same for any N\n"
           "  -o FILE            the movie: FILE.avi, or FILE.mp4 to play in browsers.\n"
           "                     With --seed, any --first/--last range renders exactly the\n"
           "                     frames a whole run makes (see scripts/render-farm.sh)\n";
  }

  // Stores the value unparsed; a wrong number or codec name is reported later by beforeRun. An
  // unknown option returns false with i unchanged, while a known one leaves i on its value:
  // --first 10 at positions 0 and 1 gives first_ the text 10 and i the value 1.
  Result<bool> takeOption(const std::vector<std::string>& rest, std::size_t& i) override {
    const std::string& a = rest[i];
    std::optional<std::string>* into = a == "--input"     ? &input_
                                       : a == "--still"   ? &still_
                                       : a == "--first"   ? &first_
                                       : a == "--last"    ? &last_
                                       : a == "--fx"      ? &fx_
                                       : a == "--codec"   ? &codec_
                                       : a == "--threads" ? &threads_
                                                          : nullptr;
    if (into == nullptr) return false;
    if (i + 1 >= rest.size()) return Status::error("Option " + a + " needs a value.");
    *into = rest[++i];
    return true;
  }

  // Checks the combination of options before touching the workspace, then applies the source, the
  // frame range and the other settings, and stages the output last, so a refused option leaves no
  // staging file behind.
  Status beforeRun(Workspace& ws, const CommonOptions& options, EngineOutputs& /*outputs*/,
                   OutputFiles& out, TextRenderer& /*text*/) override {
    if (input_ && still_) return Status::error("Give either --input or --still, not both.");
    if (!input_ && !still_) return Status::error("Give the source movie with --input FILE (or --still PICTURE).");
    if (!options.output) return Status::error("Give the movie to write with -o FILE.avi (or FILE.mp4).");
    if (options.placed || options.writesVectorArt()) {
      return Status::error("A movie has no placed list or vector art to write; leave out --placed, --pdf, --emf and --svg.");
    }
    const std::string& target = *options.output;
    // The ending is compared in all lower or all upper case, so film.mp4 and film.MP4 pass while
    // film.Mp4 is refused.
    if (!target.ends_with(".avi") && !target.ends_with(".AVI") && !target.ends_with(".mp4") &&
        !target.ends_with(".MP4")) {
      return Status::error("Cannot tell the movie format of '" + target + "': use .avi or .mp4.");
    }
    ws.movie.Mp4Output = target.ends_with(".mp4") || target.ends_with(".MP4");
    if (input_) {
      if (Status s = OpenMovieSource(ws, *input_); !s) return s;
      // The movie set SpinRate and End; what the user set says otherwise.
      for (const auto& [name, value] : options.sets) {
        if (Status s = ws.panel.assign(name, value); !s) return s;
      }
    } else {
      // A still has no source to open, so nothing here overwrites the --set values and the loop
      // above is not needed.
      ws.movie.StillFile = *still_;
    }
    // The range options are applied after the --set loop, so --first and --last win over a --set
    // of FirstEdit or LastEdit. The parsed number is written back, not the user's own spelling.
    if (first_) {
      Result<int> n = nonNegativeNumber(*first_, "Option --first");
      if (!n) return n.status();
      ws.panel.setText("FirstEdit", std::to_string(*n));
    }
    if (last_) {
      Result<int> n = nonNegativeNumber(*last_, "Option --last");
      if (!n) return n.status();
      ws.panel.setText("LastEdit", std::to_string(*n));
    }
    if (threads_) {
      Result<int> n = nonNegativeNumber(*threads_, "Option --threads");
      if (!n) return n.status();
      // Both ends are included: 1 and 64 are accepted, 0 and 65 are refused before setThreads sees
      // them.
      if (*n < 1 || *n > 64) return Status::error("Option --threads needs a number from 1 to 64.");
      parallel::setThreads(*n);
    }
    if (codec_) {
      Result<int> n = codecNumberFor(*codec_);
      if (!n) return n.status();
      ws.panel.setValue("CodecBox", *n);
    }
    if (fx_) {
      FxLoad load = LoadFXfile(*fx_);
      // The error is tested before the table is moved out, so a failed load leaves the workspace's
      // effects as they were.
      if (load.error) return Status::error(*load.error);
      ws.movie.FX = std::move(load.table);
      ws.movie.FXFile = *fx_;
      ws.panel.setValue("ApplyFXBox", 1);
    }
    ws.movie.Seed = options.seed;
    // ReelTempFile carries the staging path to the run. The streamWritten call in afterRun acts on
    // the last staged entry, so no other output may be staged in between.
    Result<std::string> staging = out.stageStream(target);
    if (!staging) return staging.status();
    ws.movie.ReelTempFile = *staging;
    return Status::ok();
  }

  // A warning is printed but does not fail the command. Passing an ok status leaves the movie in
  // the list of staged files, ready for commit.
  Status afterRun(Workspace& /*ws*/, const EngineRun& run, OutputFiles& out) override {
    if (!run.warning.empty()) std::fprintf(stderr, "runeweave: %s\n", run.warning.c_str());
    return out.streamWritten(Status::ok());
  }

 private:
  std::optional<std::string> input_, still_, first_, last_, fx_, codec_, threads_;
};

}  // namespace

std::unique_ptr<CommandExtras> makeMovieExtras() { return std::make_unique<MovieExtras>(); }

}  // namespace rw
