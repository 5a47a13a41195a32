// The data link file reader, its init-string parser and the mapping of the init string to the
// ODBC connection strings of the SQL Server providers and of MSDASQL, on any file.
//
// Every failure is EDatabaseError, and one of the reader names the file. Before the mapping
// runs, each password key gets a value wrapped in a mark the file itself cannot hold (the
// reader refuses control characters): no message may show the mark. A connection string that
// is made must give the password back, whole, as the one PWD of the string, and no key twice.

#include "db/DataLink.h"
#include "db/Errors.h"
#include "db/odbc/OdbcConnectionString.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QString kMark = QStringLiteral("\x01pw\x02");

[[noreturn]] void Fail(const char* what, const QString& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.toUtf8().constData());
  std::abort();
}

struct Folder {
  QTemporaryDir dir;
  QString path = QDir(dir.path()).filePath(QStringLiteral("fuzz.udl"));
};

void CheckMessage(const QString& message) {
  if (message.contains(kMark)) Fail("a message shows the password", message);
}

// The connection string's pairs as the driver manager reads them: the password must come back
// as given, and only once. A trusted login that the mapping made has none; a Trusted_Connection
// inside the driver's own Extended Properties is the driver's affair, and the password given
// beside it still goes on.
void CheckConnectionString(const QString& cs, const QString& password, bool wantPassword,
                           bool fromMapping) {
  const QList<db::odbc::OdbcPair> pairs = db::odbc::SplitOdbcConnectionString(cs);
  QStringList keys;
  int passwords = 0;
  for (const db::odbc::OdbcPair& p : pairs) {
    if (fromMapping && keys.contains(p.key)) Fail("a key is given twice", p.key + u'\n' + cs);
    keys << p.key;
    if (fromMapping && p.key == QLatin1String("trusted_connection")) wantPassword = false;
    if (p.key == QLatin1String("pwd")) {
      ++passwords;
      if (p.value != password) Fail("the password is not given back as it was", cs);
    }
  }
  if (passwords != (wantPassword ? 1 : 0))
    Fail("the connection string does not hold the password once", cs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  {
    QFile file(folder.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size))
      Fail("cannot write the data link file", folder.path);
  }
  db::DataLink link;
  try {
    link = db::DataLink::Read(folder.path);
  } catch (const db::EDatabaseError& e) {
    if (!e.Message().contains(QDir::toNativeSeparators(folder.path)))
      Fail("a message of the reader does not name the file", e.Message());
    return 0;
  }

  db::InitString init = link.init;
  QString password = kMark + kMark;
  bool planted = false;
  for (const char* key : {"password", "pwd"}) {
    if (!init.Has(QLatin1String(key))) continue;
    password = kMark + init.Value(QLatin1String(key)) + kMark;
    init.Set(QLatin1String(key), password);
    planted = true;
  }
  if (!planted) init.Set(QStringLiteral("password"), password);

  QString provider = init.Value(QStringLiteral("provider")).trimmed();
  if (provider.isEmpty()) provider = QStringLiteral("SQLOLEDB.1");
  try {
    const db::odbc::OdbcTarget target = db::odbc::SqlServerTarget(init, provider);
    CheckConnectionString(target.connectionString, password, true, true);
  } catch (const db::EDatabaseError& e) {
    CheckMessage(e.Message());
  }
  try {
    const db::odbc::OdbcTarget target = db::odbc::MsdasqlTarget(init, QStringLiteral("MSDASQL"));
    // Extended Properties are the driver's own text, passed on as written: keys may repeat.
    CheckConnectionString(target.connectionString, init.Value(QStringLiteral("password")),
                          init.Has(QStringLiteral("password")), false);
  } catch (const db::EDatabaseError& e) {
    CheckMessage(e.Message());
  }
  return 0;
}
