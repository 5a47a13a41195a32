/*
 * Drains a statement's result into a RowSet along one of two paths chosen by FetchAll. The block
 * path binds a buffer per column, lets SQLFetch fill many rows at once and copies them out cell by
 * cell; the other path moves one row at a time and asks for each value with SQLGetData. Both take
 * the C type from CTypeOf, turn wide text into UTF-8 with AppendUtf8Of, and give every column one
 * value, NULL included, before RowAppended closes the row. ODBC calls that fail surface as
 * exceptions through Check, and the half-filled row set is then discarded.
 */
#include "db/odbc/OdbcFetch.h"

#include "db/Errors.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace db::odbc {

namespace {

// About this many bytes of buffers per block, and never more than this many rows.
constexpr size_t kBlockBytes = 4 << 20;
constexpr size_t kMaxBlockRows = 1024;

// Replaces the contents of `out`, so callers can pass one scratch string for many values and reuse
// its memory. Three bytes per unit is enough to reserve: a single unit needs at most three, and a
// surrogate pair needs four for its two units.
void AppendUtf8Of(const char16_t* s, size_t length, std::string& out) {
  out.clear();
  out.reserve(length * 3);
  for (size_t i = 0; i < length; ++i) {
    uint32_t c = s[i];
    // A pair counts only when the low half is really there, so a high surrogate at the very end
    // falls through to the replacement character. For example D83D DE00 gives 10000 + F400 + 200 =
    // 1F600 (hex), which is written as F0 9F 98 80.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00u);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

// ODBC counts the fraction in nanoseconds. The division drops what is below a millisecond:
// 123456789 becomes 123.
DateTime FromTimestamp(const SQL_TIMESTAMP_STRUCT& t) {
  return DateTime::FromParts(t.year, t.month, t.day, t.hour, t.minute, t.second,
                             static_cast<int>(t.fraction / 1000000u));
}

// Both fetch paths rely on this choice, and FixedWidth and StoreCell switch on its result, so a
// new C type must be added there and in FetchRows too. A column type without a case of its own is
// read as text.
SQLSMALLINT CTypeOf(ColumnType type) {
  switch (type) {
    case ColumnType::Integer:
    case ColumnType::Boolean:
      return SQL_C_SBIGINT;
    case ColumnType::Float:
      return SQL_C_DOUBLE;
    case ColumnType::DateTime:
      return SQL_C_TYPE_TIMESTAMP;
    case ColumnType::Blob:
      return SQL_C_BINARY;
    default:
      return SQL_C_WCHAR;
  }
}

// Zero means that the type has no fixed width and the buffer must be sized from the column's
// declared size.
SQLLEN FixedWidth(SQLSMALLINT cType) {
  switch (cType) {
    case SQL_C_SBIGINT:
      return sizeof(int64_t);
    case SQL_C_DOUBLE:
      return sizeof(double);
    case SQL_C_TYPE_TIMESTAMP:
      return sizeof(SQL_TIMESTAMP_STRUCT);
    default:
      return 0;
  }
}

[[noreturn]] void TooLong(const ResultColumn& c) {
  throw EDatabaseError(
      QStringLiteral("A value of column '%1' is longer than the column's declared size (%2)")
          .arg(c.info.name)
          .arg(c.size));
}

// ---- blocks of rows

struct BoundColumn {
  // One column's buffers for a whole block: the value of row r starts at r * width in `data`, and
  // its length or NULL mark is indicators[r].
  SQLSMALLINT cType = 0;
  SQLLEN width = 0;  ///< bytes per row in `data`
  std::vector<char> data;
  std::vector<SQLLEN> indicators;
};

// Copies one cell of the current block into its column. The NULL test comes first because the
// driver leaves the data bytes of a NULL cell undefined. `scratch` only lends its memory to the
// text conversion.
void StoreCell(Column& out, const ResultColumn& c, const BoundColumn& b, size_t row,
               std::string& scratch) {
  const SQLLEN indicator = b.indicators[row];
  if (indicator == SQL_NULL_DATA) return out.AppendNull();
  const char* cell = b.data.data() + row * static_cast<size_t>(b.width);
  switch (b.cType) {
    case SQL_C_SBIGINT: {
      // Copied with memcpy, since the char buffer promises no alignment or type for the value.
      int64_t v = 0;
      std::memcpy(&v, cell, sizeof(v));
      return out.AppendInt(c.info.type == ColumnType::Boolean ? (v != 0 ? 1 : 0) : v);
    }
    case SQL_C_DOUBLE: {
      double v = 0;
      std::memcpy(&v, cell, sizeof(v));
      return out.AppendFloat(v);
    }
    case SQL_C_TYPE_TIMESTAMP: {
      SQL_TIMESTAMP_STRUCT t{};
      std::memcpy(&t, cell, sizeof(t));
      return out.AppendDate(FromTimestamp(t));
    }
    case SQL_C_BINARY:
      // The indicator holds the full length of the value even when the driver had to cut it to
      // fit, so a length above the width, or an unknown one, means that bytes are missing from the
      // cell.
      if (indicator == SQL_NO_TOTAL || indicator > b.width) TooLong(c);
      return out.AppendUtf8(cell, static_cast<size_t>(indicator));
    default: {
      // The last unit of a text cell is taken by the terminator. With a declared size of 50 the
      // cell is 102 bytes wide and may hold 100 bytes of text; an indicator of 102 already means a
      // cut value.
      if (indicator == SQL_NO_TOTAL || indicator > b.width - static_cast<SQLLEN>(sizeof(SQLWCHAR)))
        TooLong(c);
      AppendUtf8Of(reinterpret_cast<const char16_t*>(cell),
                   static_cast<size_t>(indicator) / sizeof(SQLWCHAR), scratch);
      return out.AppendUtf8(scratch.data(), scratch.size());
    }
  }
}

// Detaches the statement from the buffers of FetchBlocks, which are locals. Without it a later
// fetch on the same statement would write through dangling pointers, or still return whole blocks.
void ResetBlockAttributes(SQLHSTMT stmt) {
  SQLFreeStmt(stmt, SQL_UNBIND);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN{1}), 0);
}

// Sizes the block, binds the columns, then fetches until SQL_NO_DATA. The block size must be final
// before any buffer is allocated, because the driver writes that many entries to each bound array.
void FetchBlocks(SQLHSTMT stmt, const std::vector<ResultColumn>& columns, RowSet& rows,
                 const Secrets& secrets) {
  std::vector<BoundColumn> bound(columns.size());
  size_t rowBytes = 0;
  for (size_t i = 0; i < columns.size(); ++i) {
    BoundColumn& b = bound[i];
    b.cType = CTypeOf(columns[i].info.type);
    b.width = FixedWidth(b.cType);
    if (b.width == 0) {
      // A reported size of 0 is raised to 1 so that the cell never has zero width. Text gets one
      // unit more for the terminator.
      const SQLLEN units = static_cast<SQLLEN>(std::max<SQLULEN>(columns[i].size, 1));
      b.width = b.cType == SQL_C_BINARY ? units : (units + 1) * sizeof(SQLWCHAR);
    }
    rowBytes += static_cast<size_t>(b.width) + sizeof(SQLLEN);
  }
  // One text column of size 4000 takes 8002 bytes plus an 8-byte indicator, so 4194304 / 8010
  // gives 523 rows. Narrow rows stop at 1024, and a row wider than the whole budget still gets a
  // block of one.
  SQLULEN blockRows =
      std::clamp<size_t>(kBlockBytes / std::max<size_t>(rowBytes, 1), 1, kMaxBlockRows);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE,
                 reinterpret_cast<SQLPOINTER>(SQLULEN{SQL_BIND_BY_COLUMN}), 0);
  if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE,
                                    reinterpret_cast<SQLPOINTER>(blockRows), 0)))
    blockRows = 1;
  // A driver may settle on a smaller block (01S02); ask what it took.
  SQLULEN actual = blockRows;
  if (SQL_SUCCEEDED(SQLGetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, &actual, 0, nullptr)) &&
      actual >= 1 && actual <= blockRows)
    blockRows = actual;

  std::vector<SQLUSMALLINT> status(blockRows, SQL_ROW_NOROW);
  SQLULEN fetched = 0;
  SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
  try {
    for (size_t i = 0; i < columns.size(); ++i) {
      BoundColumn& b = bound[i];
      // The driver keeps these addresses for every later SQLFetch, so neither vector may be
      // resized once it is bound.
      b.data.resize(static_cast<size_t>(b.width) * blockRows);
      b.indicators.resize(blockRows);
      Check(SQLBindCol(stmt, static_cast<SQLUSMALLINT>(i + 1), b.cType, b.data.data(), b.width,
                       b.indicators.data()),
            SQL_HANDLE_STMT, stmt, "SQLBindCol", secrets);
    }
    std::string scratch;
    for (;;) {
      // Cleared each time, so a driver that leaves the count unwritten yields an empty block
      // instead of the previous block's rows again.
      fetched = 0;
      const SQLRETURN rc = SQLFetch(stmt);
      if (rc == SQL_NO_DATA) break;
      Check(rc, SQL_HANDLE_STMT, stmt, "SQLFetch", secrets);
      for (size_t r = 0; r < fetched && r < blockRows; ++r) {
        if (status[r] == SQL_ROW_NOROW) continue;
        // Tested before the cells are copied, as the buffers of a failed row hold nothing usable.
        if (status[r] == SQL_ROW_ERROR) {
          const QString why = Diagnostics(SQL_HANDLE_STMT, stmt, secrets);
          throw EDatabaseError(why.isEmpty() ? QStringLiteral("A row could not be read") : why);
        }
        for (size_t c = 0; c < columns.size(); ++c)
          StoreCell(rows.Data(static_cast<int>(c)), columns[c], bound[c], r, scratch);
        rows.RowAppended();
      }
    }
  } catch (...) {
    // Runs while the buffers still exist; the error path needs the same detaching as the normal
    // one.
    ResetBlockAttributes(stmt);
    throw;
  }
  ResetBlockAttributes(stmt);
}

