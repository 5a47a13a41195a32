#pragma once

#include "core/Exception.h"

namespace db {

/// A failure of the data access layer or of the server (its own text as the message). Where
/// the driver gives them, it carries the failure's codes too, so that code that must tell one
/// failure from another never reads the message: the SQLSTATE (ODBC's five characters) and the
/// native code (the server's error number, SQLite's extended result code). A failure of the
/// layer's own carries neither.
class EDatabaseError : public core::Exception {
 public:
  explicit EDatabaseError(QString message, QString sqlState = QString(), int nativeCode = 0)
      : Exception(std::move(message)), sqlState_(std::move(sqlState)), nativeCode_(nativeCode) {}
  const char* ClassName() const override { return "EDatabaseError"; }

  /// Empty when the driver gave none.
  const QString& SqlState() const { return sqlState_; }
  /// 0 when the driver gave none.
  int NativeCode() const { return nativeCode_; }

 private:
  QString sqlState_;
  int nativeCode_ = 0;
};

/// A command that was to give a set of rows and gave none.
class ENoResultSet : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

/// A value that cannot be turned into the type asked for (a NULL read as text).
class EVariantTypeCastError : public core::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EVariantTypeCastError"; }
};

/// Text that cannot be read as a value of a field ("'x' is not a valid integer value").
class EConvertError : public core::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EConvertError"; }
};

}  // namespace db
