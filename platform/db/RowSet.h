#pragma once

#include "StoreMemory.h"
#include "Variant.h"

#include <QString>
#include <cstdint>
#include <cstring>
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
  int size = 0;           ///< declared length of a text column, 0 when unknown
  QString baseTable;      ///< the table the column comes from; empty when unknown
  QString baseColumn;     ///< the column's name in that table; empty when unknown
  bool isKey = false;     ///< part of the base table's primary key
  bool readOnly = false;  ///< computed, or otherwise not writable
};

/// A vector for the column store that grows by whole chunks of 64K elements, so that growing
/// never moves what it holds (no copy, no second set of pages). The first chunk grows as an
/// ordinary vector does, so that a result of a few rows stays a few bytes. The chunks come from
/// `memory` when it is given. T is a trivial type.
template <typename T>
class ChunkedVector {
 public:
  explicit ChunkedVector(StoreMemory* memory = nullptr) : memory_(memory) {}

  static constexpr unsigned kChunkShift = 16;
  static constexpr size_t kChunkSize = size_t{1} << kChunkShift;
  static constexpr size_t kChunkMask = kChunkSize - 1;

  size_t Size() const { return size_; }
  const T& operator[](size_t i) const {
    return chunks_[i >> kChunkShift].template As<T>()[i & kChunkMask];
  }
  T& operator[](size_t i) { return chunks_[i >> kChunkShift].template As<T>()[i & kChunkMask]; }
  void PushBack(T value) {
    if (size_ == capacity_) Grow(size_ + 1);
    (*this)[size_] = value;
    ++size_;
  }
  void Reserve(size_t count) {
    if (count > capacity_) Grow(count);
  }
  /// Keeps the first `count` elements (the storage stays for the rows appended next).
  void Truncate(size_t count) {
    if (count < size_) size_ = count;
  }
  size_t CapacityBytes() const {
    return capacity_ * sizeof(T) + chunks_.capacity() * sizeof(chunks_[0]);
  }

 private:
  void Grow(size_t count) {
    if (capacity_ < kChunkSize) {
      // Only the first chunk is ever reallocated, and only until it is a whole chunk.
      size_t capacity = capacity_ < 64 ? 64 : capacity_ * 2;
      while (capacity < count && capacity < kChunkSize) capacity *= 2;
      if (capacity > kChunkSize) capacity = kChunkSize;
      StoreBlock first(memory_, capacity * sizeof(T));
      if (size_ != 0) std::memcpy(first.As<T>(), chunks_[0].template As<T>(), size_ * sizeof(T));
      if (chunks_.empty())
        chunks_.push_back(std::move(first));
      else
        chunks_[0] = std::move(first);
      capacity_ = capacity;
    }
    while (capacity_ < count) {
      chunks_.emplace_back(memory_, kChunkSize * sizeof(T));
      capacity_ += kChunkSize;
    }
  }

  StoreMemory* memory_;
  std::vector<StoreBlock> chunks_;
  size_t size_ = 0;
  size_t capacity_ = 0;  ///< below one chunk while there is only the first, else whole chunks
};

/// The texts of one column as UTF-8, one after another in blocks of 4 MB. A text never
/// straddles two blocks; one larger than a block gets a block of its own. A text is found by a
/// 32-bit offset into the column's 4 GB of offsets: the block's slot (offset >> 22) and the
/// place in it (offset & mask). Growing never moves a stored text.
class TextArena {
 public:
  /// The blocks come from `memory` when it is given.
  explicit TextArena(StoreMemory* memory = nullptr) : memory_(memory) {}

  static constexpr unsigned kBlockShift = 22;
  static constexpr size_t kBlockBytes = size_t{1} << kBlockShift;
  static constexpr uint32_t kOffsetMask = kBlockBytes - 1;

  /// The first byte of the text that Add gave `offset`; not for an empty text.
  const char* At(uint32_t offset) const {
    return slots_[offset >> kBlockShift] + (offset & kOffsetMask);
  }
  /// Copies a text in at the end and returns its offset (0 for an empty text, which takes no
  /// room). Throws EDatabaseError when the column's 4 GB of offsets are used up.
  uint32_t Add(const char* data, size_t length);
  size_t CapacityBytes() const;

 private:
  uint32_t AddSlow(const char* data, size_t length);
  uint32_t AddLarge(const char* data, size_t length);
  void NewBlock(size_t length);
  void GrowFirstBlock(size_t needed);

  /// One entry per 4 MB of offsets: the block that starts there, null for the rest of a large
  /// text's range.
  std::vector<const char*> slots_;
  StoreMemory* memory_;
  std::vector<StoreBlock> blocks_;
  // Only tail_ changes per text: two counters changed side by side became one vector store
  // whose reload stalled the next text.
  char* tail_ = nullptr;      ///< the next free byte of the block being filled; null before it
  char* limit_ = nullptr;     ///< the end of that block
  char* block_ = nullptr;     ///< its first byte
  uint64_t blockOffset_ = 0;  ///< the offset of its first byte
  size_t tailBlock_ = 0;      ///< its index in blocks_
  size_t tailSlot_ = 0;       ///< and its slot
  size_t bytes_ = 0;          ///< bytes of all blocks
};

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