// ---- row by row

// Reads a text or binary value piece by piece; false for NULL.
bool GetLongValue(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, std::u16string& text,
                  std::string& bytes, const Secrets& secrets) {
  text.clear();
  bytes.clear();
  char buffer[16384];
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(stmt, column, cType, buffer, sizeof(buffer), &indicator);
    // The value was already used up by earlier pieces, which happens when their total length was
    // not known in advance.
    if (rc == SQL_NO_DATA) return true;
    Check(rc, SQL_HANDLE_STMT, stmt, "SQLGetData", secrets);
    if (indicator == SQL_NULL_DATA) return false;
    const size_t room = cType == SQL_C_BINARY ? sizeof(buffer) : sizeof(buffer) - sizeof(SQLWCHAR);
    // The indicator tells what was left before this call, not what was copied. A text of 20000
    // bytes reports 20000 and delivers 16382, as two bytes go to the terminator; the next call
    // reports 3618 and ends the loop.
    const bool more = rc == SQL_SUCCESS_WITH_INFO &&
                      (indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) > room);
    const size_t got = more ? room : static_cast<size_t>(indicator);
    if (cType == SQL_C_BINARY)
      bytes.append(buffer, got);
    else
      text.append(reinterpret_cast<const char16_t*>(buffer), got / sizeof(SQLWCHAR));
    if (!more) return true;
  }
}

