#pragma once

#include <QString>

namespace db::sql {

/// SQLite's writes of one row among several that match `where` (a condition that may hold '?'
/// markers): identical rows are told apart by their rowid, and the first that matches is the
/// one written. Both the embedded engine and a SQLite database behind ODBC take them.
QString SqliteUpdateOneRow(const QString& table, const QString& assignments, const QString& where);
QString SqliteDeleteOneRow(const QString& table, const QString& where);

}  // namespace db::sql
