/*
 * Encodes rasters into an AVI or MP4 file with FFmpeg and interleaves a time range of another
 * movie's sound. create prepares the encoder, muxer, scaler and optional audio source, then writes
 * the header, after which no stream can be added. Each append converts one raster, moves the sound
 * forward to the end of that frame and encodes the picture; close drains the encoder, copies the
 * remaining sound and writes the trailer. Both paths share one Impl: the output context, a reused
 * packet, and nextPts, which times the picture and through it the sound.
 */
#include "platform/video_writer.h"

#include <array>

#include "platform/ffmpeg_library.h"

#include "platform/audio_transcoder.h"
#include "platform/ffmpeg_util.h"
#include "platform/padded_frame.h"
#include "platform/video_reader.h"

namespace rw {

namespace {

// One row of the encoder table. The pixel format is a default that the settings may replace; the
// encoder name is the key choiceFor compares.
struct CodecChoice {
  const char* handler;
  const char* encoder;
  AVPixelFormat pixels;
  bool anySize = false;  // frames of odd sides too
};

// Lossless codecs keep RGB; the others take the 4:2:0 colour that players expect.
constexpr std::array kCodecChoices = {
    CodecChoice{"MJPG", "mjpeg", AV_PIX_FMT_YUVJ420P},
    CodecChoice{"FMP4", "mpeg4", AV_PIX_FMT_YUV420P},
    CodecChoice{"FFV1", "ffv1", AV_PIX_FMT_BGR0, true},
    CodecChoice{"HFYU", "huffyuv", AV_PIX_FMT_RGB24},
    CodecChoice{"DIB ", "rawvideo", AV_PIX_FMT_BGR24},
    CodecChoice{"H264", "libx264", AV_PIX_FMT_YUV420P},
};

// Null for an encoder outside the table, which create refuses even when FFmpeg has it. The result
// points into the constant table, so it stays valid.
const CodecChoice* choiceFor(const std::string& encoder) {
  for (const CodecChoice& c : kCodecChoices) {
    if (encoder == c.encoder) return &c;
  }
  return nullptr;
}

// Media time as an FFmpeg time base for av_rescale_q: 20,000,000 units (2 seconds) become 96,000
// in a stream counting 1/48000 s.
constexpr AVRational kMediaTimeBase{1, int(kMediaTimePerSecond)};

}  // namespace

const std::vector<VideoCodec>& availableVideoCodecs() {
  // Built on the first call and kept for the life of the program, including an empty list when
  // FFmpeg did not load.
  static const std::vector<VideoCodec> codecs = [] {
    std::vector<VideoCodec> list;
    if (!loadFfmpeg()) return list;
    const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
    for (const CodecChoice& c : kCodecChoices) {
      const AVCodec* codec = avcodec_find_encoder_by_name(c.encoder);
      if (codec == nullptr || avi == nullptr) continue;
      // The query answers 1 for yes, 0 for no and a negative value when the muxer cannot tell;
      // only a definite yes lists the encoder.
      if (avformat_query_codec(avi, codec->id, FF_COMPLIANCE_NORMAL) != 1) continue;
      list.push_back({c.handler, codec->long_name != nullptr ? codec->long_name : c.encoder, c.encoder});
    }
    return list;
  }();
  return codecs;
}

struct VideoWriter::Impl {
  AVFormatContext* out = nullptr;
  AVCodecContext* codec = nullptr;
  // Owned by the output context, like audioOut, so the destructor does not free either.
  AVStream* video = nullptr;
  SwsContext* scaler = nullptr;
  PaddedFrame staged;  // the raster, in rows the scaler may read past
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  // Number of the next frame, counted in the encoder's time base of one frame.
  std::int64_t nextPts = 0;
  int frameRate = 24;
  bool headerWritten = false;
  bool closed = false;
  // The audio being carried over.
  AVFormatContext* audioIn = nullptr;
  AVStream* audioOut = nullptr;
  std::unique_ptr<AudioTranscoder> transcoder;  // when the codec cannot be copied as it is
  int audioStream = -1;
  std::int64_t audioFrom = 0, audioTo = 0;  // source stream time
  // True until create has positioned an audio source, so a silent movie skips the copying.
  bool audioDone = true;

