#include "platform/http_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace rw {
namespace {

void initialiseCurlOnce() {
  static const bool done = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)done;
}

struct Sink {
  std::string* body;
  std::size_t maxBytes;
  bool overflow = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  if (sink->body->size() + n > sink->maxBytes) {
    sink->overflow = true;
    return 0;  // curl stops the transfer with a write error
  }
  sink->body->append(data, n);
  return n;
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
  std::size_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    if (i >= s.size() ||
        std::tolower(static_cast<unsigned char>(s[i])) != static_cast<unsigned char>(prefix[i]))
      return false;
  }
  return true;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

}  // namespace

bool isFetchableAddress(const std::string& address) {
  std::size_t hostStart = 0;
  if (startsWithNoCase(address, "http://")) {
    hostStart = 7;
  } else if (startsWithNoCase(address, "https://")) {
    hostStart = 8;
  } else {
    return false;
  }
  // Control characters and spaces have no place in an address; curl would reject some and
  // pass others on to the server.
  if (std::any_of(address.begin(), address.end(),
                  [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
    return false;
  return hostStart < address.size() && address[hostStart] != '/';
}

FetchReply fetchUrl(const std::string& address, const FetchLimits& limits) {
  FetchReply reply;
  if (!isFetchableAddress(address)) {
    reply.failure = FetchFailure::BadAddress;
    reply.detail = "only http:// and https:// addresses can be read";
    return reply;
  }
  initialiseCurlOnce();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    reply.failure = FetchFailure::Network;
    reply.detail = "the HTTP client could not start";
    return reply;
  }
  Sink sink{&reply.body, limits.maxBytes};
  char errorBuffer[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, limits.maxRedirects)));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
  // Signals would disturb the caller's threads; time-outs work without them.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Runeweave Pro");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);

  const CURLcode code = curl_easy_perform(c);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
  if (sink.overflow || code == CURLE_FILESIZE_EXCEEDED) {
    reply.failure = FetchFailure::TooLarge;
    reply.detail = limits.maxBytes >= 1024 * 1024
                       ? "the page is larger than " +
                             std::to_string(limits.maxBytes / (1024 * 1024)) + " MB"
                       : "the page is larger than " + std::to_string(limits.maxBytes) + " bytes";
    reply.body.clear();
    return reply;
  }
  if (code != CURLE_OK) {
    reply.failure = FetchFailure::Network;
    reply.detail = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code);
    reply.body.clear();
    return reply;
  }
  return reply;
}

}  // namespace rw
