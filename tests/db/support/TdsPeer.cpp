/*
 * Plays the server side of the TDS protocol on a loopback port, so that a client can be tested
 * without a real server. Tokens builds the bytes of an answer, and LoopbackPeer reads whole
 * messages, records them and sends back what the script returns for each. One thread serves
 * connections one after another and also runs the script. The captured login and the requests are
 * shared with the test's thread under a mutex, and a stop flag ends the waiting.
 */
#include "TdsPeer.h"

#include "support/Loopback.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace support {

// The socket is bound to get a port number but never listens, and is closed at once, so a
// connection to that port is refused unless something else has taken it since.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int port = BindLoopback(fd);
  ::close(fd);
  return port;
}

// ---- Tokens

Tokens& Tokens::Done(uint16_t status, uint64_t count, unsigned char token) {
  U8(token);
  U16(status);
  U16(0xC1);  // the command: SELECT; FreeTDS does not look at it
  // The count goes out as eight bytes, lowest first: 23 becomes 23 and seven zeros.
  for (int i = 0; i < 8; ++i) U8(static_cast<unsigned char>(count >> (8 * i)));
  return *this;
}

// A leading '$' marks a text column and is not sent: "$Login" is text named Login, "Oper" an
// integer. The kinds are remembered for Row, so this must come before the rows it describes.
Tokens& Tokens::Columns(std::initializer_list<const char*> names) {
  U8(0x81);
  U16(static_cast<uint16_t>(names.size()));
  kinds_.clear();
  for (const char* name : names) {
    const bool text = name[0] == '$';
    kinds_.push_back(text);
    U16(0);  // user type (4 bytes)
    U16(0);
    U16(0x0001);  // nullable
    if (text) {
      U8(0xE7);
      // The length is in bytes, so the column holds up to 100 UTF-16 units.
      U16(200);
      for (unsigned char c : {0x09, 0x04, 0xD0, 0x00, 0x34}) U8(c);  // a Latin1 collation
    } else {
      U8(0x26);  // INTN, 4 bytes, so that a NULL can be sent
      U8(4);
    }
    BVarchar(QString::fromUtf8(text ? name + 1 : name));
  }
  return *this;
}

// Takes one value per column, in the order given to Columns; a null pointer stands for NULL.
Tokens& Tokens::Row(std::initializer_list<const char*> values) {
  U8(0xD1);
  size_t i = 0;
  for (const char* v : values) {
    const bool text = kinds_[i++];
    if (text && v == nullptr) {
      // This length marks NULL; an empty text has length 0 instead.
      U16(0xFFFF);
    } else if (text) {
      const QString s = QString::fromUtf8(v);
      U16(static_cast<uint16_t>(s.size() * 2));
      Utf16(s);
    } else if (v == nullptr) {
      // For a nullable integer, length 0 is the NULL.
      U8(0);
    } else {
      U8(4);
      const uint32_t n = static_cast<uint32_t>(std::atoi(v));
      // Lowest byte first: "258" is sent as 2, 1, 0, 0.
      for (int k = 0; k < 4; ++k) U8(static_cast<unsigned char>(n >> (8 * k)));
    }
  }
  return *this;
}

Tokens& Tokens::Error(uint32_t number, const char* text) {
  // Built apart because its length in bytes goes before it. The message inside has its own length,
  // counted in characters.
  Tokens body;
  for (int k = 0; k < 4; ++k) body.U8(static_cast<unsigned char>(number >> (8 * k)));
  body.U8(1);   // state
  body.U8(16);  // class: an error
  const QString message = QString::fromUtf8(text);
  body.U16(static_cast<uint16_t>(message.size()));
  body.Utf16(message);
  body.BVarchar(QStringLiteral("peer"));
  body.BVarchar(QString());
  for (int k = 0; k < 4; ++k) body.U8(k == 0 ? 1 : 0);  // line
  U8(0xAA);
  U16(static_cast<uint16_t>(body.b_.size()));
  b_.insert(b_.end(), body.b_.begin(), body.b_.end());
  return *this;
}

