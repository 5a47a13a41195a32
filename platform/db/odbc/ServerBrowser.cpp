/*
 * Finds the TCP port behind a named SQL Server instance by a UDP exchange with the server's
 * browser service, then rewrites the connection target to use it. WithInstancePort drives the work
 * and charges the time spent to the login time-out; LookUpInstancePort resolves the host, sends
 * the request and waits; ReadAnswer judges the datagrams that come back. Nothing is kept between
 * calls: socket and address list live for one lookup and are released by their owners, also when
 * an error is thrown.
 */
#include "db/odbc/ServerBrowser.h"

#include "db/Errors.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace db::odbc {

namespace {

using Clock = std::chrono::steady_clock;

// The browser is asked again each second: a lost datagram then costs a second, not the
// whole time-out.
constexpr int kResendMs = 1000;

// Owns the descriptor so that the returns and throws of the lookup loop close it. A negative
// descriptor from a failed ::socket call is held too, and is not closed.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice.
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

class AddressList {
 public:
  explicit AddressList(addrinfo* list) : list_(list) {}
  ~AddressList() {
    if (list_ != nullptr) ::freeaddrinfo(list_);
  }
  AddressList(const AddressList&) = delete;
  AddressList& operator=(const AddressList&) = delete;
  const addrinfo* First() const { return list_; }

 private:
  addrinfo* list_;
};

// NotOurs keeps the caller waiting, while NoTcp and Port end the lookup at once.
enum class Answer { NotOurs, NoTcp, Port };

// An answer is 0x05, its length in two bytes (low first), then records of the form
// "ServerName;S;InstanceName;I;IsClustered;No;Version;V;tcp;1433;;", one per instance.
Answer ReadAnswer(const unsigned char* data, size_t size, const QString& instance, int* port) {
  if (size < 3 || data[0] != 0x05) return Answer::NotOurs;
  // The stated length is cut to what really arrived, so a truncated datagram is not read past its
  // end. Bytes 0x2C 0x01 mean 0x012C, that is 300.
  const size_t length = std::min<size_t>(data[1] | (data[2] << 8), size - 3);
  const QString text = QString::fromLocal8Bit(reinterpret_cast<const char*>(data + 3),
                                              static_cast<qsizetype>(length));
  Answer result = Answer::NotOurs;
  for (const QString& record : text.split(QLatin1String(";;"))) {
    const QStringList parts = record.split(u';');
    QString name, tcp;
    // Fields come as name and value in turn; a last field without a value is passed over.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
      if (parts[i].compare(QLatin1String("InstanceName"), Qt::CaseInsensitive) == 0)
        name = parts[i + 1];
      else if (parts[i].compare(QLatin1String("tcp"), Qt::CaseInsensitive) == 0)
        tcp = parts[i + 1];
    }
    // One answer may list several instances, so records of the others are skipped.
    if (name.compare(instance, Qt::CaseInsensitive) != 0) continue;
    bool ok = false;
    const int n = tcp.toInt(&ok);
    if (ok && n > 0 && n <= 65535) {
      *port = n;
      return Answer::Port;
    }
    // A missing or unusable port is only remembered here: a later record of the same instance may
    // still give one.
    result = Answer::NoTcp;
  }
  return result;
}

}  // namespace

int ServerBrowserPort() {
  const char* env = std::getenv("J4P_SQL_BROWSER_PORT");
  // An empty variable counts as unset, but a bad value such as 0 or 70000 throws instead of
  // quietly falling back to the default.
  if (env != nullptr && *env != '\0') {
    bool ok = false;
    const int port = QString::fromLatin1(env).toInt(&ok);
    if (ok && port > 0 && port <= 65535) return port;
    throw EDatabaseError(QStringLiteral("J4P_SQL_BROWSER_PORT is not a port number"));
  }
  return 1434;
}

