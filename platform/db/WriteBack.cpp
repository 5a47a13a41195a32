/*
 * Builds one parameterized INSERT, UPDATE or DELETE from a RowSet's column metadata and sends it
 * through Run, which commits only when one row was touched. Update and Delete share Where, which
 * finds the row by the values still held in the store and reports whether key columns were used.
 * With keys a plain statement will do; without them the driver supplies a statement limited to one
 * row.
 */
#include "db/WriteBack.h"

#include "db/DbMessages.h"
#include "db/Driver.h"
#include "db/Errors.h"
#include "db/Transaction.h"

#include <QStringList>

namespace db {

bool WriteBack::CanWrite(const RowSet& rows) {
  const QString table = rows.BaseTable();
  if (table.isEmpty() || rows.ColumnCount() == 0) return false;
  // BaseTable skips columns that have no table, so each column is checked again here: one computed
  // column makes the whole result unwritable.
  for (const ColumnInfo& c : rows.Columns()) {
    if (c.baseColumn.isEmpty() || c.baseTable.compare(table, Qt::CaseInsensitive) != 0)
      return false;
  }
  return true;
}

QString WriteBack::QuotedTable() const {
  return driver_.QuoteIdentifier(rows_.BaseTable());
}

QString WriteBack::QuotedColumn(int column) const {
  return driver_.QuoteIdentifier(rows_.Columns()[static_cast<size_t>(column)].baseColumn);
}

QString WriteBack::Where(size_t storeRow, const std::vector<uint8_t>* changed, Params& params,
                         bool& byKey) const {
  byKey = false;
  // One key column anywhere in the result is enough to switch to the search by key.
  for (const ColumnInfo& c : rows_.Columns()) byKey = byKey || c.isKey;
  QStringList conditions;
  for (int c = 0; c < rows_.ColumnCount(); ++c) {
    const bool wasChanged = changed != nullptr && (*changed)[static_cast<size_t>(c)] != 0;
    // With key Id = 7 and Name changed from A to B, the condition asks for Id 7 and Name A. If the
    // name has changed in the table meanwhile, no row matches and Run raises the failure instead
    // of overwriting it.
    if (byKey && !rows_.Columns()[static_cast<size_t>(c)].isKey && !wasChanged) continue;
    const Column& data = rows_.Data(c);
    if (data.IsNull(storeRow)) {
      // In SQL a comparison with NULL is never true, so NULL needs its own test and adds no
      // parameter.
      conditions << QuotedColumn(c) + QStringLiteral(" IS NULL");
    } else {
      conditions << driver_.EqualsSql(QuotedColumn(c), data.Type());
      params.push_back(data.Get(storeRow));
    }
  }
  return conditions.join(QStringLiteral(" AND "));
}

void WriteBack::Update(size_t storeRow, const std::vector<Variant>& values,
                       const std::vector<uint8_t>& changed) {
  QStringList assignments;
  Params params;
  for (int c = 0; c < rows_.ColumnCount(); ++c) {
    if (changed[static_cast<size_t>(c)] == 0) continue;
    assignments << QuotedColumn(c) + QStringLiteral(" = ?");
    params.push_back(values[static_cast<size_t>(c)]);
  }
  if (assignments.isEmpty()) return;
  bool byKey = false;
  // Parameters bind by position: the new values are already in `params`, and Where appends the
  // original ones after them, as WHERE follows SET.
  const QString where = Where(storeRow, &changed, params, byKey);
  const QString set = assignments.join(QStringLiteral(", "));
  Run(byKey ? QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(QuotedTable(), set, where)
            : driver_.UpdateOneRowSql(QuotedTable(), set, where),
      params);
}

void WriteBack::Insert(const std::vector<Variant>& values) {
  QStringList columns;
  QStringList markers;
  Params params;
  for (int c = 0; c < rows_.ColumnCount(); ++c) {
    const Variant& v = values[static_cast<size_t>(c)];
    if (v.IsNull() && rows_.Columns()[static_cast<size_t>(c)].readOnly) continue;
    columns << QuotedColumn(c);
    markers << QStringLiteral("?");
    params.push_back(v);
  }
  // Reached when each column is read-only and NULL; an empty column list would not be valid SQL.
  if (columns.isEmpty())
    return Run(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuotedTable()), params);
  Run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
          .arg(QuotedTable(), columns.join(QStringLiteral(", ")),
               markers.join(QStringLiteral(", "))),
      params);
}

void WriteBack::Delete(size_t storeRow) {
  Params params;
  bool byKey = false;
  const QString where = Where(storeRow, nullptr, params, byKey);
  Run(byKey ? QStringLiteral("DELETE FROM %1 WHERE %2").arg(QuotedTable(), where)
            : driver_.DeleteOneRowSql(QuotedTable(), where),
      params);
}

void WriteBack::Run(const QString& statement, const Params& params) {
  Transaction transaction(driver_);
  const int64_t touched = driver_.Execute(statement, params);
  // Throwing before Commit leaves `transaction` to roll back as it goes out of scope.
  if (touched != 1)
    throw EDatabaseError(QString::fromLatin1(touched == 0 ? msg::kRowNotFound : msg::kTooManyRows));
  transaction.Commit();
}

}  // namespace db
