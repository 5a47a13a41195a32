#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace db::odbc {

/// A statement of the form "select <list> from <table> [[as] alias] [where ...] [order by ...]"
/// on one table named by a single identifier: each of its rows is one row of that table.
/// SQL Server names a result column's base table only in browse mode, so this is how the rows
/// of such a statement are known to be writable.
struct PlainSelect {
  QString table;      ///< unquoted
  bool star = false;  ///< the list is "*" (or "alias.*") alone
  /// Per item of the list: the table column it reads, empty for an expression.
  std::vector<QString> columns;
  /// Per item: the name it gives its result column (its alias, else the column).
  std::vector<QString> names;
};

/// The statement read as a plain single-table select; nullopt for anything else (joins,
/// unions, grouping, DISTINCT, TOP, a second statement, a schema-qualified table, ...).
std::optional<PlainSelect> ParsePlainSelect(const QString& sql);

}  // namespace db::odbc
