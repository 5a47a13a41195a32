#pragma once

#include "db/ChunkedVector.h"
#include "db/ColumnInfo.h"
#include "db/StoreMemory.h"
#include "db/TextArena.h"
#include "db/Variant.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace db {

/// One column of a result, held compactly: a typed vector (no variant per cell), a null flag
/// per row, and texts as UTF-8 in an arena. The vectors and the arena grow in chunks, so that
/// reading a million rows never copies what was read before. Rows are appended while reading;
/// a value may be replaced later (the new text goes to the arena's end and the replaced one
/// stays there as garbage, which is fine for the few rows a user edits).
class Column {
 public:
  /// The column's memory comes from `memory` when it is given.
  explicit Column(ColumnType type, StoreMemory* memory = nullptr);

  ColumnType Type() const { return type_; }
  size_t Size() const { return nulls_.Size(); }
  void Reserve(size_t rows);

  bool IsNull(size_t row) const { return nulls_[row] != 0; }
  int64_t Int(size_t row) const { return ints_[row]; }
  double Float(size_t row) const { return floats_[row]; }
  DateTime Date(size_t row) const { return DateTime{ints_[row]}; }
  bool Bool(size_t row) const { return ints_[row] != 0; }
  std::string_view Utf8(size_t row) const {
    const Span s = spans_[row];
    return s.length == 0 ? std::string_view() : std::string_view(arena_.At(s.offset), s.length);
  }
  QString Text(size_t row) const;
  /// The cell as a Variant (Integer and Boolean as Int, DateTime as Date, texts as String).
  Variant Get(size_t row) const;

  void AppendNull();
  void AppendInt(int64_t v) {
    ints_.PushBack(v);
    nulls_.PushBack(0);
  }
  void AppendFloat(double v) {
    floats_.PushBack(v);
    nulls_.PushBack(0);
  }
  void AppendDate(DateTime v) {
    ints_.PushBack(v.msecs);
    nulls_.PushBack(0);
  }
  void AppendUtf8(const char* data, size_t length);
  void AppendText(const QString& text);
  /// Appends a Variant, converting it to the column's kind; throws EVariantTypeCastError when
  /// it cannot be.
  void Append(const Variant& value);
  /// Replaces a cell with a Variant, converted as by Append.
  void Set(size_t row, const Variant& value);
  /// Drops the rows from `rows` on (their texts stay in the arena), to undo a partial append.
  void Truncate(size_t rows);

  /// Bytes held by this column (the vectors' and the arena's capacity).
  size_t MemoryBytes() const;

 private:
  struct Span {
    uint32_t offset;
    uint32_t length;
  };

  ColumnType type_;
  ChunkedVector<uint8_t> nulls_;
  ChunkedVector<int64_t> ints_;   // Integer, DateTime (msecs), Boolean
  ChunkedVector<double> floats_;  // Float
  ChunkedVector<Span> spans_;     // String, WideString, Blob
  TextArena arena_;
};

}  // namespace db
