// FFmpeg's functions as the wrappers use them. The libraries are not linked: they and the
// hundred codec, hardware and network libraries they pull in are opened at the first movie
// (loadFfmpeg in ffmpeg_util.h), which keeps every run that does not touch a movie from
// loading them. Each function is a pointer of the same name in namespace rw, so the wrappers,
// all inside that namespace, call them as they would the functions.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// Every FFmpeg function the wrappers call, with the library that has it.
#define RW_FFMPEG_FUNCTIONS(X)                                                              \
  X(avutil, av_audio_fifo_alloc) X(avutil, av_audio_fifo_free) X(avutil, av_audio_fifo_read) \
  X(avutil, av_audio_fifo_size) X(avutil, av_audio_fifo_write)                               \
  X(avutil, av_channel_layout_copy) X(avutil, av_channel_layout_default)                     \
  X(avutil, av_channel_layout_uninit) X(avutil, av_dict_free) X(avutil, av_dict_set)         \
  X(avutil, av_frame_alloc) X(avutil, av_frame_free) X(avutil, av_frame_get_buffer)          \
  X(avutil, av_frame_make_writable) X(avutil, av_frame_unref) X(avutil, av_get_pix_fmt)      \
  X(avutil, av_log_set_level)                                                                \
  X(avutil, av_opt_set) X(avutil, av_rescale) X(avutil, av_rescale_q) X(avutil, av_strerror) \
  X(avcodec, av_packet_alloc) X(avcodec, av_packet_free) X(avcodec, av_packet_rescale_ts)    \
  X(avcodec, av_packet_unref) X(avcodec, avcodec_alloc_context3)                             \
  X(avcodec, avcodec_find_decoder) X(avcodec, avcodec_find_encoder)                          \
  X(avcodec, avcodec_find_encoder_by_name) X(avcodec, avcodec_flush_buffers)                 \
  X(avcodec, avcodec_free_context) X(avcodec, avcodec_open2)                                 \
  X(avcodec, avcodec_parameters_copy) X(avcodec, avcodec_parameters_from_context)            \
  X(avcodec, avcodec_parameters_to_context) X(avcodec, avcodec_receive_frame)                \
  X(avcodec, avcodec_receive_packet) X(avcodec, avcodec_send_frame)                          \
  X(avcodec, avcodec_send_packet) X(avformat, av_find_best_stream)                           \
  X(avformat, av_guess_format) X(avformat, av_guess_frame_rate)                              \
  X(avformat, av_interleaved_write_frame) X(avformat, av_read_frame)                         \
  X(avformat, av_seek_frame) X(avformat, av_write_trailer)                                   \
  X(avformat, avformat_alloc_output_context2) X(avformat, avformat_close_input)              \
  X(avformat, avformat_find_stream_info) X(avformat, avformat_free_context)                  \
  X(avformat, avformat_new_stream) X(avformat, avformat_open_input)                          \
  X(avformat, avformat_query_codec) X(avformat, avformat_write_header)                       \
  X(avformat, avio_closep) X(avformat, avio_open) X(swresample, swr_alloc_set_opts2)         \
  X(swresample, swr_convert) X(swresample, swr_free) X(swresample, swr_get_out_samples)      \
  X(swresample, swr_init) X(swscale, sws_freeContext) X(swscale, sws_getCachedContext)       \
  X(swscale, sws_getContext) X(swscale, sws_scale)

namespace rw {

#define RW_FFMPEG_POINTER(library, name) extern decltype(&::name) name;
RW_FFMPEG_FUNCTIONS(RW_FFMPEG_POINTER)
#undef RW_FFMPEG_POINTER

}  // namespace rw
