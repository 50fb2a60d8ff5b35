/*
 * Carries out one bounded GET through a libcurl opened at run time. fetchUrl checks the address,
 * takes the shared table of curl functions, makes an easy handle for this call alone, and curl
 * then pushes the body piece by piece through collect into the reply. The table is filled once per
 * process and only read afterwards, so calls on different threads share nothing that changes here.
 * A reply whose transfer failed comes back with its body emptied.
 */
#include "platform/http_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/dynamic_library.h"

namespace rw {
namespace {

// libcurl and its TLS, Kerberos and LDAP libraries take longer to load than most whole
// runs of the command line need, and only web text uses them: they are loaded at the first
// fetch instead of at start-up. The header still gives the types and constants.
struct CurlLibrary {
  CURLcode (*global_init)(long) = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_perform)(CURL*) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;

  // One pointer stands for all: easy_strerror is bound last, and curlLibrary hands out either a
  // complete table or an empty one.
  bool loaded() const { return easy_strerror != nullptr; }
};

// The static local makes the first caller load the library while others wait, so global_init runs
// once. A failed load is remembered too: later calls get the same empty table without another try.
const CurlLibrary& curlLibrary() {
  static const CurlLibrary curl = [] {
    CurlLibrary c;
    void* library = openLibrary("libcurl.so.4");
    if (library == nullptr) return c;
    // Filled apart from `c`, so that one missing symbol or a failed global_init leaves the
    // returned table empty instead of half bound.
    CurlLibrary bound;
    if (bindSymbol(library, "curl_global_init", bound.global_init) &&
        bindSymbol(library, "curl_easy_init", bound.easy_init) &&
        bindSymbol(library, "curl_easy_setopt", bound.easy_setopt) &&
        bindSymbol(library, "curl_easy_perform", bound.easy_perform) &&
        bindSymbol(library, "curl_easy_getinfo", bound.easy_getinfo) &&
        bindSymbol(library, "curl_easy_cleanup", bound.easy_cleanup) &&
        bindSymbol(library, "curl_easy_strerror", bound.easy_strerror) &&
        bound.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {
      c = bound;
    }
    return c;
  }();
  return curl;
}

// `overflow` tells collect's own stop from other transfer errors.
struct Sink {
  std::string* body;
  std::size_t maxBytes;
  bool overflow = false;
};

// Takes a piece whole or not at all: with maxBytes 10 and 8 held, a piece of 2 fits exactly, while
// a piece of 3 sets `overflow` and adds nothing.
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

// `prefix` must be in lower case, since only the characters of `s` are lowered.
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
  void operator()(CURL* c) const { curlLibrary().easy_cleanup(c); }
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
  const CurlLibrary& api = curlLibrary();
  if (!api.loaded()) {
    reply.failure = FetchFailure::Network;
    reply.detail = "the HTTP client library (libcurl 4) is not installed";
    return reply;
  }
  std::unique_ptr<CURL, CurlDeleter> curl(api.easy_init());
  if (!curl) {
    reply.failure = FetchFailure::Network;
    reply.detail = "the HTTP client could not start";
    return reply;
  }
  Sink sink{&reply.body, limits.maxBytes};
  char errorBuffer[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  api.easy_setopt(c, CURLOPT_URL, address.c_str());
  api.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  api.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  api.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  // curl reads -1 as no limit, so a negative value is raised to 0, which follows no redirect.
  api.easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, limits.maxRedirects)));
  api.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  api.easy_setopt(c, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
  // Signals would disturb the caller's threads; time-outs work without them.
  api.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Stops early when the server announces too large a body; one of unannounced length is caught in
  // collect.
  api.easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  api.easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  api.easy_setopt(c, CURLOPT_USERAGENT, "Runeweave Pro");
  api.easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  api.easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  api.easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);

  const CURLcode code = api.easy_perform(c);
  api.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
  // Tested before the general error: a stop by collect reaches here as a write error and would
  // otherwise be reported as Network.
  if (sink.overflow || code == CURLE_FILESIZE_EXCEEDED) {
    reply.failure = FetchFailure::TooLarge;
    // The division rounds down, so a limit of 1572864 bytes reads as 1 MB.
    reply.detail = limits.maxBytes >= 1024 * 1024
                       ? "the page is larger than " +
                             std::to_string(limits.maxBytes / (1024 * 1024)) + " MB"
                       : "the page is larger than " + std::to_string(limits.maxBytes) + " bytes";
    reply.body.clear();
    return reply;
  }
  if (code != CURLE_OK) {
    reply.failure = FetchFailure::Network;
    reply.detail = errorBuffer[0] != '\0' ? errorBuffer : api.easy_strerror(code);
    reply.body.clear();
    return reply;
  }
  // A 404 or 500 ends here as well, with failure None and its body kept; callers must look at
  // `status`.
  return reply;
}

}  // namespace rw
