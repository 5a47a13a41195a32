/*
 * Stores one result column and converts cells to and from Variant. The column type picks one of
 * three vectors, and that vector grows in step with the null flags, so one row index serves both.
 * Incoming variants pass through the same conversion helpers whether they are appended or replace
 * a cell, and a helper throws when no conversion fits. Reading goes the other way and looks at the
 * null flag before the value.
 */
#include "db/Column.h"

#include "db/Errors.h"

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
    // Blob and Unknown land here too and are kept as UTF-8 text.
    default:
      return Storage::Texts;
  }
}

[[noreturn]] void CastError(const Variant& value, const char* target) {
  throw EVariantTypeCastError(
      QStringLiteral("Could not convert variant of type (%1) into type (%2)")
          .arg(QLatin1String(value.TypeName()), QLatin1String(target)));
}

// Floats round to the nearest whole number with halves going away from zero, so 2.5 gives 3 and
// -2.5 gives -3. The bound 9.2e18 stays just under 2^63 (about 9.22e18), past which llround has no
// valid 64-bit result. Text must be a whole number: "2.5" ends in the cast error.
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
  // Above 2^53 a double cannot hold every integer, so large values may lose their last digits.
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
  // Numbers are taken as day counts, matching the ToDays() value that ToFloat gives for a date.
  if (v.IsFloat()) return DateTime::FromDays(v.Float());
  if (v.IsInt()) return DateTime::FromDays(static_cast<double>(v.Int()));
  if (v.IsString()) {
    if (auto d = DateTime::ParseIso(v.String().trimmed())) return *d;
  }
  CastError(v, "Date");
}

// A number is true when it is not zero, so the float 0.5 is true. The text "0.5" is neither
// true/false nor a whole number and throws.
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
  // Get calls Text for text columns and Text calls Get for the others, so the two cannot recurse
  // endlessly. A new column type must keep StorageOf and the switch in Get in agreement.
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

// Pushes a placeholder value as well, since a skipped push would shift the values of later rows
// against their flags.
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
  // The flag goes in last because Size() counts flags: if an earlier step throws, the row does not
  // count yet and Truncate(Size()) removes a stray span.
  nulls_.PushBack(0);
}

void Column::AppendText(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  AppendUtf8(utf8.constData(), static_cast<size_t>(utf8.size()));
}

// The conversion runs before anything is pushed, so a value that cannot be converted leaves the
// column as it was.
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
    // The old value stays in place under the flag; readers must test IsNull first.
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
  // Cleared after the value is stored, so a failed conversion leaves a null cell null.
  nulls_[row] = 0;
}

// The vectors this column type does not use are empty, and cutting them changes nothing.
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

}  // namespace db
