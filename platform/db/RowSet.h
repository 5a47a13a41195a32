#pragma once

#include "Variant.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace db {

/// The kind of a result column, as the data set checks it against its fields.
enum class ColumnType {
  Integer,     ///< whole numbers (int, smallint, bigint, ...)
  Float,       ///< approximate and exact decimals
  DateTime,    ///< date, datetime, timestamp
  String,      ///< 8-bit text (char, varchar, text)
  WideString,  ///< Unicode text (nchar, nvarchar, ntext)
  Boolean,
  Blob,
  Unknown,
};

/// The type name a "Type mismatch" message shows for a column kind ("Integer", "DateTime",
/// "String", "WideString", ...).
const char* ColumnTypeName(ColumnType type);

/// What the driver knows of one result column.
struct ColumnInfo {
  QString name;
  ColumnType type = ColumnType::Unknown;
  int size = 0;             ///< declared length of a text column, 0 when unknown
  QString baseTable;        ///< the table the column comes from; empty when unknown
  QString baseColumn;       ///< the column's name in that table; empty when unknown
  bool isKey = false;       ///< part of the base table's primary key
  bool readOnly = false;    ///< computed, or otherwise not writable
};

/// One column of a result, held compactly: a typed vector (no variant per cell), a null flag
/// per row, and texts as UTF-8 in one arena. Rows are appended while reading; a value may be
/// replaced later (the replaced text stays in the arena as garbage, which is fine for the few
/// rows a user edits).
class Column {
 public:
  explicit Column(ColumnType type);

  ColumnType Type() const { return type_; }
  size_t Size() const { return nulls_.size(); }
  void Reserve(size_t rows);

  bool IsNull(size_t row) const { return nulls_[row] != 0; }
  int64_t Int(size_t row) const { return ints_[row]; }
  double Float(size_t row) const { return floats_[row]; }
  DateTime Date(size_t row) const { return DateTime{ints_[row]}; }
  bool Bool(size_t row) const { return ints_[row] != 0; }
  std::string_view Utf8(size_t row) const {
    const Span s = spans_[row];
    return std::string_view(arena_.data() + s.offset, s.length);
  }
  QString Text(size_t row) const;
  /// The cell as a Variant (Integer and Boolean as Int, DateTime as Date, texts as String).
  Variant Get(size_t row) const;

  void AppendNull();
  void AppendInt(int64_t v);
  void AppendFloat(double v);
  void AppendDate(DateTime v);
  void AppendUtf8(const char* data, size_t length);
  void AppendText(const QString& text);
  /// Appends a Variant, converting it to the column's kind; throws EVariantTypeCastError when
  /// it cannot be.
  void Append(const Variant& value);
  /// Replaces a cell with a Variant, converted as by Append.
  void Set(size_t row, const Variant& value);
  /// Drops the rows from `rows` on (their texts stay in the arena), to undo a partial append.
  void Truncate(size_t rows);

  /// Bytes held by this column (vectors' capacity and the arena).
  size_t MemoryBytes() const;

 private:
  struct Span {
    uint32_t offset;
    uint32_t length;
  };
  void StoreText(size_t row, const char* data, size_t length, bool append);

  ColumnType type_;
  std::vector<uint8_t> nulls_;
  std::vector<int64_t> ints_;    // Integer, DateTime (msecs), Boolean
  std::vector<double> floats_;   // Float
  std::vector<Span> spans_;      // String, WideString, Blob
  std::vector<char> arena_;
};

/// A whole result: its column descriptions and the rows, read in full (the static client
/// cursor holds every row on the client).
class RowSet {
 public:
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
  std::vector<ColumnInfo> info_;
  std::vector<Column> data_;
  size_t rows_ = 0;
};

}  // namespace db
