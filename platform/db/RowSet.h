#pragma once

#include "db/Column.h"
#include "db/ColumnInfo.h"

#include <QString>
#include <cstddef>
#include <memory>
#include <vector>

namespace db {

/// A whole result: its column descriptions and the rows, read in full (the static client
/// cursor holds every row on the client).
class RowSet {
 public:
  /// The store's memory is that of the StoreMemory::Use in force on this thread, if any.
  explicit RowSet(std::vector<ColumnInfo> columns);

  const std::vector<ColumnInfo>& Columns() const { return info_; }
  int ColumnCount() const { return static_cast<int>(info_.size()); }
  /// Index of a column by name, compared without regard to letter case; -1 when absent.
  int IndexOf(const QString& name) const;
  size_t RowCount() const { return rows_; }

  Column& Data(int column) { return data_[column]; }
  const Column& Data(int column) const { return data_[column]; }
  /// To be called after a row has been appended to every column.
  void RowAppended() { ++rows_; }
  /// Appends one row of values, one per column; on a failed conversion nothing is appended.
  void AppendRow(const std::vector<Variant>& values);
  /// Gives a column that has held only NULLs so far its kind; for results whose column kinds
  /// show only with their first value.
  void SetColumnType(int column, ColumnType type);

  /// The single base table all columns with a known base table come from; empty when there is
  /// none or more than one.
  QString BaseTable() const;

  size_t MemoryBytes() const;

 private:
  /// Outlives the columns, whose blocks go back to it.
  std::shared_ptr<StoreMemory> memory_;
  std::vector<ColumnInfo> info_;
  std::vector<Column> data_;
  size_t rows_ = 0;
};

}  // namespace db
