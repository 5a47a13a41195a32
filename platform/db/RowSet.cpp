#include "RowSet.h"

#include "Errors.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace db {

namespace {

enum class Storage { Ints, Floats, Texts };

Storage StorageOf(ColumnType type) {
  switch (type) {
    case ColumnType::Integer:
    case ColumnType::DateTime:
    case ColumnType::Boolean:
      return Storage::Ints;
    case ColumnType::Float:
      return Storage::Floats;
    default:
      return Storage::Texts;
  }
}

[[noreturn]] void CastError(const Variant& value, const char* target) {
  throw EVariantTypeCastError(
      QStringLiteral("Could not convert variant of type (%1) into type (%2)")
          .arg(QLatin1String(value.TypeName()), QLatin1String(target)));
}

int64_t ToInt(const Variant& v) {
  if (v.IsInt()) return v.Int();
  if (v.IsFloat() && std::isfinite(v.Float()) && std::fabs(v.Float()) < 9.2e18)
    return std::llround(v.Float());
  if (v.IsString()) {
    bool ok = false;
    const qlonglong n = v.String().trimmed().toLongLong(&ok);
    if (ok) return n;
  }
  CastError(v, "Int64");
}

double ToFloat(const Variant& v) {
  if (v.IsFloat()) return v.Float();
  if (v.IsInt()) return static_cast<double>(v.Int());
  if (v.IsDateTime()) return v.Date().ToDays();
  if (v.IsString()) {
    bool ok = false;
    const double d = v.String().trimmed().toDouble(&ok);
    if (ok) return d;
  }
  CastError(v, "Double");
}

DateTime ToDate(const Variant& v) {
  if (v.IsDateTime()) return v.Date();
  if (v.IsFloat()) return DateTime::FromDays(v.Float());
  if (v.IsInt()) return DateTime::FromDays(static_cast<double>(v.Int()));
  if (v.IsString()) {
    if (auto d = DateTime::ParseIso(v.String().trimmed())) return *d;
  }
  CastError(v, "Date");
}

bool ToBool(const Variant& v) {
  if (v.IsInt()) return v.Int() != 0;
  if (v.IsFloat()) return v.Float() != 0;
  if (v.IsString()) {
    const QString s = v.String().trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const qlonglong n = s.toLongLong(&ok);
    if (ok) return n != 0;
  }
  CastError(v, "Boolean");
}

}  // namespace

const char* ColumnTypeName(ColumnType type) {
  switch (type) {
    case ColumnType::Integer:
      return "Integer";
    case ColumnType::Float:
      return "Float";
    case ColumnType::DateTime:
      return "DateTime";
    case ColumnType::String:
      return "String";
    case ColumnType::WideString:
      return "WideString";
    case ColumnType::Boolean:
      return "Boolean";
    case ColumnType::Blob:
      return "Blob";
    case ColumnType::Unknown:
      break;
  }
  return "Unknown";
}

// ---- TextArena

namespace {

// The first block starts this small and doubles up to a whole block, so that a column of a few
// short texts does not hold 4 MB.
constexpr size_t kFirstBlockBytes = 4096;
// Offsets are 32-bit: 1024 slots of 4 MB.
constexpr size_t kSlotCount = (uint64_t{1} << 32) >> TextArena::kBlockShift;

[[noreturn]] void ArenaFull() {
  throw EDatabaseError(QStringLiteral("Too much text in one column: its store is limited to 4 GB"));
}

}  // namespace

uint32_t TextArena::Add(const char* data, size_t length) {
  if (length == 0) return 0;
  if (length > static_cast<size_t>(limit_ - tail_)) return AddSlow(data, length);
  const auto offset = static_cast<uint32_t>(blockOffset_ + static_cast<uint64_t>(tail_ - block_));
  std::memcpy(tail_, data, length);
  tail_ += length;
  return offset;
}

uint32_t TextArena::AddSlow(const char* data, size_t length) {
  if (length > kBlockBytes) return AddLarge(data, length);
  const auto capacity = static_cast<size_t>(limit_ - block_);
  const auto used = static_cast<size_t>(tail_ - block_);
  if (tail_ != nullptr && capacity < kBlockBytes && used + length <= kBlockBytes)
    GrowFirstBlock(used + length);
  else
    NewBlock(length);
  return Add(data, length);
}

uint32_t TextArena::AddLarge(const char* data, size_t length) {
  // Its own block, over as many slots as its bytes cover; the block being filled stays so.
  const size_t first = slots_.size();
  const size_t count = (length + kBlockBytes - 1) >> kBlockShift;
  if (length > std::numeric_limits<uint32_t>::max() || first + count > kSlotCount) ArenaFull();
  blocks_.emplace_back(memory_, length);
  std::memcpy(blocks_.back().As<char>(), data, length);
  slots_.push_back(blocks_.back().As<char>());
  slots_.resize(first + count, nullptr);
  bytes_ += length;
  return static_cast<uint32_t>(first << kBlockShift);
}

void TextArena::NewBlock(size_t length) {
  const size_t slot = slots_.size();
  if (slot >= kSlotCount) ArenaFull();
  size_t capacity = kBlockBytes;
  if (tail_ == nullptr) {
    capacity = kFirstBlockBytes;
    while (capacity < length) capacity *= 2;
  }
  blocks_.emplace_back(memory_, capacity);
  tailBlock_ = blocks_.size() - 1;
  tailSlot_ = slot;
  block_ = tail_ = blocks_.back().As<char>();
  limit_ = block_ + capacity;
  blockOffset_ = uint64_t{slot} << kBlockShift;
  slots_.push_back(block_);
  bytes_ += capacity;
}

