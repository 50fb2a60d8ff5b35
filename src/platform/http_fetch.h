// One HTTP or HTTPS GET on libcurl, bounded in time, size and redirects. Only http:// and
// https:// addresses are fetched, on the first request and on every redirect.
#pragma once

#include <cstddef>
#include <string>

namespace rw {

struct FetchLimits {
  long connectTimeoutMs = 10'000;
  long totalTimeoutMs = 30'000;
  std::size_t maxBytes = 16u * 1024 * 1024;  // the body, after any content decoding
  int maxRedirects = 5;
};

enum class FetchFailure {
  None,        // a response arrived; see status
  BadAddress,  // empty, malformed, or not http/https: nothing was sent
  Network,     // no usable response: connection, time-out, TLS, too many redirects
  TooLarge,    // the body grew past maxBytes; the transfer was stopped
};

struct FetchReply {
  FetchFailure failure = FetchFailure::None;
  long status = 0;     // HTTP status of the final response (0 without one)
  std::string body;    // raw bytes of the final response
  std::string detail;  // what went wrong, in plain English (empty on success)
};

// Blocks until the response is complete or a limit is hit. Safe to call from any thread.
FetchReply fetchUrl(const std::string& address, const FetchLimits& limits = {});

// True for an address fetchUrl would send: http:// or https:// (any letter case) and a host.
bool isFetchableAddress(const std::string& address);

}  // namespace rw
