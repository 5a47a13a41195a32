#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace core {

/// Base of every failure the program raises, in whichever layer it arises. Failures travel as
/// C++ exceptions through our own code only; the points where Qt calls into us catch them and
/// hand them to the application object, which shows Message() in its error box.
class Exception : public std::exception {
 public:
  explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
  const QString& Message() const { return message_; }
  /// The failure's kind, as the "Application Error" report names it.
  virtual const char* ClassName() const { return "Exception"; }
  const char* what() const noexcept override { return utf8_.constData(); }

 private:
  QString message_;
  QByteArray utf8_;
};

/// The silent abort: ends an operation without any message being shown.
class EAbort : public Exception {
 public:
  EAbort() : Exception(QStringLiteral("Operation aborted")) {}
  const char* ClassName() const override { return "EAbort"; }
};

}  // namespace core
