// libFuzzer target: HTTP response handling. A server on 127.0.0.1 answers every request
// with the input as raw bytes (status line, headers, body); the page is then read as web
// text the way the URL box reads it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/workspace.h"
#include "sources/web_text.h"
#include "support/http_server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::string response;
  static rw::test::TestHttpServer server([](const std::string&) {
    // An empty answer would hold the connection open; close it with a bare status line.
    return response.empty() ? std::string("HTTP/1.1 204 No Content\r\n\r\n") : response;
  });
  response.assign(reinterpret_cast<const char*>(data), size);
  rw::Workspace ws;
  ws.panel.setText("URL", server.url("/page.html"));
  rw::FetchLimits limits;
  limits.connectTimeoutMs = 2000;
  limits.totalTimeoutMs = 2000;
  limits.maxBytes = 1 << 20;
  rw::Result<bool> read = rw::ReadURL(ws, limits);
  if (read && *read) {
    for (const auto& line : ws.TextLines)
      if (line.size() < 2) __builtin_trap();
  }
  return 0;
}