void TextArena::GrowFirstBlock(size_t needed) {
  // Offsets count from the slot's start, so moving the block's bytes changes no offset.
  const auto oldCapacity = static_cast<size_t>(limit_ - block_);
  const auto used = static_cast<size_t>(tail_ - block_);
  size_t capacity = oldCapacity * 2;
  while (capacity < needed) capacity *= 2;
  if (capacity > kBlockBytes) capacity = kBlockBytes;
  StoreBlock grown(memory_, capacity);
  std::memcpy(grown.As<char>(), block_, used);
  blocks_[tailBlock_] = std::move(grown);
  block_ = blocks_[tailBlock_].As<char>();
  slots_[tailSlot_] = block_;
  tail_ = block_ + used;
  limit_ = block_ + capacity;
  bytes_ += capacity - oldCapacity;
}

size_t TextArena::CapacityBytes() const {
  return bytes_ + slots_.capacity() * sizeof(slots_[0]) + blocks_.capacity() * sizeof(blocks_[0]);
}

// ---- Column

Column::Column(ColumnType type, StoreMemory* memory)
    : type_(type), nulls_(memory), ints_(memory), floats_(memory), spans_(memory), arena_(memory) {}

void Column::Reserve(size_t rows) {
  nulls_.Reserve(rows);
  switch (StorageOf(type_)) {
    case Storage::Ints:
      ints_.Reserve(rows);
      break;
    case Storage::Floats:
      floats_.Reserve(rows);
      break;
    case Storage::Texts:
      spans_.Reserve(rows);
      break;
  }
}

QString Column::Text(size_t row) const {
  if (IsNull(row)) return QString();
  if (StorageOf(type_) == Storage::Texts) {
    const std::string_view s = Utf8(row);
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  }
  return Get(row).ToString();
}

Variant Column::Get(size_t row) const {
  if (IsNull(row)) return Variant();
  switch (type_) {
    case ColumnType::Integer:
    case ColumnType::Boolean:
      return Variant(Int(row));
    case ColumnType::DateTime:
      return Variant(Date(row));
    case ColumnType::Float:
      return Variant(Float(row));
    default:
      return Variant(Text(row));
  }
}

void Column::AppendNull() {
  switch (StorageOf(type_)) {
    case Storage::Ints:
      ints_.PushBack(0);
      break;
    case Storage::Floats:
      floats_.PushBack(0);
      break;
    case Storage::Texts:
      spans_.PushBack(Span{0, 0});
      break;
  }
  nulls_.PushBack(1);
}

void Column::AppendUtf8(const char* data, size_t length) {
  spans_.PushBack(Span{arena_.Add(data, length), static_cast<uint32_t>(length)});
  nulls_.PushBack(0);
}

void Column::AppendText(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  AppendUtf8(utf8.constData(), static_cast<size_t>(utf8.size()));
}

void Column::Append(const Variant& value) {
  if (value.IsNull()) return AppendNull();
  switch (type_) {
    case ColumnType::Integer:
      return AppendInt(ToInt(value));
    case ColumnType::Boolean:
      return AppendInt(ToBool(value) ? 1 : 0);
    case ColumnType::DateTime:
      return AppendDate(ToDate(value));
    case ColumnType::Float:
      return AppendFloat(ToFloat(value));
    default:
      return AppendText(value.ToString());
  }
}

void Column::Set(size_t row, const Variant& value) {
  if (value.IsNull()) {
    nulls_[row] = 1;
    return;
  }
  switch (type_) {
    case ColumnType::Integer:
      ints_[row] = ToInt(value);
      break;
    case ColumnType::Boolean:
      ints_[row] = ToBool(value) ? 1 : 0;
      break;
    case ColumnType::DateTime:
      ints_[row] = ToDate(value).msecs;
      break;
    case ColumnType::Float:
      floats_[row] = ToFloat(value);
      break;
    default: {
      const QByteArray utf8 = value.ToString().toUtf8();
      const auto length = static_cast<size_t>(utf8.size());
      spans_[row] = Span{arena_.Add(utf8.constData(), length), static_cast<uint32_t>(length)};
      break;
    }
  }
  nulls_[row] = 0;
}

void Column::Truncate(size_t rows) {
  nulls_.Truncate(rows);
  ints_.Truncate(rows);
  floats_.Truncate(rows);
  spans_.Truncate(rows);
}

size_t Column::MemoryBytes() const {
  return nulls_.CapacityBytes() + ints_.CapacityBytes() + floats_.CapacityBytes() +
         spans_.CapacityBytes() + arena_.CapacityBytes();
}

// ---- RowSet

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
    for (size_t i = 0; i < done; ++i) data_[i].Truncate(rows_);
    throw;
  }
  ++rows_;
}

void RowSet::SetColumnType(int column, ColumnType type) {
  Column fresh(type, memory_.get());
  fresh.Reserve(data_[column].Size());
  for (size_t i = 0; i < data_[column].Size(); ++i) fresh.AppendNull();
  data_[column] = std::move(fresh);
  info_[column].type = type;
}

QString RowSet::BaseTable() const {
  QString table;
  for (const ColumnInfo& c : info_) {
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
