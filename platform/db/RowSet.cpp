/*
 * Keeps a result column by column: `info_` and `data_` run in parallel, one entry per column, and
 * `rows_` counts the finished rows. The columns are made with the memory picked up at
 * construction, and SetColumnType uses it again for a replacement column.
 */
#include "db/RowSet.h"

#include "db/Errors.h"

namespace db {

RowSet::RowSet(std::vector<ColumnInfo> columns)
    : memory_(StoreMemory::Current()), info_(std::move(columns)) {
  data_.reserve(info_.size());
  for (const ColumnInfo& c : info_) data_.emplace_back(c.type, memory_.get());
}

int RowSet::IndexOf(const QString& name) const {
  for (size_t i = 0; i < info_.size(); ++i)
    if (info_[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

void RowSet::AppendRow(const std::vector<Variant>& values) {
  if (values.size() != data_.size())
    throw EDatabaseError(
        QStringLiteral("A row of %1 values for %2 columns").arg(values.size()).arg(data_.size()));
  size_t done = 0;
  try {
    for (; done < values.size(); ++done) data_[done].Append(values[done]);
  } catch (...) {
    // Columns before `done` already hold the new value, so each is cut back to `rows_` entries to
    // stay level with the rest.
    for (size_t i = 0; i < done; ++i) data_[i].Truncate(rows_);
    throw;
  }
  ++rows_;
}

void RowSet::SetColumnType(int column, ColumnType type) {
  Column fresh(type, memory_.get());
  fresh.Reserve(data_[column].Size());
  // Old values are not copied, only counted as NULLs, so the row count still matches.
  for (size_t i = 0; i < data_[column].Size(); ++i) fresh.AppendNull();
  data_[column] = std::move(fresh);
  info_[column].type = type;
}

QString RowSet::BaseTable() const {
  QString table;
  for (const ColumnInfo& c : info_) {
    // Computed columns have no base table and don't count against a single one.
    if (c.baseTable.isEmpty()) continue;
    if (table.isEmpty())
      table = c.baseTable;
    else if (table.compare(c.baseTable, Qt::CaseInsensitive) != 0)
      return QString();
  }
  return table;
}

size_t RowSet::MemoryBytes() const {
  size_t bytes = 0;
  for (const Column& c : data_) bytes += c.MemoryBytes();
  return bytes;
}

}  // namespace db
