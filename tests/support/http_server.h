// A tiny HTTP server on 127.0.0.1 for tests: one thread, one connection at a time, a
// handler that turns each request line into a raw response.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace rw::test {

class TestHttpServer {
 public:
  // Gets the request line ("GET /path HTTP/1.1"); returns the raw response to send, or an
  // empty string to keep the connection open without ever answering.
  using Handler = std::function<std::string(const std::string& requestLine)>;

  explicit TestHttpServer(Handler handler);
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" + path.
  std::string url(const std::string& path) const;
  int requestCount() const { return requests_.load(); }

  // A complete response with Content-Length and "Connection: close".
  static std::string response(int status, const std::string& body,
                              const std::string& extraHeaders = "");

 private:
  void serve();

  Handler handler_;
  int listenFd_ = -1;
  int wakePipe_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::vector<int> silent_;  // connections held open without an answer
  std::thread thread_;
};

}  // namespace rw::test
