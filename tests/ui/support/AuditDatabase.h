#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace support {

/// A SQLite file j4ptest.db with the audit table J4Protocol, and the data link file
/// j4ptest.udl that names it, in a directory of their own that becomes the current one (the
/// window's connection names the data link file without a directory). Rows are read back with
/// SQLite's own API, apart from the program's data layer.
class AuditDatabase {
 public:
  /// `rows` audit records: EvDate a second apart from 2024-01-09 08:00:00, Login "user<i>",
  /// Oper and SmType cycling through their codes, LogText "text <i>".
  explicit AuditDatabase(int rows = 0);
  ~AuditDatabase();

  QString Dir() const { return dir_.path(); }
  QString DbPath() const;
  void Exec(const QString& sql) const;
  /// Every row of `sql`, each column as text; NULL reads as "<NULL>".
  QList<QStringList> Query(const QString& sql) const;
  /// The first column of the first row.
  QString Value(const QString& sql) const;
  int Count(const QString& where = QString()) const;

 private:
  QTemporaryDir dir_;
  QString previousDir_;
};

}  // namespace support
