#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <vector>

namespace db::sqlite {

/// One statement or condition in SQLite's dialect and the number of '?' markers it holds.
struct SqlText {
  QByteArray sql;
  int parameters = 0;
};

/// A statement of a batch, translated: it runs only when every condition (the chain of
/// "if (...)" before it, each as a SELECT giving 1 or 0) holds.
struct BatchStatement {
  std::vector<SqlText> conditions;
  SqlText body;
  /// An INSERT, UPDATE or DELETE: a statement that reports the rows it touched.
  bool countsRows = false;
};

/// Splits a batch of the server's dialect into its statements and translates each into
/// SQLite's. A batch needs no separators: a statement starts at select, insert, update,
/// delete, create, drop or if at the outer level, and at ';'. "#name" (temporary table)
/// becomes temp."#name" in lower case, so that its letter case does not matter; [name]
/// becomes "name"; N'text' becomes 'text'; comments become a blank.
std::vector<BatchStatement> ParseBatch(const QString& batch);

/// The '?' markers of a parsed batch, conditions included: the values it must be given.
size_t MarkerCount(const std::vector<BatchStatement>& statements);

}  // namespace db::sqlite
