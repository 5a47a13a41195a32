/*
 * Picks one rowid in a subquery and writes that row; when nothing matches, the subquery is NULL
 * and no row changes.
 */
#include "db/sql/OneRowSql.h"

namespace db::sql {

// All places are filled in one pass, so a "%1" inside an argument stays as it is.
QString SqliteUpdateOneRow(const QString& table, const QString& assignments, const QString& where) {
  return QStringLiteral("UPDATE %1 SET %2 WHERE rowid = (SELECT rowid FROM %1 WHERE %3 LIMIT 1)")
      .arg(table, assignments, where);
}

QString SqliteDeleteOneRow(const QString& table, const QString& where) {
  return QStringLiteral("DELETE FROM %1 WHERE rowid = (SELECT rowid FROM %1 WHERE %2 LIMIT 1)")
      .arg(table, where);
}

}  // namespace db::sql