Tokens& Tokens::LoginAck() {
  Tokens body;
  body.U8(1);
  for (unsigned char c : {0x74, 0x00, 0x00, 0x04}) body.U8(c);
  body.BVarchar(QStringLiteral("Microsoft SQL Server"));
  for (unsigned char c : {16, 0, 0x10, 0x00}) body.U8(c);
  U8(0xAD);
  U16(static_cast<uint16_t>(body.b_.size()));
  b_.insert(b_.end(), body.b_.begin(), body.b_.end());
  // A login answer must end with a Done token, so callers need not add one.
  return Done(0, 0);
}

void Tokens::U16(uint16_t v) {
  U8(static_cast<unsigned char>(v & 0xFF));
  U8(static_cast<unsigned char>(v >> 8));
}

void Tokens::Utf16(const QString& s) {
  for (QChar c : s) U16(c.unicode());
}

void Tokens::BVarchar(const QString& s) {
  // The one-byte length counts UTF-16 units, not bytes, and so limits the text to 255.
  U8(static_cast<unsigned char>(s.size()));
  Utf16(s);
}

bool HoldsUtf16(const std::vector<unsigned char>& bytes, const QString& text) {
  std::vector<unsigned char> needle;
  for (QChar c : text) {
    needle.push_back(static_cast<unsigned char>(c.unicode() & 0xFF));
    needle.push_back(static_cast<unsigned char>(c.unicode() >> 8));
  }
  // The match may begin at any byte, odd offsets included, so the text is found wherever it lies
  // in a packet.
  return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
}

// ---- LoopbackPeer

LoopbackPeer::LoopbackPeer(Mode mode, Script script, bool answerCancel)
    : mode_(mode), script_(std::move(script)), answerCancel_(answerCancel) {
  listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
  port_ = BindLoopback(listen_);
  ::listen(listen_, 4);
  // Started last, when the port is already listening: a client may connect as soon as the
  // constructor returns.
  thread_ = std::thread([this] { Serve(); });
}

LoopbackPeer::~LoopbackPeer() {
  // The flag must be set before the join, or the thread could wait for ever. The held sockets are
  // closed only after it, since the thread adds to them.
  stop_ = true;
  thread_.join();
  for (int fd : held_) ::close(fd);
  ::close(listen_);
}

std::optional<LoopbackPeer::Login> LoopbackPeer::Captured() {
  std::lock_guard<std::mutex> lock(mutex_);
  return login_;
}

std::vector<LoopbackPeer::Request> LoopbackPeer::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// Polls in slices of 50 ms so that a stop is noticed even when the client sends nothing. False
// means stop or a failed poll.
bool LoopbackPeer::Wait(int fd) {
  pollfd p{fd, POLLIN, 0};
  while (!stop_) {
    const int r = ::poll(&p, 1, 50);
    if (r > 0) return true;
    if (r < 0) return false;
  }
  return false;
}

