/*
 * Sets up a temporary directory with an audit database and its data link file, and reads the table
 * back for a test's checks. Create makes the table through Exec and inserts the rows over a second
 * connection; Count rests on Value, and Value on Query. Each of these steps opens the file anew,
 * so it sees only what earlier ones committed. The current directory belongs to the whole process,
 * so nested objects must end in reverse order to restore it properly.
 */
#include "support/AuditDir.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <stdexcept>

namespace support {

namespace {

// Closes the database at the end of the scope that holds it, also when a failed statement throws
// out of that scope.
struct Connection {
  explicit Connection(const QString& path) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path.toStdString());
    // The program's own connection may be reading at the same moment.
    sqlite3_busy_timeout(db, 5000);
  }
  ~Connection() { sqlite3_close_v2(db); }
  sqlite3* db = nullptr;
};

void BindText(sqlite3_stmt* st, int index, const std::optional<QString>& value) {
  if (!value) {
    sqlite3_bind_null(st, index);
    return;
  }
  const QByteArray utf8 = value->toUtf8();
  // SQLITE_TRANSIENT makes SQLite take its own copy: `utf8` is gone when this function returns,
  // before the statement is stepped.
  sqlite3_bind_text(st, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

}  // namespace

AuditDir::AuditDir() : previousDir_(QDir::currentPath()) {
  if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary directory");
  QDir::setCurrent(Dir());
}

// The process leaves the directory here, before dir_ is destroyed after this body and removes it.
AuditDir::~AuditDir() {
  QDir::setCurrent(previousDir_);
}

QString AuditDir::DbPath() const {
  return QDir(Dir()).filePath(QStringLiteral("j4ptest.db"));
}

QString AuditDir::UdlPath() const {
  return QDir(Dir()).filePath(QStringLiteral("j4ptest.udl"));
}

// The plain CREATE TABLE makes a second call on the same directory throw, since the table is
// already there.
void AuditDir::Create(const QList<AuditRow>& rows) {
  Exec(QStringLiteral(
      "CREATE TABLE J4Protocol (EvDate datetime, Login varchar(32), Oper int, ProjID int, "
      "SmObjID int, SmType int, LogText varchar(1024))"));
  Connection c(DbPath());
  // One transaction around all the inserts spares a commit to disk for each row.
  sqlite3_exec(c.db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(c.db, "INSERT INTO J4Protocol VALUES (?,?,?,?,?,?,?)", -1, &st, nullptr);
  for (const AuditRow& row : rows) {
    BindText(st, 1, row.EvDate);
    BindText(st, 2, row.Login);
    sqlite3_bind_int(st, 3, row.Oper);
    sqlite3_bind_int(st, 4, row.ProjID);
    sqlite3_bind_int(st, 5, row.SmObjID);
    sqlite3_bind_int(st, 6, row.SmType);
    BindText(st, 7, row.LogText);
    if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(c.db));
    // A stepped statement must be reset before it is bound again. Old bindings survive the reset,
    // but each pass sets all seven.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, nullptr);
  WriteDataLink();
}

void AuditDir::MakeDemo(int rows) {
  QProcess maker;
  maker.start(QStringLiteral(J4_DEMO_MAKER),
              {QStringLiteral("--rows"), QString::number(rows), QStringLiteral("--out"), Dir(),
               QStringLiteral("--force")});
  // A maker that can't be started, one still running after 60 seconds, a crash and a non-zero exit
  // code all end in the exception.
  if (!maker.waitForFinished(60000) || maker.exitStatus() != QProcess::NormalExit ||
      maker.exitCode() != 0)
    throw std::runtime_error("the demo maker failed: " +
                             maker.readAllStandardError().toStdString());
}

void AuditDir::WriteDataLink(const char* initString) const {
  QFile udl(UdlPath());
  if (!udl.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error("cannot write the data link file");
  // The bytes go out as they are given, without any conversion, so `initString` must already be in
  // the file's 8-bit encoding.
  udl.write("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n");
  udl.write(initString);
  udl.write("\r\n");
}

void AuditDir::Exec(const QString& sql) const {
  Connection c(DbPath());
  char* error = nullptr;
  if (sqlite3_exec(c.db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
    // Copied first, because sqlite3_free releases the buffer that `error` points to.
    const std::string message = error != nullptr ? error : "failed";
    sqlite3_free(error);
    throw std::runtime_error(message);
  }
}

QList<QStringList> AuditDir::Query(const QString& sql) const {
  Connection c(DbPath());
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(c.db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(c.db));
  QList<QStringList> rows;
  while (sqlite3_step(st) == SQLITE_ROW) {
    QStringList row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      // The type is asked before the text, since sqlite3_column_text may convert the value; a NULL
      // would otherwise read as an empty string.
      if (sqlite3_column_type(st, i) == SQLITE_NULL)
        row << QStringLiteral("<NULL>");
      else
        row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
    }
    rows << row;
  }
  sqlite3_finalize(st);
  return rows;
}

QString AuditDir::Value(const QString& sql) const {
  const QList<QStringList> rows = Query(sql);
  // A null QString means there was no row; a NULL in the first column comes back as the text
  // "<NULL>".
  return rows.isEmpty() || rows.front().isEmpty() ? QString() : rows.front().front();
}

int AuditDir::Count(const QString& where) const {
  QString sql = QStringLiteral("SELECT COUNT(*) FROM J4Protocol");
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  return Value(sql).toInt();
}

}  // namespace support
