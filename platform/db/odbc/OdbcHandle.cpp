#include "db/odbc/OdbcHandle.h"

#include "db/Errors.h"

#include <vector>

namespace db::odbc {

void Secrets::Add(const QString& secret) {
  if (!secret.isEmpty() && !secrets_.contains(secret)) secrets_ << secret;
}

QString Secrets::Redact(QString text) const {
  for (const QString& s : secrets_) {
    // A short secret is masked only where it stands alone, so that a one-letter password
    // does not garble every word that holds the letter.
    const bool alone = s.size() < 4;
    for (qsizetype at = text.indexOf(s); at >= 0; at = text.indexOf(s, at)) {
      const qsizetype end = at + s.size();
      const bool free = (at == 0 || !text[at - 1].isLetterOrNumber()) &&
                        (end >= text.size() || !text[end].isLetterOrNumber());
      if (alone && !free) {
        at = end;
        continue;
      }
      text.replace(at, s.size(), QLatin1String("***"));
      at += 3;
    }
  }
  return text;
}

Handle::Handle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
  const SQLRETURN rc = SQLAllocHandle(type, parent, &handle_);
  if (!SQL_SUCCEEDED(rc)) {
    QString why;
    if (parent != SQL_NULL_HANDLE) {
      const SQLSMALLINT parentType = type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
      why = Diagnostics(parentType, parent, Secrets());
    }
    handle_ = SQL_NULL_HANDLE;
    throw EDatabaseError(
        why.isEmpty() ? QStringLiteral("The ODBC driver manager cannot allocate a handle") : why);
  }
}

Handle::~Handle() {
  Free();
}

Handle::Handle(Handle&& other) noexcept : type_(other.type_), handle_(other.handle_) {
  other.handle_ = SQL_NULL_HANDLE;
}

Handle& Handle::operator=(Handle&& other) noexcept {
  if (this != &other) {
    Free();
    type_ = other.type_;
    handle_ = other.handle_;
    other.handle_ = SQL_NULL_HANDLE;
  }
  return *this;
}

void Handle::Free() {
  if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
  handle_ = SQL_NULL_HANDLE;
}

namespace {

/// What the driver says of a failed call: its diagnostic lines, and the codes of the first
/// record that is more than a warning (class 01).
struct Diagnosis {
  QString text;
  bool anyError = false;
  QString sqlState;
  int nativeCode = 0;
};

Diagnosis Collect(SQLSMALLINT type, SQLHANDLE handle, const Secrets& secrets) {
  Diagnosis d;
  QStringList lines;
  std::vector<SQLWCHAR> text(1024);
  for (SQLSMALLINT record = 1; record <= 20; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, text.data(),
                                  static_cast<SQLSMALLINT>(text.size()), &length);
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
      text.resize(static_cast<size_t>(length) + 1);
      rc = SQLGetDiagRecW(type, handle, record, state, &native, text.data(),
                          static_cast<SQLSMALLINT>(text.size()), &length);
    }
    if (!SQL_SUCCEEDED(rc)) break;
    const qsizetype shown = std::min<qsizetype>(length, static_cast<qsizetype>(text.size()) - 1);
    if (!(state[0] == u'0' && state[1] == u'1') && !d.anyError) {
      d.anyError = true;
      d.sqlState = FromW(state, 5);
      d.nativeCode = static_cast<int>(native);
    }
    const QString line = QStringLiteral("%1 (SQLSTATE %2)")
                             .arg(FromW(text.data(), shown).trimmed(), FromW(state, 5));
    // FreeTDS repeats some records word for word.
    if (!lines.contains(line)) lines << line;
  }
  d.text = secrets.Redact(lines.join(u'\n'));
  return d;
}

}  // namespace

QString Diagnostics(SQLSMALLINT type, SQLHANDLE handle, const Secrets& secrets) {
  return Collect(type, handle, secrets).text;
}

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* call,
           const Secrets& secrets) {
  if (rc == SQL_SUCCESS || rc == SQL_NO_DATA) return;
  Diagnosis d = rc == SQL_INVALID_HANDLE ? Diagnosis() : Collect(type, handle, secrets);
  // FreeTDS reports a server error inside a result (a division by zero in a row) as
  // "success with information"; only warnings may pass.
  if (rc == SQL_SUCCESS_WITH_INFO && !d.anyError) return;
  if (d.text.isEmpty())
    d.text =
        QStringLiteral("ODBC call %1 failed (return code %2)").arg(QLatin1String(call)).arg(rc);
  throw EDatabaseError(d.text, d.sqlState, d.nativeCode);
}

}  // namespace db::odbc