  // The transcoder goes first, while the input and output contexts it was created with still
  // exist. The file handle is closed before its context is freed, because it is reached through
  // that context.
  ~Impl() {
    transcoder.reset();
    if (out != nullptr && !(out->oformat->flags & AVFMT_NOFILE)) avio_closep(&out->pb);
    avformat_free_context(out);
    avformat_close_input(&audioIn);
    avcodec_free_context(&codec);
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
};

VideoWriter::VideoWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoWriter::~VideoWriter() = default;

Result<std::unique_ptr<VideoWriter>> VideoWriter::create(const VideoWriterSettings& s) {
  // Puts the path into every message. Returning early also destroys the Impl, which releases
  // whatever was allocated so far.
  const auto failure = [&](const std::string& why) {
    return Status::error("Cannot write the movie '" + s.path + "': " + why);
  };
  if (Status loaded = loadFfmpeg(); !loaded) return failure(loaded.message());
  const std::string encoder = s.container == MovieContainer::Mp4 ? "libx264" : s.encoder;
  const CodecChoice* choice = choiceFor(encoder);
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
  if (choice == nullptr || codec == nullptr) return failure("this FFmpeg has no encoder " + encoder);
  if (s.width <= 0 || s.height <= 0 ||
      (!choice->anySize && (s.width % 2 != 0 || s.height % 2 != 0))) {
    return failure("the frame size must be even and not empty");
  }
  AVPixelFormat pixels = choice->pixels;
  if (!s.pixelFormat.empty()) {
    pixels = av_get_pix_fmt(s.pixelFormat.c_str());
    if (pixels == AV_PIX_FMT_NONE) return failure("no pixel format " + s.pixelFormat);
  }
  if (s.frameRate <= 0) return failure("the frame rate must be positive");

  auto impl = std::make_unique<Impl>();
  Impl& d = *impl;
  if (d.frame == nullptr || d.packet == nullptr) return failure("out of memory");
  const char* container = s.container == MovieContainer::Mp4 ? "mp4" : "avi";
  if (int e = avformat_alloc_output_context2(&d.out, nullptr, container, s.path.c_str()); e < 0) {
    return failure(ffmpegError(e));
  }
  d.video = avformat_new_stream(d.out, nullptr);
  d.codec = avcodec_alloc_context3(codec);
  if (d.video == nullptr || d.codec == nullptr) return failure("out of memory");
  d.frameRate = s.frameRate;
  d.codec->width = s.width;
  d.codec->height = s.height;
  d.codec->time_base = AVRational{1, s.frameRate};
  d.codec->framerate = AVRational{s.frameRate, 1};
  d.codec->pix_fmt = pixels;
  // Zero lets FFmpeg choose the number of threads.
  d.codec->thread_count = 0;
  if (encoder == "libx264") {
    av_opt_set(d.codec->priv_data, "preset", "superfast", 0);
    av_opt_set(d.codec->priv_data, "crf", "20", 0);
  } else if (encoder == "mjpeg" || encoder == "mpeg4") {
    // A fixed quality instead of the encoder's low default bit rate: mosaics are all edges.
    d.codec->flags |= AV_CODEC_FLAG_QSCALE;
    // FFmpeg takes the quantizer in lambda units, hence the factor; a lower quantizer means better
    // quality and larger files.
    d.codec->global_quality = FF_QP2LAMBDA * 3;
    d.codec->gop_size = 12;
  }
  // Such containers keep the codec headers once in the file header instead of in the key frames.
  // The flag must be set before the encoder opens.
  if (d.out->oformat->flags & AVFMT_GLOBALHEADER) d.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (int e = avcodec_open2(d.codec, codec, nullptr); e < 0) return failure(ffmpegError(e));
  // Copied only after opening, when the encoder has settled its parameters and produced any global
  // headers.
  if (int e = avcodec_parameters_from_context(d.video->codecpar, d.codec); e < 0) {
    return failure(ffmpegError(e));
  }
  d.video->time_base = d.codec->time_base;
  d.video->avg_frame_rate = d.codec->framerate;

  d.frame->format = d.codec->pix_fmt;
  d.frame->width = s.width;
  d.frame->height = s.height;
  if (int e = av_frame_get_buffer(d.frame, 0); e < 0) return failure(ffmpegError(e));
  // Both sizes are equal, so this converts colour only.
  d.scaler = sws_getContext(s.width, s.height, AV_PIX_FMT_BGRA, s.width, s.height, d.codec->pix_fmt,
                            SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (d.scaler == nullptr) return failure("the colour conversion is not available");

  // Moving the pointer leaves the Impl where it is, so d remains valid below.
  std::unique_ptr<VideoWriter> writer(new VideoWriter(std::move(impl)));
  if (s.audio) {
    // A movie without its sound is still a movie: a sound that cannot come along is a note.
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, s.audio->sourcePath.c_str(), nullptr, nullptr) == 0 &&
        avformat_find_stream_info(in, nullptr) >= 0) {
      const int stream = av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
      if (stream >= 0) {
        const AVStream* st = in->streams[stream];
        if (avformat_query_codec(d.out->oformat, st->codecpar->codec_id, FF_COMPLIANCE_NORMAL) == 1) {
          d.audioOut = avformat_new_stream(d.out, nullptr);
          if (d.audioOut != nullptr && avcodec_parameters_copy(d.audioOut->codecpar, st->codecpar) >= 0) {
            // The source container's tag may be unknown to this one; zero lets the muxer pick its
            // own.
            d.audioOut->codecpar->codec_tag = 0;
            d.audioOut->time_base = st->time_base;
          } else {
            d.audioOut = nullptr;
          }
        } else if (Result<std::unique_ptr<AudioTranscoder>> t = AudioTranscoder::create(in, stream, d.out)) {
          d.transcoder = std::move(*t);
          d.audioOut = d.transcoder->stream();
        }
        if (d.audioOut != nullptr) {
          const std::int64_t start = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
          // The carried range is relative to the stream's start, whereas packet times include it,
          // so start is added to both ends.
          d.audioFrom = av_rescale_q(s.audio->from, kMediaTimeBase, st->time_base) + start;
          d.audioTo = av_rescale_q(s.audio->to, kMediaTimeBase, st->time_base) + start;
          d.audioStream = stream;
          d.audioIn = in;
          in = nullptr;
          // When seeking to the range fails, the beginning of the stream will do, since
          // copyAudioUntil skips packets before audioFrom. The sound is given up only if both
          // seeks fail.
          d.audioDone = av_seek_frame(d.audioIn, stream, d.audioFrom, AVSEEK_FLAG_BACKWARD) < 0 &&
                        av_seek_frame(d.audioIn, stream, start, AVSEEK_FLAG_BACKWARD) < 0;
        }
      }
    }
    // Does nothing when the writer took the input over, because in is null then.
    avformat_close_input(&in);
    if (d.audioIn == nullptr) writer->audioNote_ = "The sound of the movie could not be carried over; the result is silent.";
  }

