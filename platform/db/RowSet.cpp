#include "RowSet.h"

#include "Errors.h"

#include <cmath>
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

// ---- Column

Column::Column(ColumnType type) : type_(type) {}

void Column::Reserve(size_t rows) {
  nulls_.reserve(rows);
  switch (StorageOf(type_)) {
    case Storage::Ints:
      ints_.reserve(rows);
      break;
    case Storage::Floats:
      floats_.reserve(rows);
      break;
    case Storage::Texts:
      spans_.reserve(rows);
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
  nulls_.push_back(1);
  switch (StorageOf(type_)) {
    case Storage::Ints:
      ints_.push_back(0);
      break;
    case Storage::Floats:
      floats_.push_back(0);
      break;
    case Storage::Texts:
      spans_.push_back(Span{0, 0});
      break;
  }
}

void Column::AppendInt(int64_t v) {
  nulls_.push_back(0);
  ints_.push_back(v);
}

void Column::AppendFloat(double v) {
  nulls_.push_back(0);
  floats_.push_back(v);
}

void Column::AppendDate(DateTime v) {
  nulls_.push_back(0);
  ints_.push_back(v.msecs);
}

void Column::AppendUtf8(const char* data, size_t length) {
  StoreText(spans_.size(), data, length, true);
  nulls_.push_back(0);
}

void Column::AppendText(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  AppendUtf8(utf8.constData(), static_cast<size_t>(utf8.size()));
}

void Column::StoreText(size_t row, const char* data, size_t length, bool append) {
  if (arena_.size() + length > std::numeric_limits<uint32_t>::max())
    throw EDatabaseError(QStringLiteral("Too much text in one column (more than 4 GB)"));
  const Span span{static_cast<uint32_t>(arena_.size()), static_cast<uint32_t>(length)};
  arena_.insert(arena_.end(), data, data + length);
  if (append)
    spans_.push_back(span);
  else
    spans_[row] = span;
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
      StoreText(row, utf8.constData(), static_cast<size_t>(utf8.size()), false);
      break;
    }
  }
  nulls_[row] = 0;
}

void Column::Truncate(size_t rows) {
  if (rows >= nulls_.size()) return;
  nulls_.resize(rows);
  switch (StorageOf(type_)) {
    case Storage::Ints:
      ints_.resize(rows);
      break;
    case Storage::Floats:
      floats_.resize(rows);
      break;
    case Storage::Texts:
      spans_.resize(rows);
      break;
  }
}

size_t Column::MemoryBytes() const {
  return nulls_.capacity() + ints_.capacity() * sizeof(int64_t) +
         floats_.capacity() * sizeof(double) + spans_.capacity() * sizeof(Span) + arena_.capacity();
}

// ---- RowSet

RowSet::RowSet(std::vector<ColumnInfo> columns) : info_(std::move(columns)) {
  data_.reserve(info_.size());
  for (const ColumnInfo& c : info_) data_.emplace_back(c.type);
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
  Column fresh(type);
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
