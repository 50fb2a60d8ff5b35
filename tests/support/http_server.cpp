/*
 * Serves canned HTTP replies from a background thread. The constructor opens the listening socket
 * and a wake-up pipe before it starts serve(), which takes one connection at a time, reads the
 * request head and sends what the handler returns. The destructor writes to the pipe to end that
 * loop.
 */
#include "support/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace rw::test {

TestHttpServer::TestHttpServer(Handler handler) : handler_(std::move(handler)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;  // any free port
  socklen_t len = sizeof addr;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, 16) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
      ::pipe2(wakePipe_, O_CLOEXEC) != 0) {
    ::close(listenFd_);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  // Port 0 let the system choose, and getsockname has filled in the real number.
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { serve(); });
}

TestHttpServer::~TestHttpServer() {
  const char stop = 'x';
  (void)!::write(wakePipe_[1], &stop, 1);
  // Joined before anything is closed, because serve() uses these descriptors and silent_ without a
  // lock.
  thread_.join();
  for (int fd : silent_) ::close(fd);
  ::close(listenFd_);
  ::close(wakePipe_[0]);
  ::close(wakePipe_[1]);
}

std::string TestHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string TestHttpServer::response(int status, const std::string& body,
                                     const std::string& extraHeaders) {
  return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

void TestHttpServer::serve() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Read the head of the request (bounded), waking up for the stop signal too.
    std::string request;
    char buffer[4096];
    bool stopped = false;
    // Ends at the blank line after the headers, at 64 KiB, or after 5 seconds without data.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
      pollfd in[2] = {{fd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
      if (::poll(in, 2, 5000) <= 0) break;
      if (in[1].revents != 0) {
        stopped = true;
        break;
      }
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    if (stopped) {
      ::close(fd);
      return;
    }
    // Counted before the reply goes out, so a client holding its answer finds its request in the
    // count.
    ++requests_;
    const std::string reply = handler_(request.substr(0, request.find("\r\n")));
    if (reply.empty()) {
      // Stays open until the destructor closes it.
      silent_.push_back(fd);
      continue;
    }
    for (std::size_t sent = 0; sent < reply.size();) {
      // send may take only part of the reply. MSG_NOSIGNAL turns a client that has gone into an
      // error instead of a SIGPIPE.
      const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
  }
}

}  // namespace rw::test
