#include "platform/video_reader.h"

#include <cmath>

#include "platform/ffmpeg_library.h"

#include "platform/ffmpeg_util.h"
#include "platform/padded_frame.h"

namespace rw {

namespace {

// A frame of a hostile file may claim any size; nothing real is larger.
constexpr int kMaxFrameSide = 16384;

// How far before its target a seek asks first when the demuxer's key frame lay past it:
// program and transport streams have no index, and their seeks land only near the time.
constexpr std::int64_t kFirstLead = kMediaTimePerSecond;

}  // namespace

struct VideoReader::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  PaddedFrame scaled;
  AVPacket* packet = av_packet_alloc();
  AVFrame* decoded = av_frame_alloc();
  int stream = -1;
  AVRational timeBase{1, 1};
  std::int64_t startTime = 0;  // stream time of media time 0
  bool draining = false;
  bool ended = false;
  // After a seek, until the frame asked for: its time, how far before it the demuxer was set,
  // whether that was the start, and whether a key frame has come out since.
  bool seeking = false;
  std::int64_t target = 0;
  std::int64_t lead = 0;
  bool fromStart = false;
  bool keySeen = false;

  ~Impl() {
    sws_freeContext(scaler);
    av_frame_free(&decoded);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }

  std::int64_t toMediaTime(std::int64_t ts) const {
    return av_rescale_q(ts - startTime, timeBase, AVRational{1, int(kMediaTimePerSecond)});
  }
  std::int64_t toStreamTime(std::int64_t mediaTime) const {
    return av_rescale_q(mediaTime, AVRational{1, int(kMediaTimePerSecond)}, timeBase) + startTime;
  }
};

VideoReader::VideoReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoReader::~VideoReader() = default;

