/*
 * Sets up a chain of decoder, resampler, sample queue and AAC encoder, and pushes sound through it
 * packet by packet. feed() hands a packet to the decoder, drainDecoder() converts each frame that
 * comes out and queues its samples, encodeFifo() cuts the queue into frames of the encoder's size,
 * and encode() writes the finished packets to the output. The stages share one Impl, whose running
 * sample count supplies the time stamps. create() comes first, the output's header has to be
 * written before packets arrive, and flush() comes last.
 */
#include "platform/audio_transcoder.h"

#include <algorithm>

#include "platform/ffmpeg_library.h"

#include "platform/ffmpeg_util.h"

namespace rw {

// Owns the codec contexts, resampler, queue, frame and packet, but only borrows `out` and
// `stream`, which the destructor leaves alone. The free functions accept null, so a create() that
// fails halfway can simply drop it.
struct AudioTranscoder::Impl {
  AVFormatContext* out = nullptr;
  AVStream* stream = nullptr;
  AVCodecContext* decoder = nullptr;
  AVCodecContext* encoder = nullptr;
  SwrContext* resampler = nullptr;
  AVAudioFifo* fifo = nullptr;
  AVFrame* decoded = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  std::int64_t samples = 0;  // written so far: the next frame's time stamp

  ~Impl() {
    av_audio_fifo_free(fifo);
    swr_free(&resampler);
    avcodec_free_context(&encoder);
    avcodec_free_context(&decoder);
    av_frame_free(&decoded);
    av_packet_free(&packet);
  }
};

AudioTranscoder::AudioTranscoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AudioTranscoder::~AudioTranscoder() = default;

AVStream* AudioTranscoder::stream() const { return impl_->stream; }

Result<std::unique_ptr<AudioTranscoder>> AudioTranscoder::create(AVFormatContext* in, int stream,
                                                                 AVFormatContext* out) {
  auto impl = std::make_unique<Impl>();
  Impl& d = *impl;
  d.out = out;
  const auto failure = [](const std::string& why) { return Status::error("Cannot carry the sound over: " + why); };
  const AVCodecParameters* par = in->streams[stream]->codecpar;
  const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
  // The frame and packet are allocated by Impl's member initialisers, which cannot report failure,
  // so their null check is here.
  if (decoder == nullptr || encoder == nullptr || d.decoded == nullptr || d.packet == nullptr) {
    return failure("no decoder or encoder");
  }
  d.decoder = avcodec_alloc_context3(decoder);
  d.encoder = avcodec_alloc_context3(encoder);
  if (d.decoder == nullptr || d.encoder == nullptr) return failure("out of memory");
  if (int e = avcodec_parameters_to_context(d.decoder, par); e < 0) return failure(ffmpegError(e));
  d.decoder->pkt_timebase = in->streams[stream]->time_base;
  if (int e = avcodec_open2(d.decoder, decoder, nullptr); e < 0) return failure(ffmpegError(e));

  // `rate` stays the source's own rate for the resampler's input side, while the encoder gets the
  // clamped one: 192000 Hz sound is resampled to 96000.
  const int rate = d.decoder->sample_rate > 0 ? d.decoder->sample_rate : 48000;
  d.encoder->sample_rate = std::clamp(rate, 8000, 96000);
  d.encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;  // the native AAC encoder's one format
  // More than two channels are mixed down to stereo, and a count of 0 becomes mono.
  av_channel_layout_default(&d.encoder->ch_layout, std::clamp(d.decoder->ch_layout.nb_channels, 1, 2));
  d.encoder->bit_rate = 160000;
  d.encoder->time_base = AVRational{1, d.encoder->sample_rate};
  // Has to be set before the encoder is opened, as opening is when it produces the setup data that
  // such containers keep in their header.
  if (out->oformat->flags & AVFMT_GLOBALHEADER) d.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (int e = avcodec_open2(d.encoder, encoder, nullptr); e < 0) return failure(ffmpegError(e));

  AVChannelLayout sourceLayout{};
  // A decoder may know how many channels it has but not their order; the default layout for that
  // count then stands in, with at least one channel.
  if (d.decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || d.decoder->ch_layout.nb_channels <= 0) {
    av_channel_layout_default(&sourceLayout, std::max(d.decoder->ch_layout.nb_channels, 1));
  } else {
    av_channel_layout_copy(&sourceLayout, &d.decoder->ch_layout);
  }
  const int made = swr_alloc_set_opts2(&d.resampler, &d.encoder->ch_layout, d.encoder->sample_fmt,
                                       d.encoder->sample_rate, &sourceLayout, d.decoder->sample_fmt,
                                       rate, 0, nullptr);
  av_channel_layout_uninit(&sourceLayout);
  if (made < 0 || swr_init(d.resampler) < 0) return failure("the sound cannot be resampled");
  // One sample is only the starting size: the queue grows as it is written to.
  d.fifo = av_audio_fifo_alloc(d.encoder->sample_fmt, d.encoder->ch_layout.nb_channels, 1);
  d.stream = avformat_new_stream(out, nullptr);
  if (d.fifo == nullptr || d.stream == nullptr) return failure("out of memory");
  // Copied after the encoder is opened, so that its setup data goes along.
  if (int e = avcodec_parameters_from_context(d.stream->codecpar, d.encoder); e < 0) {
    return failure(ffmpegError(e));
  }
  d.stream->time_base = d.encoder->time_base;
  return std::unique_ptr<AudioTranscoder>(new AudioTranscoder(std::move(impl)));
}

Status AudioTranscoder::feed(const AVPacket* packet) {
  // A damaged packet costs its bit of sound, not the movie.
  if (avcodec_send_packet(impl_->decoder, packet) < 0) return Status::ok();
  return drainDecoder();
}

Status AudioTranscoder::drainDecoder() {
  Impl& d = *impl_;
  // The loop ends on whatever is not a frame: a decoder wanting more input, its end, or an error.
  while (avcodec_receive_frame(d.decoder, d.decoded) == 0) {
    // An upper bound that counts samples the resampler still holds; `n` below is the number really
    // produced, and may be 0.
    const int room = swr_get_out_samples(d.resampler, d.decoded->nb_samples);
    AVFrame* converted = av_frame_alloc();
    if (converted == nullptr) return Status::error("Out of memory while carrying the sound over.");
    converted->format = d.encoder->sample_fmt;
    converted->sample_rate = d.encoder->sample_rate;
    av_channel_layout_copy(&converted->ch_layout, &d.encoder->ch_layout);
    converted->nb_samples = std::max(room, 1);
    int n = av_frame_get_buffer(converted, 0);
    if (n >= 0) {
      n = swr_convert(d.resampler, converted->data, converted->nb_samples,
                      const_cast<const std::uint8_t**>(d.decoded->extended_data), d.decoded->nb_samples);
    }
    if (n > 0) av_audio_fifo_write(d.fifo, reinterpret_cast<void**>(converted->data), n);
    av_frame_free(&converted);
    av_frame_unref(d.decoded);
    // Tested only after both frames are let go, so the error return leaks nothing.
    if (n < 0) return Status::error("Cannot resample the sound: " + ffmpegError(n));
    if (Status s = encodeFifo(false); !s) return s;
  }
  return Status::ok();
}

// Without `all`, a remainder shorter than a frame waits for more sound: of 2500 queued samples at
// a frame size of 1024, two frames go out and 452 stay. With `all` those 452 go out as a short
// frame, which is allowed only as the last one, so flush() alone asks for it.
Status AudioTranscoder::encodeFifo(bool all) {
  Impl& d = *impl_;
  const int frameSize = d.encoder->frame_size > 0 ? d.encoder->frame_size : 1024;
  while (av_audio_fifo_size(d.fifo) >= frameSize || (all && av_audio_fifo_size(d.fifo) > 0)) {
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr) return Status::error("Out of memory while carrying the sound over.");
    frame->nb_samples = std::min(av_audio_fifo_size(d.fifo), frameSize);
    frame->format = d.encoder->sample_fmt;
    frame->sample_rate = d.encoder->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &d.encoder->ch_layout);
    Status s = Status::ok();
    if (av_frame_get_buffer(frame, 0) < 0) {
      s = Status::error("Out of memory while carrying the sound over.");
    } else {
      av_audio_fifo_read(d.fifo, reinterpret_cast<void**>(frame->data), frame->nb_samples);
      // Counted in samples, which matches the encoder's time base of 1/sample_rate: successive
      // frames of 1024 get 0, 1024, 2048.
      frame->pts = d.samples;
      d.samples += frame->nb_samples;
      s = encode(frame);
    }
    av_frame_free(&frame);
    if (!s) return s;
  }
  return Status::ok();
}

