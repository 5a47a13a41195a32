/*
 * Builds a throwaway SQLite database for a test and gives the test its own way to run SQL on it.
 * The constructor creates the table, fills it, writes the data link file and only then changes the
 * current directory; the destructor changes it back. Each SQL call opens its own connection and
 * closes it on return, so nothing but the file on disk carries state between calls.
 */
#include "AuditDatabase.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace support {

namespace {

struct Connection {
  explicit Connection(const QString& path) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path.toStdString());
  }
  ~Connection() { sqlite3_close_v2(db); }
  sqlite3* db = nullptr;
};

}  // namespace

AuditDatabase::AuditDatabase(int rows) : previousDir_(QDir::currentPath()) {
  if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary directory");
  Exec(QStringLiteral(
      "CREATE TABLE J4Protocol (EvDate datetime, Login varchar(32), Oper int, ProjID int, "
      "SmObjID int, SmType int, LogText varchar(1024))"));
  if (rows > 0) {
    Connection c(DbPath());
    sqlite3_exec(c.db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(c.db, "INSERT INTO J4Protocol VALUES (?,?,?,?,?,?,?)", -1, &st, nullptr);
    for (int i = 0; i < rows; ++i) {
      const int secs = i;
      // The row number is an offset in seconds from 08:00:00: i = 3725 gives 09:02:05. The day is
      // fixed, so the hour stays valid for i below 57600.
      const QByteArray date = QStringLiteral("2024-01-09 %1:%2:%3")
                                  .arg(8 + secs / 3600, 2, 10, QLatin1Char('0'))
                                  .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                                  .arg(secs % 60, 2, 10, QLatin1Char('0'))
                                  .toUtf8();
      const QByteArray login = QStringLiteral("user%1").arg(i).toUtf8();
      const QByteArray text = QStringLiteral("text %1").arg(i).toUtf8();
      // SQLITE_TRANSIENT makes SQLite copy the bytes, since these buffers die at the end of each
      // pass.
      sqlite3_bind_text(st, 1, date.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, login.constData(), -1, SQLITE_TRANSIENT);
      // Codes run 1 to 23 here and 1 to 13 for SmType, so row 23 has Oper 1 again but SmType 11.
      sqlite3_bind_int(st, 3, 1 + i % 23);
      sqlite3_bind_int(st, 4, 100 + i);
      sqlite3_bind_int(st, 5, 1000 + i);
      sqlite3_bind_int(st, 6, 1 + i % 13);
      sqlite3_bind_text(st, 7, text.constData(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(c.db));
      // A stepped statement must be reset before it accepts new bindings.
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, nullptr);
  }
  QFile udl(QDir(Dir()).filePath(QStringLiteral("j4ptest.udl")));
  if (!udl.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the data link file");
  udl.write(
      "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
      "Provider=SQLite;Data Source=j4ptest.db\r\n");
  udl.close();
  // The current directory belongs to the whole process, so overlapping instances must be destroyed
  // in reverse order of creation.
  QDir::setCurrent(Dir());
}

AuditDatabase::~AuditDatabase() {
  // This runs before the member dir_ is destroyed, so the process has left the directory by the
  // time it is removed.
  QDir::setCurrent(previousDir_);
}

QString AuditDatabase::DbPath() const {
  return QDir(Dir()).filePath(QStringLiteral("j4ptest.db"));
}

void AuditDatabase::Exec(const QString& sql) const {
  Connection c(DbPath());
  char* error = nullptr;
  if (sqlite3_exec(c.db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
    // The message is copied because sqlite3_free releases SQLite's buffer before the throw.
    const std::string message = error != nullptr ? error : "failed";
    sqlite3_free(error);
    throw std::runtime_error(message);
  }
}

QList<QStringList> AuditDatabase::Query(const QString& sql) const {
  Connection c(DbPath());
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(c.db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(c.db));
  QList<QStringList> rows;
  while (sqlite3_step(st) == SQLITE_ROW) {
    QStringList row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      // The type is tested first because sqlite3_column_text returns a null pointer for NULL.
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

QString AuditDatabase::Value(const QString& sql) const {
  const QList<QStringList> rows = Query(sql);
  return rows.isEmpty() || rows.front().isEmpty() ? QString() : rows.front().front();
}

int AuditDatabase::Count(const QString& where) const {
  QString sql = QStringLiteral("SELECT COUNT(*) FROM J4Protocol");
  // The condition is appended as raw SQL: with 24 rows, "Oper = 1" matches rows 0 and 23 and gives
  // 2.
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  return Value(sql).toInt();
}

}  // namespace support
