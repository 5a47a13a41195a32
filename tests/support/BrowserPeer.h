#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace support {

/// A SQL Server Browser on a free UDP port of the loopback: it keeps every request and
/// answers each with `answer` (none when it is empty).
class BrowserPeer {
 public:
  explicit BrowserPeer(std::string answer = std::string());
  ~BrowserPeer();
  BrowserPeer(const BrowserPeer&) = delete;
  BrowserPeer& operator=(const BrowserPeer&) = delete;

  int Port() const { return port_; }
  std::vector<std::string> Requests();
  /// The browser's answer: 0x05, the length in two bytes (low first), the text.
  static std::string Answer(const std::string& text);

 private:
  void Serve();

  std::string answer_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace support
