#include "db/sqlite/SqliteRowReader.h"

#include "db/Errors.h"
#include "db/sqlite/SqliteStatement.h"

#include <sqlite3.h>

#include <QHash>
#include <cstring>
#include <string_view>

namespace db::sqlite {

namespace {

// Julian day of the zero date 1899-12-30 00:00.
constexpr double kJulianDayOfZeroDate = 2415018.5;
constexpr double kFirstJulianDay = 1721425.5;  // 0001-01-01
constexpr double kLastJulianDay = 5373484.5;   // 10000-01-01

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

ColumnType TypeOfValue(int storageClass) {
  switch (storageClass) {
    case SQLITE_INTEGER:
      return ColumnType::Integer;
    case SQLITE_FLOAT:
      return ColumnType::Float;
    case SQLITE_BLOB:
      return ColumnType::Blob;
    default:
      return ColumnType::String;
  }
}

[[noreturn]] void BadValue(const ColumnInfo& info, sqlite3_stmt* stmt, int column,
                           const char* what) {
  const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  throw EDatabaseError(
      QStringLiteral("Column '%1': '%2' is not a valid %3")
          .arg(info.name, QString::fromUtf8(text ? text : ""), QLatin1String(what)));
}

// A value the engine could not convert for want of memory (its text, not an empty value).
[[noreturn]] void OutOfMemory() {
  throw EDatabaseError(QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM)));
}

// Primary key columns of a table, looked up once per table and result.
class KeyColumns {
 public:
  explicit KeyColumns(sqlite3* db) : db_(db) {}

  bool IsKey(const char* schema, const char* table, const char* column) {
    const QString key = QString::fromUtf8(schema) + QLatin1Char('.') + QString::fromUtf8(table);
    auto it = keys_.find(key);
    if (it == keys_.end()) it = keys_.insert(key, Load(schema, table));
    return it->contains(QString::fromUtf8(column).toLower());
  }

 private:
  QStringList Load(const char* schema, const char* table) {
    SqliteStatement pragma(db_, "SELECT name FROM pragma_table_info(?2, ?1) WHERE pk > 0");
    pragma.Bind(1, QString::fromUtf8(schema));
    pragma.Bind(2, QString::fromUtf8(table));
    QStringList names;
    while (pragma.Step())
      names << QString::fromUtf8(
                   reinterpret_cast<const char*>(sqlite3_column_text(pragma.Handle(), 0)))
                   .toLower();
    return names;
  }

  sqlite3* db_;
  QHash<QString, QStringList> keys_;
};

// Appends one cell that is not NULL to its column, read as the column's kind; a value that is
// none of that kind is an EDatabaseError naming the column and the value.
void AppendValue(Column& col, sqlite3_value* value, int storage, const ColumnInfo& info,
                 sqlite3_stmt* stmt, int i) {
  switch (col.Type()) {
    case ColumnType::Integer:
      if (storage == SQLITE_TEXT || storage == SQLITE_BLOB)
        BadValue(info, stmt, i, "integer value");
      col.AppendInt(sqlite3_value_int64(value));
      break;
    case ColumnType::Float:
      if (storage == SQLITE_TEXT || storage == SQLITE_BLOB)
        BadValue(info, stmt, i, "floating point value");
      col.AppendFloat(sqlite3_value_double(value));
      break;
    case ColumnType::Boolean:
      if (storage == SQLITE_TEXT || storage == SQLITE_BLOB)
        BadValue(info, stmt, i, "boolean value");
      col.AppendInt(sqlite3_value_double(value) != 0 ? 1 : 0);
      break;
    case ColumnType::DateTime:
      if (storage == SQLITE_TEXT) {
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        if (text == nullptr) OutOfMemory();
        const auto date = DateTime::ParseIso(text, static_cast<size_t>(sqlite3_value_bytes(value)));
        if (!date) BadValue(info, stmt, i, "date and time");
        col.AppendDate(*date);
      } else if (storage == SQLITE_BLOB) {
        BadValue(info, stmt, i, "date and time");
      } else {
        // A Julian day number; years 1 to 9999 only, so that no value can overflow.
        const double julian = sqlite3_value_double(value);
        if (!(julian >= kFirstJulianDay && julian < kLastJulianDay))
          BadValue(info, stmt, i, "date and time");
        col.AppendDate(DateTime::FromDays(julian - kJulianDayOfZeroDate));
      }
      break;
    case ColumnType::Blob: {
      const void* blob = sqlite3_value_blob(value);
      const auto bytes = static_cast<size_t>(sqlite3_value_bytes(value));
      if (blob == nullptr && bytes != 0) OutOfMemory();
      col.AppendUtf8(static_cast<const char*>(blob), bytes);
      break;
    }
    default: {
      // A number in a text column becomes its text here, as sqlite3_column_text gives it.
      const unsigned char* text = sqlite3_value_text(value);
      if (text == nullptr) OutOfMemory();
      col.AppendUtf8(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_value_bytes(value)));
      break;
    }
  }
}