bool LoopbackPeer::ReadExact(int fd, unsigned char* out, size_t n) {
  size_t got = 0;
  while (got < n) {
    if (!Wait(fd)) return false;
    // A read may bring fewer bytes than asked for, hence the loop; 0 means the client closed the
    // connection.
    const ssize_t r = ::recv(fd, out + got, n - got, 0);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

bool LoopbackPeer::ReadMessage(int fd, unsigned char& type, std::vector<unsigned char>& payload) {
  payload.clear();
  for (;;) {
    unsigned char header[8];
    if (!ReadExact(fd, header, 8)) return false;
    type = header[0];
    // The length is high byte first and includes the header: bytes 2 and 0 mean 512, which leaves
    // 504 of payload.
    const size_t length = (size_t{header[2]} << 8) | header[3];
    // Without this check the subtraction below would wrap around to a huge size.
    if (length < 8) return false;
    const size_t at = payload.size();
    payload.resize(at + length - 8);
    if (!ReadExact(fd, payload.data() + at, length - 8)) return false;
    // This bit marks the message's last packet; until then payloads are joined.
    if (header[1] & 0x01) return true;
  }
}

void LoopbackPeer::Send(int fd, const std::vector<unsigned char>& tokens) {
  std::vector<unsigned char> packet = {0x04, 0x01, 0, 0, 0, 0, 1, 0};
  packet.insert(packet.end(), tokens.begin(), tokens.end());
  // The length is known only now and counts the eight header bytes: a lone Done of 13 bytes gives
  // 21. Everything goes in one packet, so an answer must fit its two-byte length.
  packet[2] = static_cast<unsigned char>(packet.size() >> 8);
  packet[3] = static_cast<unsigned char>(packet.size() & 0xFF);
  ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL);
}

QString LoopbackPeer::Field(const std::vector<unsigned char>& login, int index, bool scrambled) {
  // The login's table starts at byte 36 with four bytes per entry, an offset and a length in
  // characters; index 8 is at byte 68.
  const size_t at = 36 + 4 * static_cast<size_t>(index);
  const size_t offset = login[at] | (login[at + 1] << 8);
  const size_t chars = login[at + 2] | (login[at + 3] << 8);
  std::u16string text;
  for (size_t i = 0; i < chars; ++i) {
    unsigned char lo = login[offset + 2 * i], hi = login[offset + 2 * i + 1];
    // For example 0xB3 xor 0xA5 is 0x16, and its halves swapped give 0x61, the letter a.
    if (scrambled) {
      // The login hides the password by swapping each byte's halves and xor-ing with 0xA5.
      lo = static_cast<unsigned char>(((lo ^ 0xA5) >> 4) | (((lo ^ 0xA5) & 0x0F) << 4));
      hi = static_cast<unsigned char>(((hi ^ 0xA5) >> 4) | (((hi ^ 0xA5) & 0x0F) << 4));
    }
    text += static_cast<char16_t>(lo | (hi << 8));
  }
  return QString::fromStdU16String(text);
}

void LoopbackPeer::Answer(int fd) {
  unsigned char type = 0;
  std::vector<unsigned char> payload;
  while (ReadMessage(fd, type, payload)) {
    if (type == 0x06) {  // attention: the client cancels what runs
      // Status 0x20 confirms the cancel. With answerCancel_ off the client gets no reply; either
      // way the cancel is not recorded as a request.
      if (answerCancel_) Send(fd, Tokens().Done(0x20, 0).Bytes());
      continue;
    }
    Request request{type, QString(), payload};
    if (type == 0x01 && payload.size() >= 4) {
      // A batch starts with a header block whose first number is the block's own length, so the
      // SQL text begins at that offset. Other message types keep an empty text.
      const size_t headers = payload[0] | (payload[1] << 8) | (payload[2] << 16);
      for (size_t i = headers; i + 1 < payload.size(); i += 2)
        request.text += QChar(static_cast<char16_t>(payload[i] | (payload[i + 1] << 8)));
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Recorded before the answer is sent, so a client that has its answer can already find the
      // request. The lock is released before the script runs, which may therefore call Requests
      // itself.
      requests_.push_back(request);
    }
    const Tokens answer = script_(request);
    // A script that returns nothing leaves the client waiting, with the connection still open.
    if (!answer.Bytes().empty()) Send(fd, answer.Bytes());
  }
}

void LoopbackPeer::Serve() {
  while (Wait(listen_)) {
    const int fd = ::accept(listen_, nullptr, nullptr);
    if (fd < 0) return;
    if (mode_ == Mode::Silent) {
      // Silent mode accepts and never answers; keeping the socket open makes the client wait
      // rather than see a closed connection.
      held_.push_back(fd);
      continue;
    }
    unsigned char type = 0;
    std::vector<unsigned char> payload;
    if (ReadMessage(fd, type, payload) && type == 0x12) {
      // Pre-login answer: a version, and "encryption not supported".
      const unsigned char answer[] = {0x04, 0x01, 0x00, 26,   0, 0, 1, 0,  //
                                      0x00, 0x00, 11,   0x00, 6,           // VERSION
                                      0x01, 0x00, 17,   0x00, 1,           // ENCRYPTION
                                      0xFF, 14,   0,    0,    0, 0, 0, 2};
      ::send(fd, answer, sizeof(answer), MSG_NOSIGNAL);
      // The size check makes sure the table entry for index 8, which ends at byte 72, is there to
      // read.
      if (ReadMessage(fd, type, payload) && type == 0x10 && payload.size() > 72) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          login_ = Login{Field(payload, 1, false), Field(payload, 2, true),
                         Field(payload, 3, false), Field(payload, 8, false)};
        }
        // In a mode that is neither Silent nor Scripted the login is captured and the connection
        // then closed without an acknowledgement.
        if (mode_ == Mode::Scripted) {
          Send(fd, Tokens().LoginAck().Bytes());
          Answer(fd);
        }
      }
    }
    ::close(fd);
  }
}

}  // namespace support