// A null frame tells the encoder that no more will come, and the loop then collects what it was
// holding back. AVERROR_EOF means it was told so before, which is no failure.
Status AudioTranscoder::encode(const void* frame) {
  Impl& d = *impl_;
  if (int e = avcodec_send_frame(d.encoder, static_cast<const AVFrame*>(frame)); e < 0 && e != AVERROR_EOF) {
    return Status::error("Cannot encode the sound: " + ffmpegError(e));
  }
  while (avcodec_receive_packet(d.encoder, d.packet) == 0) {
    // Writing the header may have replaced the stream's time base: in one of 1/1000, a stamp of
    // 1024 at 48000 Hz becomes 21.
    av_packet_rescale_ts(d.packet, d.encoder->time_base, d.stream->time_base);
    d.packet->stream_index = d.stream->index;
    const int e = av_interleaved_write_frame(d.out, d.packet);
    av_packet_unref(d.packet);
    if (e < 0) return Status::error("Cannot write the sound: " + ffmpegError(e));
  }
  return Status::ok();
}

// Each stage is emptied into the next, so the order matters: the null packet ends the decoder, its
// last frames reach the queue, the queue's rest reaches the encoder, and the encoder is ended.
// Packets fed afterwards are refused by the decoder and dropped without an error.
Status AudioTranscoder::flush() {
  avcodec_send_packet(impl_->decoder, nullptr);
  if (Status s = drainDecoder(); !s) return s;
  if (Status s = encodeFifo(true); !s) return s;
  return encode(nullptr);
}

}  // namespace rw
