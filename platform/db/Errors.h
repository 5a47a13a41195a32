#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace db {

/// Base of every failure the program raises. Failures travel as C++ exceptions through our own
/// code only; the points where Qt calls into us catch them and hand them to the application
/// object, which shows Message() in its error box.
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

/// A failure of the data access layer or of the server (its own text as the message).
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EDatabaseError"; }
};

/// A value that cannot be turned into the type asked for (a NULL read as text).
class EVariantTypeCastError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EVariantTypeCastError"; }
};

/// Text that cannot be read as a value of a field ("'x' is not a valid integer value").
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EConvertError"; }
};

/// The silent abort: ends an operation without any message being shown.
class EAbort : public Exception {
 public:
  EAbort() : Exception(QStringLiteral("Operation aborted")) {}
  const char* ClassName() const override { return "EAbort"; }
};

}  // namespace db