Result<std::unique_ptr<VideoReader>> VideoReader::open(const std::string& path) {
  const auto failure = [&](const std::string& why) {
    return Status::error("Cannot open the movie '" + path + "': " + why);
  };
  if (Status s = loadFfmpeg(); !s) return failure(s.message());
  auto impl = std::make_unique<Impl>();
  if (impl->packet == nullptr || impl->decoded == nullptr) return failure("out of memory");
  if (int e = avformat_open_input(&impl->format, path.c_str(), nullptr, nullptr); e < 0) {
    return failure(ffmpegError(e));
  }
  if (int e = avformat_find_stream_info(impl->format, nullptr); e < 0) {
    return failure(ffmpegError(e));
  }
  const AVCodec* decoder = nullptr;
  impl->stream = av_find_best_stream(impl->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (impl->stream < 0 || decoder == nullptr) return failure("it holds no video that can be decoded");
  AVStream* st = impl->format->streams[impl->stream];
  const AVCodecParameters* par = st->codecpar;
  if (par->width <= 0 || par->height <= 0 || par->width > kMaxFrameSide ||
      par->height > kMaxFrameSide) {
    return failure("its frame size is not usable");
  }
  impl->codec = avcodec_alloc_context3(decoder);
  if (impl->codec == nullptr) return failure("out of memory");
  if (int e = avcodec_parameters_to_context(impl->codec, par); e < 0) return failure(ffmpegError(e));
  impl->codec->thread_count = 0;
  if (int e = avcodec_open2(impl->codec, decoder, nullptr); e < 0) return failure(ffmpegError(e));
  impl->timeBase = st->time_base;
  impl->startTime = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;

  MediaInfo info;
  info.width = par->width;
  info.height = par->height;
  const AVRational rate = av_guess_frame_rate(impl->format, st, nullptr);
  info.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
  if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
    info.durationSeconds = st->duration * av_q2d(st->time_base);
  } else if (impl->format->duration > 0) {
    info.durationSeconds = double(impl->format->duration) / AV_TIME_BASE;
  }
  info.frameCount = st->nb_frames > 0 ? st->nb_frames
                                      : std::llround(info.durationSeconds * info.frameRate);
  // Program and transport streams hold no frame count, and the length FFmpeg estimates from
  // their time stamps may fall a frame or two short: their video packets are counted once.
  const bool estimated =
      st->nb_frames <= 0 && impl->format->duration_estimation_method != AVFMT_DURATION_FROM_STREAM;
  if (estimated && info.frameRate > 0.0) {
    std::int64_t counted = 0;
    while (av_read_frame(impl->format, impl->packet) >= 0) {
      if (impl->packet->stream_index == impl->stream) ++counted;
      av_packet_unref(impl->packet);
    }
    if (counted > 0) {
      info.frameCount = counted;
      info.durationSeconds = counted / info.frameRate;
    }
  }
  if (info.frameRate <= 0.0 || info.frameCount <= 0) return failure("its frame rate or length is unknown");
  if (info.durationSeconds <= 0.0) info.durationSeconds = info.frameCount / info.frameRate;
  info.hasAudio = av_find_best_stream(impl->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
  std::unique_ptr<VideoReader> reader(new VideoReader(std::move(impl)));
  reader->info_ = info;
  if (estimated) {
    if (Status s = reader->seek(0); !s) return failure(s.message());
  }
  return reader;
}

std::int64_t VideoReader::duration() const {
  return std::llround(info_.durationSeconds * kMediaTimePerSecond);
}

double VideoReader::frameDuration() const {
  return double(duration()) / double(info_.frameCount);
}

Status VideoReader::seek(std::int64_t position) {
  Impl& d = *impl_;
  d.seeking = true;
  d.target = std::max<std::int64_t>(position, 0);
  d.lead = 0;
  return startBeforeTarget();
}

Status VideoReader::startBeforeTarget() {
  Impl& d = *impl_;
  const std::int64_t from = d.target - d.lead;
  d.fromStart = from <= 0;
  int e = d.fromStart
              ? -1
              : av_seek_frame(d.format, d.stream, d.toStreamTime(from), AVSEEK_FLAG_BACKWARD);
  if (e < 0) {
    d.fromStart = true;
    // A time well before the start: the first packets of a stream with B-frames are
    // decoded before the start time, and a search that stops at it would pass over them.
    // Indexed files refuse a time before their first entry and take the start time itself.
    e = av_seek_frame(d.format, d.stream, d.toStreamTime(-kMediaTimePerSecond * 10),
                      AVSEEK_FLAG_BACKWARD);
    if (e < 0) e = av_seek_frame(d.format, d.stream, d.startTime, AVSEEK_FLAG_BACKWARD);
    // Some files cannot seek backwards past their first key frame: start over from it.
    if (e < 0) {
      e = av_seek_frame(d.format, d.stream, d.startTime, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    }
    if (e < 0) return Status::error("Cannot seek in the movie: " + ffmpegError(e));
  }
  avcodec_flush_buffers(d.codec);
  d.draining = false;
  d.ended = false;
  d.keySeen = false;
  return Status::ok();
}

Result<bool> VideoReader::readFrame(Bitmap32& frame) {
  Impl& d = *impl_;
  // Half a frame early, so that a frame whose time stamp is rounded a little still counts.
  const std::int64_t half = std::llround(frameDuration() / 2);
  // No key frame at or before the target came out: ask again, further back.
  const auto furtherBack = [&] {
    d.lead = d.lead == 0 ? kFirstLead : d.lead * 2;
    return startBeforeTarget();
  };
  for (;;) {
    Result<bool> next = decodeNext();
    if (!next || !d.seeking) {
      if (!next || !*next) return next;
      break;
    }
    if (!*next) {
      if (d.keySeen || d.fromStart) return false;  // the target lies past the end
      if (Status s = furtherBack(); !s) return s;
      continue;
    }
    if (!d.keySeen) {
      // Frames before the first key frame lack the frames they are predicted from.
      if (!d.fromStart && !d.decoded->key_frame) continue;
      d.keySeen = true;
      if (!d.fromStart && position_ > d.target + half) {
        if (Status s = furtherBack(); !s) return s;
        continue;
      }
    }
    if (position_ >= d.target - half) {
      d.seeking = false;
      break;
    }
  }
  if (Status s = convert(frame); !s) return s;
  return true;
}

Status VideoReader::convert(Bitmap32& frame) {
  Impl& d = *impl_;
  const int w = d.decoded->width, h = d.decoded->height;
  if (w <= 0 || h <= 0 || w > kMaxFrameSide || h > kMaxFrameSide) {
    return Status::error("The movie holds a frame of an unusable size.");
  }
  d.scaler = sws_getCachedContext(d.scaler, w, h, AVPixelFormat(d.decoded->format), w, h,
                                  AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (d.scaler == nullptr) return Status::error("The movie's pixel format cannot be converted.");
  if (!d.scaled.resize(w, h)) return Status::error("Not enough memory to decode the movie.");
  sws_scale(d.scaler, d.decoded->data, d.decoded->linesize, 0, h, d.scaled.planes(),
            d.scaled.strides());
  d.scaled.copyTo(frame);
  return Status::ok();
}

Result<bool> VideoReader::decodeNext() {
  Impl& d = *impl_;
  while (!d.ended) {
    const int got = avcodec_receive_frame(d.codec, d.decoded);
    if (got == 0) {
      const std::int64_t ts = d.decoded->best_effort_timestamp;
      position_ =
          ts == AV_NOPTS_VALUE ? position_ + std::llround(frameDuration()) : d.toMediaTime(ts);
      return true;
    }
    if (got == AVERROR_EOF) {
      d.ended = true;
      break;
    }
    if (got != AVERROR(EAGAIN)) return Status::error("Cannot decode the movie: " + ffmpegError(got));
    if (d.draining) {
      d.ended = true;
      break;
    }
    const int read = av_read_frame(d.format, d.packet);
    if (read < 0) {
      // The end of the file, or a damaged tail: what the decoder still holds comes out first.
      d.draining = true;
      avcodec_send_packet(d.codec, nullptr);
      continue;
    }
    if (d.packet->stream_index == d.stream) {
      const int sent = avcodec_send_packet(d.codec, d.packet);
      // A damaged packet costs its frame, not the movie.
      if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
        av_packet_unref(d.packet);
        return Status::error("Cannot decode the movie: " + ffmpegError(sent));
      }
    }
    av_packet_unref(d.packet);
  }
  return false;
}

}  // namespace rw