std::vector<ColumnInfo> DescribeColumns(sqlite3* db, sqlite3_stmt* stmt) {
  const int count = sqlite3_column_count(stmt);
  std::vector<ColumnInfo> columns(static_cast<size_t>(count));
  KeyColumns keys(db);
  for (int i = 0; i < count; ++i) {
    ColumnInfo& c = columns[static_cast<size_t>(i)];
    c.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
    c.type = TypeFromDeclared(sqlite3_column_decltype(stmt, i), &c.size);
    const char* table = sqlite3_column_table_name(stmt, i);
    const char* origin = sqlite3_column_origin_name(stmt, i);
    if (table != nullptr && origin != nullptr) {
      c.baseTable = QString::fromUtf8(table);
      c.baseColumn = QString::fromUtf8(origin);
      c.isKey = keys.IsKey(sqlite3_column_database_name(stmt, i), table, origin);
    } else {
      c.readOnly = true;  // an expression: nothing to write it back to
    }
  }
  return columns;
}

}  // namespace

ColumnType TypeFromDeclared(const char* declared, int* size) {
  *size = 0;
  if (declared == nullptr) return ColumnType::Unknown;
  char lower[64];
  size_t n = 0;
  for (; declared[n] != '\0' && n < sizeof lower; ++n)
    lower[n] = static_cast<char>((declared[n] >= 'A' && declared[n] <= 'Z') ? declared[n] + 32
                                                                            : declared[n]);
  std::string_view t(lower, n);
  int length = 0;
  const size_t paren = t.find('(');
  if (paren != std::string_view::npos) {
    // The declared length of "varchar(100)"; "max" gives none.
    for (size_t i = paren + 1; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
      length = length * 10 + (t[i] - '0');
    t = t.substr(0, paren);
  }
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);

  // The order follows SQLite's own affinity rules: "int" anywhere makes an integer.
  if (t.find("int") != std::string_view::npos) return ColumnType::Integer;
  if (t == "datetime" || t == "datetime2" || t == "date" || t == "timestamp" ||
      t == "smalldatetime")
    return ColumnType::DateTime;
  if (StartsWith(t, "nvarchar") || StartsWith(t, "nchar") || t == "ntext" ||
      StartsWith(t, "national")) {
    *size = length;
    return ColumnType::WideString;
  }
  if (StartsWith(t, "varchar") || StartsWith(t, "char") || t == "text" || t == "clob" ||
      StartsWith(t, "varying character")) {
    *size = length;
    return ColumnType::String;
  }
  if (t == "real" || t == "float" || StartsWith(t, "double") || t == "numeric" || t == "decimal" ||
      t == "money" || t == "smallmoney")
    return ColumnType::Float;
  if (t == "bit" || t == "bool" || t == "boolean") return ColumnType::Boolean;
  if (t == "blob" || t == "binary" || t == "varbinary" || t == "image") return ColumnType::Blob;
  return ColumnType::Unknown;
}

std::unique_ptr<RowSet> ReadRowSet(sqlite3* db, sqlite3_stmt* stmt) {
  auto rows = std::make_unique<RowSet>(DescribeColumns(db, stmt));
  const int count = rows->ColumnCount();
  const std::vector<ColumnInfo>& info = rows->Columns();
  std::vector<Column*> data(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) data[static_cast<size_t>(i)] = &rows->Data(i);

  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (int i = 0; i < count; ++i) {
      Column& col = *data[static_cast<size_t>(i)];
      // One value per cell, read with sqlite3_value_*: the same conversions as sqlite3_column_*,
      // without their per-call locking and error bookkeeping. Sound because a session's
      // connection is opened NOMUTEX and used by one thread only.
      sqlite3_value* value = sqlite3_column_value(stmt, i);
      const int storage = sqlite3_value_type(value);
      if (storage == SQLITE_NULL) {
        col.AppendNull();
        continue;
      }
      // No declared type: the first value's storage class decides.
      if (col.Type() == ColumnType::Unknown) rows->SetColumnType(i, TypeOfValue(storage));
      AppendValue(col, value, storage, info[static_cast<size_t>(i)], stmt, i);
    }
    rows->RowAppended();
  }
  if (rc != SQLITE_DONE) SqliteStatement::Fail(db);
  return rows;
}

}  // namespace db::sqlite