// Reads the columns in ascending order, which many drivers demand of SQLGetData. No column is
// bound here.
void FetchRows(SQLHSTMT stmt, const std::vector<ResultColumn>& columns, RowSet& rows,
               const Secrets& secrets) {
  std::u16string text;
  std::string bytes, scratch;
  for (;;) {
    const SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) break;
    Check(rc, SQL_HANDLE_STMT, stmt, "SQLFetch", secrets);
    for (size_t c = 0; c < columns.size(); ++c) {
      Column& out = rows.Data(static_cast<int>(c));
      const auto number = static_cast<SQLUSMALLINT>(c + 1);
      const SQLSMALLINT cType = CTypeOf(columns[c].info.type);
      SQLLEN indicator = 0;
      switch (cType) {
        case SQL_C_SBIGINT: {
          int64_t v = 0;
          Check(SQLGetData(stmt, number, cType, &v, sizeof(v), &indicator), SQL_HANDLE_STMT, stmt,
                "SQLGetData", secrets);
          if (indicator == SQL_NULL_DATA)
            out.AppendNull();
          else
            out.AppendInt(columns[c].info.type == ColumnType::Boolean ? (v != 0 ? 1 : 0) : v);
          break;
        }
        case SQL_C_DOUBLE: {
          double v = 0;
          Check(SQLGetData(stmt, number, cType, &v, sizeof(v), &indicator), SQL_HANDLE_STMT, stmt,
                "SQLGetData", secrets);
          indicator == SQL_NULL_DATA ? out.AppendNull() : out.AppendFloat(v);
          break;
        }
        case SQL_C_TYPE_TIMESTAMP: {
          SQL_TIMESTAMP_STRUCT t{};
          Check(SQLGetData(stmt, number, cType, &t, sizeof(t), &indicator), SQL_HANDLE_STMT, stmt,
                "SQLGetData", secrets);
          indicator == SQL_NULL_DATA ? out.AppendNull() : out.AppendDate(FromTimestamp(t));
          break;
        }
        default:
          if (!GetLongValue(stmt, number, cType, text, bytes, secrets)) {
            out.AppendNull();
          } else if (cType == SQL_C_BINARY) {
            out.AppendUtf8(bytes.data(), bytes.size());
          } else {
            // Converted only once the pieces are joined, so a surrogate pair split between two of
            // them is still seen as a pair.
            AppendUtf8Of(text.data(), text.size(), scratch);
            out.AppendUtf8(scratch.data(), scratch.size());
          }
          break;
      }
    }
    rows.RowAppended();
  }
}

}  // namespace

std::unique_ptr<RowSet> FetchAll(SQLHSTMT stmt, const std::vector<ResultColumn>& columns,
                                 const Secrets& secrets) {
  std::vector<ColumnInfo> infos;
  infos.reserve(columns.size());
  bool anyLong = false;
  // A single long column sends the whole result down the row-by-row path.
  for (const ResultColumn& c : columns) {
    infos.push_back(c.info);
    anyLong = anyLong || c.isLong;
  }
  auto rows = std::make_unique<RowSet>(std::move(infos));
  // Values read with SQLGetData cannot be mixed with block cursors in most drivers.
  if (anyLong)
    FetchRows(stmt, columns, *rows, secrets);
  else
    FetchBlocks(stmt, columns, *rows, secrets);
  return rows;
}

}  // namespace db::odbc
