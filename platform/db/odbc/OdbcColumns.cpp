/*
 * Describes the columns of an ODBC result before its rows are read: name, kind, size, how the
 * values are to be fetched, and where each column comes from. DescribeResult asks the driver about
 * one column at a time and maps its SQL type through TypeOf. The base names and the read-only mark
 * it fills in are what RowSet::BaseTable and WriteBack later rely on.
 */
#include "db/odbc/OdbcColumns.h"

namespace db::odbc {

namespace {

// Text and binary columns longer than this are read value by value rather than in blocks.
constexpr SQLULEN kMaxBlockWidth = 8000;

QString TextAttribute(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field) {
  SQLWCHAR buffer[512] = {};
  SQLSMALLINT bytes = 0;
  const SQLRETURN rc =
      SQLColAttributeW(stmt, column, field, buffer, sizeof(buffer), &bytes, nullptr);
  // A driver that does not know the attribute simply leaves it unknown.
  if (!SQL_SUCCEEDED(rc) || bytes <= 0) return QString();
  // The driver reports bytes, not characters, and gives the full length even when it had to cut
  // the text. The limit of 511 keeps the read inside the buffer, short of its terminator.
  const qsizetype length =
      std::min<qsizetype>(bytes / static_cast<SQLSMALLINT>(sizeof(SQLWCHAR)), 511);
  return FromW(buffer, length).trimmed();
}

bool IsTextOrBinary(ColumnType type) {
  return type == ColumnType::String || type == ColumnType::WideString || type == ColumnType::Blob;
}

}  // namespace

ColumnType TypeOf(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
      return ColumnType::Integer;
    case SQL_BIT:
      return ColumnType::Boolean;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return ColumnType::Float;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TIMESTAMP:
    case SQL_DATETIME:
      return ColumnType::DateTime;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
      return ColumnType::WideString;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return ColumnType::Blob;
    default:
      // char, varchar, text, and whatever else (GUID, time, ...) read as its text.
      return ColumnType::String;
  }
}

std::vector<ResultColumn> DescribeResult(SQLHSTMT stmt, SQLSMALLINT count, const Secrets& secrets) {
  std::vector<ResultColumn> columns(static_cast<size_t>(count));
  for (SQLSMALLINT i = 0; i < count; ++i) {
    ResultColumn& c = columns[static_cast<size_t>(i)];
    // ODBC numbers result columns from 1.
    const auto number = static_cast<SQLUSMALLINT>(i + 1);
    SQLWCHAR name[1024] = {};
    SQLSMALLINT nameLength = 0, digits = 0, nullable = 0;
    Check(SQLDescribeColW(stmt, number, name, 1024, &nameLength, &c.sqlType, &c.size, &digits,
                          &nullable),
          SQL_HANDLE_STMT, stmt, "SQLDescribeColW", secrets);
    // As above, a name longer than the buffer reports its full length, so it is held to the 1023
    // characters that fit.
    c.info.name = FromW(name, std::min<SQLSMALLINT>(nameLength, 1023));
    c.info.type = TypeOf(c.sqlType);
    const bool longType = c.sqlType == SQL_LONGVARCHAR || c.sqlType == SQL_WLONGVARCHAR ||
                          c.sqlType == SQL_LONGVARBINARY;
    // A size of 0 means the driver gives no usable limit, so no block width can be set from it. A
    // width of 8000 still goes in blocks, 8001 does not.
    c.isLong = longType || c.size == 0 || c.size > kMaxBlockWidth;
    if (c.info.type == ColumnType::String || c.info.type == ColumnType::WideString)
      c.info.size = c.isLong ? 0 : static_cast<int>(c.size);
    // Numbers, dates and booleans are never long, even where the size came back as 0.
    if (!IsTextOrBinary(c.info.type)) c.isLong = false;

    c.info.baseTable = TextAttribute(stmt, number, SQL_DESC_BASE_TABLE_NAME);
    c.info.baseColumn = TextAttribute(stmt, number, SQL_DESC_BASE_COLUMN_NAME);
    // Some drivers name an expression's column without a table: nothing to write back to.
    if (c.info.baseTable.isEmpty()) c.info.baseColumn.clear();
    // Starts as false, so a driver that can't answer leaves the column writable. WriteBack::Insert
    // leaves out a read-only column whose value is NULL, and the server then fills in the number
    // itself.
    SQLLEN autoUnique = SQL_FALSE;
    if (SQL_SUCCEEDED(SQLColAttributeW(stmt, number, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0,
                                       nullptr, &autoUnique)) &&
        autoUnique == SQL_TRUE)
      c.info.readOnly = true;
  }
  return columns;
}

}  // namespace db::odbc