  if (!(d.out->oformat->flags & AVFMT_NOFILE)) {
    if (int e = avio_open(&d.out->pb, s.path.c_str(), AVIO_FLAG_WRITE); e < 0) {
      return failure(ffmpegError(e));
    }
  }
  AVDictionary* options = nullptr;
  // Browsers start playing an MP4 only when its index comes first.
  if (s.container == MovieContainer::Mp4) av_dict_set(&options, "movflags", "+faststart", 0);
  // Needs all streams and the open file. The muxer may change the stream time bases here, which is
  // why packets are rescaled before writing.
  const int header = avformat_write_header(d.out, &options);
  av_dict_free(&options);
  if (header < 0) return failure(ffmpegError(header));
  writer->impl_->headerWritten = true;
  return writer;
}

// Moves the sound forward to mediaTime, counted from the movie's first frame. The packet that
// reaches the limit is still written, and reading resumes after it on the next call.
Status VideoWriter::copyAudioUntil(std::int64_t mediaTime) {
  Impl& d = *impl_;
  if (d.audioIn == nullptr || d.audioDone) return Status::ok();
  const AVStream* in = d.audioIn->streams[d.audioStream];
  // With a 1/48000 time base and audioFrom at 96,000, the end of the first frame at 24 frames per
  // second (416,667) gives 2,000 + 96,000 = 98,000.
  const std::int64_t until =
      std::min(d.audioTo, av_rescale_q(mediaTime, kMediaTimeBase, in->time_base) + d.audioFrom);
  AVPacket* p = d.packet;
  while (true) {
    const int read = av_read_frame(d.audioIn, p);
    // A read error counts as the end of the sound, so the picture can still be finished.
    if (read < 0) {
      d.audioDone = true;
      return Status::ok();
    }
    if (p->stream_index != d.audioStream || p->pts == AV_NOPTS_VALUE || p->pts < d.audioFrom) {
      av_packet_unref(p);
      continue;
    }
    if (p->pts >= d.audioTo) {
      av_packet_unref(p);
      d.audioDone = true;
      return Status::ok();
    }
    const bool last = p->pts >= until;
    if (d.transcoder) {
      const Status fed = d.transcoder->feed(p);
      av_packet_unref(p);
      if (!fed) return fed;
      if (last) return Status::ok();
      continue;
    }
    // Shifts the range to start at zero, level with the first frame: 97,024 with audioFrom at
    // 96,000 becomes 1,024.
    p->pts -= d.audioFrom;
    p->dts = p->dts == AV_NOPTS_VALUE ? p->pts : p->dts - d.audioFrom;
    av_packet_rescale_ts(p, in->time_base, d.audioOut->time_base);
    p->stream_index = d.audioOut->index;
    p->pos = -1;
    // A packet whose decoding time falls before the range is dropped.
    if (p->dts >= 0) {
      if (int e = av_interleaved_write_frame(d.out, p); e < 0) {
        return Status::error("Cannot write the movie's sound: " + ffmpegError(e));
      }
    }
    av_packet_unref(p);
    if (last) return Status::ok();
  }
}

// Feeds one frame, or null to start draining, then writes every packet that is ready. Encoders may
// hold frames back, so one call can write none or several.
Status VideoWriter::encode(const void* frame) {
  Impl& d = *impl_;
  if (int e = avcodec_send_frame(d.codec, static_cast<const AVFrame*>(frame)); e < 0) {
    return Status::error("Cannot encode the movie: " + ffmpegError(e));
  }
  while (true) {
    const int got = avcodec_receive_packet(d.codec, d.packet);
    // EAGAIN means the encoder wants another frame, EOF that draining is complete.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return Status::ok();
    if (got < 0) return Status::error("Cannot encode the movie: " + ffmpegError(got));
    av_packet_rescale_ts(d.packet, d.codec->time_base, d.video->time_base);
    d.packet->stream_index = d.video->index;
    const int e = av_interleaved_write_frame(d.out, d.packet);
    av_packet_unref(d.packet);
    if (e < 0) return Status::error("Cannot write the movie: " + ffmpegError(e));
  }
}

Status VideoWriter::append(const Bitmap32& raster) {
  Impl& d = *impl_;
  if (d.closed) return Status::error("The movie is already closed.");
  if (raster.width() != d.codec->width || raster.height() != d.codec->height) {
    return Status::error("A frame of the movie has the wrong size.");
  }
  // The encoder may still hold a reference to the previous picture's buffer; this gives the frame
  // its own before the scaler overwrites it.
  if (int e = av_frame_make_writable(d.frame); e < 0) {
    return Status::error("Cannot encode the movie: " + ffmpegError(e));
  }
  if (!d.staged.copyFrom(raster)) return Status::error("Not enough memory to encode the movie.");
  sws_scale(d.scaler, d.staged.planes(), d.staged.strides(), 0, raster.height(), d.frame->data,
            d.frame->linesize);
  d.frame->pts = d.nextPts++;
  // The limit is the end of this frame, hence pts + 1, which keeps sound and picture close
  // together in the file.
  if (Status s = copyAudioUntil(av_rescale(d.frame->pts + 1, kMediaTimePerSecond, d.frameRate)); !s) {
    return s;
  }
  return encode(d.frame);
}

Status VideoWriter::close() {
  Impl& d = *impl_;
  if (d.closed) return Status::ok();
  // Set before the work, so a repeated close returns ok without draining again, even after a
  // failure.
  d.closed = true;
  if (Status s = encode(nullptr); !s) return s;
  if (Status s = copyAudioUntil(av_rescale(d.nextPts, kMediaTimePerSecond, d.frameRate)); !s) {
    return s;
  }
  if (d.transcoder) {
    if (Status s = d.transcoder->flush(); !s) return s;
  }
  if (int e = av_write_trailer(d.out); e < 0) {
    return Status::error("Cannot finish the movie: " + ffmpegError(e));
  }
  if (!(d.out->oformat->flags & AVFMT_NOFILE)) {
    // Clears the handle too, so the destructor does not close it twice; errors from the last
    // buffered writes surface here.
    if (int e = avio_closep(&d.out->pb); e < 0) {
      return Status::error("Cannot finish the movie: " + ffmpegError(e));
    }
  }
  return Status::ok();
}

}  // namespace rw