int LookUpInstancePort(const QString& host, const QString& instance, int timeoutMs,
                       const QString& provider) {
  const int browserPort = ServerBrowserPort();
  // Taken before the host name is resolved, so the time that takes counts against the limit as
  // well.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  const int rc = ::getaddrinfo(host.toLocal8Bit().constData(),
                               QByteArray::number(browserPort).constData(), &hints, &found);
  if (rc != 0)
    throw EDatabaseError(QStringLiteral("Provider '%1': the server '%2' cannot be found (%3)")
                             .arg(provider, host, QString::fromLocal8Bit(::gai_strerror(rc))));
  // Takes ownership only after the error check, since the list is set on success alone. It must
  // outlive the loop, which sends to an address inside it.
  const AddressList addresses(found);
  const addrinfo* to = addresses.First();
  const Socket socket(::socket(to->ai_family, SOCK_DGRAM, 0));
  if (socket.Fd() < 0)
    throw EDatabaseError(
        QStringLiteral("Provider '%1': no socket for asking the server '%2' the port of instance "
                       "'%3'")
            .arg(provider, host, instance));
  // The request: 0x04 and the instance's name, ended by a NUL.
  QByteArray request(1, '\x04');
  request += instance.toLocal8Bit();
  request += '\0';
  // A clustered server may answer from another address, so the socket stays unconnected and
  // takes any browser's answer that names the instance.
  auto nextSend = Clock::now();
  unsigned char buffer[4096];
  for (;;) {
    // With a time-out of 2500 ms, requests go out at about 0, 1000 and 2000 ms, and the last wait
    // is about 500 ms.
    const auto now = Clock::now();
    if (now >= deadline) break;
    if (now >= nextSend) {
      ::sendto(socket.Fd(), request.constData(), static_cast<size_t>(request.size()), 0,
               to->ai_addr, to->ai_addrlen);
      nextSend = now + std::chrono::milliseconds(kResendMs);
    }
    // Less than a millisecond left is cut to 0 here; the minimum of 1 given to poll keeps the loop
    // from spinning.
    const auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::min(deadline, nextSend) - now)
            .count();
    pollfd p{socket.Fd(), POLLIN, 0};
    // A time-out and a failed poll both return to the top, where the deadline is checked and a due
    // request is sent again.
    if (::poll(&p, 1, static_cast<int>(std::max<long long>(wait, 1))) <= 0) continue;
    const ssize_t got = ::recv(socket.Fd(), buffer, sizeof(buffer), 0);
    if (got <= 0) continue;
    int port = 0;
    const Answer answer = ReadAnswer(buffer, static_cast<size_t>(got), instance, &port);
    // An answer that is NotOurs falls through to another round without moving the deadline or the
    // next sending time.
    if (answer == Answer::Port) return port;
    if (answer == Answer::NoTcp)
      throw EDatabaseError(
          QStringLiteral("Provider '%1': the instance '%2' on the server '%3' takes no TCP/IP "
                         "connections")
              .arg(provider, instance, host));
  }
  // The seconds in the message are rounded up, so 1500 ms reads as 2 s.
  throw EDatabaseError(
      QStringLiteral("Provider '%1': the server '%2' did not tell the port of the instance '%3' "
                     "within the login time-out of %4 s: no answer for it came from the SQL "
                     "Server Browser (UDP port %5)")
          .arg(provider, host, instance)
          .arg((timeoutMs + 999) / 1000)
          .arg(browserPort));
}

OdbcTarget WithInstancePort(OdbcTarget target, const QString& provider) {
  // Without a named instance there is nothing to look up, and the network is not touched.
  if (target.instance.isEmpty()) return target;
  const auto start = Clock::now();
  const int totalMs = target.loginTimeout * 1000;
  const int port = LookUpInstancePort(target.instanceHost, target.instance, totalMs, provider);
  // The rest is rounded to the nearest second: of 15 s with 2300 ms spent, 13 are left, and with
  // 14800 ms spent the minimum of 1 applies.
  const auto spent =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  target.connectionString +=
      Attribute(QStringLiteral("Port"), QString::number(port), BraceRule::FreeTds);
  // The driver counts whole seconds; it gets at least one, as a time-out of 0 would mean none.
  target.loginTimeout = std::max(1, static_cast<int>((totalMs - spent + 500) / 1000));
  // With the name cleared, passing the result in again returns it unchanged instead of adding a
  // second Port.
  target.instance.clear();
  target.instanceHost.clear();
  return target;
}

}  // namespace db::odbc
