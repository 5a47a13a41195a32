/*
 * Answers UDP datagrams from a thread of its own until the object is destroyed. The socket is
 * bound before the thread starts, so the port is known when the constructor returns. Both threads
 * use requests_, hence the mutex; answer_ is set before the thread exists and doesn't change
 * afterwards.
 */
#include "BrowserPeer.h"

#include "Loopback.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace support {

BrowserPeer::BrowserPeer(std::string answer) : answer_(std::move(answer)) {
  fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
  port_ = BindLoopback(fd_);
  thread_ = std::thread([this] { Serve(); });
}

// The join comes before the close, so Serve can't poll a closed descriptor. It waits 50 ms at most
// in one poll before it looks at stop_ again.
BrowserPeer::~BrowserPeer() {
  stop_ = true;
  thread_.join();
  ::close(fd_);
}

std::vector<std::string> BrowserPeer::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// A text of 300 bytes (0x012C) is preceded by 05 2C 01; two length bytes allow for 65535 at most.
std::string BrowserPeer::Answer(const std::string& text) {
  std::string a(1, '\x05');
  a += static_cast<char>(text.size() & 0xFF);
  a += static_cast<char>(text.size() >> 8);
  return a + text;
}

void BrowserPeer::Serve() {
  pollfd p{fd_, POLLIN, 0};
  while (!stop_) {
    if (::poll(&p, 1, 50) <= 0) continue;
    char buffer[2048];
    sockaddr_storage from{};
    socklen_t len = sizeof(from);
    const ssize_t got =
        ::recvfrom(fd_, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (got <= 0) continue;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.emplace_back(buffer, static_cast<size_t>(got));
    }
    if (!answer_.empty())
      ::sendto(fd_, answer_.data(), answer_.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
  }
}

}  // namespace support
