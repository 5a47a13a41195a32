#pragma once

#include <QMap>
#include <QString>
#include <memory>

namespace db {

class Driver;

/// The parameters of a connection as a data link file or a connection string gives them:
/// `key=value` pairs split by ';', values optionally quoted with '"' or '\''. Keys are kept in
/// lower case, so look-ups ignore letter case.
class InitString {
 public:
  /// Parses an init string; throws EDatabaseError on a malformed one (an unterminated quote,
  /// a pair without '=').
  static InitString Parse(const QString& text);

  bool Has(const QString& key) const { return values_.contains(key.toLower()); }
  QString Value(const QString& key) const { return values_.value(key.toLower()); }
  void Set(const QString& key, const QString& value) { values_.insert(key.toLower(), value); }
  const QMap<QString, QString>& Values() const { return values_; }

 private:
  QMap<QString, QString> values_;
};

/// A data link file: where it was found and the init string it holds.
struct DataLink {
  QString path;  ///< absolute path of the file
  InitString init;

  /// Looks for `fileName` in the current directory, then beside the program, and reads it.
  /// Throws EDatabaseError naming the file when it is missing, cannot be read, or is not a
  /// data link file.
  static DataLink Find(const QString& fileName);
  /// Reads one data link file: UTF-16LE with a byte-order mark, or 8-bit/UTF-8 text; a
  /// "[oledb]" line, comment lines beginning with ';', then one init string.
  static DataLink Read(const QString& path);
};

/// Opens the driver a connection asks for. `connectionString` is the connection's own
/// ("FILE NAME=j4ptest.udl", or an init string itself); `defaultProvider` is the connection's
/// Provider, taken when the init string names none.
/// SQL Server providers (SQLOLEDB, SQLOLEDB.1, SQLNCLI, SQLNCLI10, SQLNCLI11, MSOLEDBSQL,
/// MSOLEDBSQL19) go through ODBC to the server; MSDASQL passes its DSN / Extended Properties
/// to ODBC; "SQLite" with Data Source=FILE opens the embedded engine (a relative FILE is
/// relative to the data link file). An unknown provider is a failure that names it.
std::unique_ptr<Driver> OpenDriver(const QString& connectionString, const QString& defaultProvider);

}  // namespace db
