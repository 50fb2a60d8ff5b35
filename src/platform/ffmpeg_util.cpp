/*
 * Opens FFmpeg's shared libraries at run time and fills one function pointer per entry of the
 * function list. loadFfmpeg() has to succeed before any of those pointers is called, which
 * includes calling ffmpegError().
 */
#include "platform/ffmpeg_util.h"

#include "platform/dynamic_library.h"
#include "platform/ffmpeg_library.h"

namespace rw {

#define RW_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
RW_FFMPEG_FUNCTIONS(RW_FFMPEG_POINTER)
#undef RW_FFMPEG_POINTER

namespace {

// The versions the wrappers were built against: the same major version keeps the ABI.
std::string sharedLibrary(const char* name, int major) {
  return "lib" + std::string(name) + ".so." + std::to_string(major);
}

Status bindFfmpeg() {
  struct Library {
    const char* name;
    int major;
    void* handle = nullptr;
  };
  Library avutil{"avutil", LIBAVUTIL_VERSION_MAJOR}, swresample{"swresample", LIBSWRESAMPLE_VERSION_MAJOR},
      swscale{"swscale", LIBSWSCALE_VERSION_MAJOR}, avcodec{"avcodec", LIBAVCODEC_VERSION_MAJOR},
      avformat{"avformat", LIBAVFORMAT_VERSION_MAJOR};
  // avutil comes first because the others depend on it. The handles stay open, since the pointers
  // lead into these libraries.
  for (Library* l : {&avutil, &swresample, &swscale, &avcodec, &avformat}) {
    const std::string file = sharedLibrary(l->name, l->major);
    l->handle = openLibrary(file.c_str());
    if (l->handle == nullptr) return Status::error("FFmpeg's " + file + " cannot be loaded.");
  }
  // Collects every missing function, so that one message names them all.
  std::string missing;
#define RW_FFMPEG_BIND(library, function)    \
  if (!bindSymbol(library.handle, #function, function)) \
    missing += std::string(missing.empty() ? "" : ", ") + #function;
  RW_FFMPEG_FUNCTIONS(RW_FFMPEG_BIND)
#undef RW_FFMPEG_BIND
  if (!missing.empty()) return Status::error("This FFmpeg lacks " + missing + ".");
  // This is itself one of the bound pointers, so it has to wait until binding has succeeded.
  av_log_set_level(AV_LOG_FATAL);
  return Status::ok();
}

}  // namespace

// The first result is kept for the whole run, so a failed load is not tried again.
Status loadFfmpeg() {
  static const Status loaded = bindFfmpeg();
  return loaded;
}

std::string ffmpegError(int code) {
  char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buffer, sizeof buffer);
  return buffer;
}

}  // namespace rw
