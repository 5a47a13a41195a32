#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

namespace support {

/// One audit record as a test writes it; std::nullopt is NULL.
struct AuditRow {
  std::optional<QString> EvDate;
  std::optional<QString> Login;
  int Oper = 1;
  int ProjID = 0;  ///< the tests' record id
  int SmObjID = 0;
  int SmType = 1;
  std::optional<QString> LogText;
};

/// A directory of its own that is the current one while the object lives (the window names
/// its data link file without a directory), with the SQLite file j4ptest.db and the data link
/// file j4ptest.udl. Rows are written and read back with SQLite's own API, apart from the
/// program's data layer.
class AuditDir {
 public:
  AuditDir();
  ~AuditDir();
  AuditDir(const AuditDir&) = delete;
  AuditDir& operator=(const AuditDir&) = delete;

  QString Dir() const { return dir_.path(); }
  QString DbPath() const;
  QString UdlPath() const;

  /// The audit table holding exactly these rows, and the data link file.
  void Create(const QList<AuditRow>& rows);
  /// The demo maker's database of `rows` records and its data link file.
  void MakeDemo(int rows);
  /// The data link file (8-bit) with `initString`: by default naming j4ptest.db beside it.
  void WriteDataLink(const char* initString = "Provider=SQLite;Data Source=j4ptest.db") const;

  void Exec(const QString& sql) const;
  /// Every row of `sql`, each column as text; NULL reads as "<NULL>".
  QList<QStringList> Query(const QString& sql) const;
  /// The first column of the first row.
  QString Value(const QString& sql) const;
  /// The number of audit records, of those matching `where` when it is given.
  int Count(const QString& where = QString()) const;

 private:
  QTemporaryDir dir_;
  QString previousDir_;
};

}  // namespace support
