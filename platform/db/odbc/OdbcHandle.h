#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <QString>
#include <QStringList>

namespace db::odbc {

// unixODBC's SQLWCHAR is UTF-16, the same code units as QString.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "SQLWCHAR must be a UTF-16 code unit");

/// A QString as the wide-character argument of an ODBC call (valid while `s` lives unchanged).
inline SQLWCHAR* W(const QString& s) {
  return reinterpret_cast<SQLWCHAR*>(
      const_cast<char16_t*>(reinterpret_cast<const char16_t*>(s.utf16())));
}

inline QString FromW(const SQLWCHAR* s, qsizetype length) {
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(s), length);
}

/// Texts that must never show in a message (the connection's password).
class Secrets {
 public:
  void Add(const QString& secret);
  QString Redact(QString text) const;

 private:
  QStringList secrets_;
};

/// One owned ODBC handle, freed when it goes.
class Handle {
 public:
  Handle() = default;
  /// Allocates a handle of `type` under `parent`; throws EDatabaseError when it cannot.
  Handle(SQLSMALLINT type, SQLHANDLE parent);
  ~Handle();
  Handle(Handle&& other) noexcept;
  Handle& operator=(Handle&& other) noexcept;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  SQLHANDLE Get() const { return handle_; }
  SQLSMALLINT Type() const { return type_; }

 private:
  void Free();

  SQLSMALLINT type_ = 0;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

/// The handle's diagnostic records, one line each: the driver's text and "(SQLSTATE xxxxx)".
QString Diagnostics(SQLSMALLINT type, SQLHANDLE handle, const Secrets& secrets);

/// Throws EDatabaseError with the handle's diagnostics when `rc` reports a failure, or a
/// success "with information" that is more than a warning; its SQLSTATE and native code are
/// those of the first record that is more than a warning. `call` names the ODBC function for
/// a failure that comes without any diagnostic.
void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* call,
           const Secrets& secrets);
inline void Check(SQLRETURN rc, const Handle& h, const char* call, const Secrets& secrets) {
  Check(rc, h.Type(), h.Get(), call, secrets);
}

}  // namespace db::odbc
