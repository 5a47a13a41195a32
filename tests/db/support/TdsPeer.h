#pragma once

// A scripted SQL Server on the loopback interface, for the FreeTDS driver's tests: it speaks
// just enough of TDS 7.4 to take a login and answer requests with the tokens a test gives.

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace support {

/// A port on 127.0.0.1 that nobody listens on (asked of the system, then let go).
int ClosedPort();

/// The token stream of a server's answer, built the way TDS 7.4 lays it out.
class Tokens {
 public:
  const std::vector<unsigned char>& Bytes() const { return b_; }
  Tokens& Done(uint16_t status, uint64_t count, unsigned char token = 0xFD);
  /// Columns named with a leading '$' are nvarchar(100), the others int.
  Tokens& Columns(std::initializer_list<const char*> names);
  /// One row; a null pointer is a NULL, texts for text columns, decimal digits for ints.
  Tokens& Row(std::initializer_list<const char*> values);
  Tokens& Error(uint32_t number, const char* text);
  Tokens& LoginAck();

 private:
  void U8(unsigned char c) { b_.push_back(c); }
  void U16(uint16_t v);
  void Utf16(const QString& s);
  void BVarchar(const QString& s);

  std::vector<unsigned char> b_;
  std::vector<bool> kinds_;
};

/// Whether raw bytes hold `text` as UTF-16LE (at any alignment).
bool HoldsUtf16(const std::vector<unsigned char>& bytes, const QString& text);

/// A loopback peer for the FreeTDS driver: silent (it accepts and never answers); one that
/// answers the pre-login, reads the login and hangs up; or one that logs the client in and
/// answers each request with the tokens a script gives for it.
class LoopbackPeer {
 public:
  enum class Mode { Silent, ReadLogin, Scripted };
  struct Login {
    QString user, password, app, database;
  };
  /// A request: 0x01 a batch (its text), 0x03 a procedure call (its bytes).
  struct Request {
    unsigned char type;
    QString text;
    std::vector<unsigned char> bytes;
  };
  using Script = std::function<Tokens(const Request&)>;

  /// A script's empty answer is no answer at all; with `answerCancel` false, a cancel goes
  /// unanswered too.
  explicit LoopbackPeer(Mode mode, Script script = nullptr, bool answerCancel = true);
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  int Port() const { return port_; }
  std::optional<Login> Captured();
  std::vector<Request> Requests();

 private:
  bool Wait(int fd);
  bool ReadExact(int fd, unsigned char* out, size_t n);
  // One TDS message: its packets' payloads up to the one marked last.
  bool ReadMessage(int fd, unsigned char& type, std::vector<unsigned char>& payload);
  static void Send(int fd, const std::vector<unsigned char>& tokens);
  static QString Field(const std::vector<unsigned char>& login, int index, bool scrambled);
  void Answer(int fd);
  void Serve();

  Mode mode_;
  Script script_;
  bool answerCancel_ = true;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::vector<int> held_;
  std::mutex mutex_;
  std::optional<Login> login_;
  std::vector<Request> requests_;
  std::thread thread_;
};

}  // namespace support
