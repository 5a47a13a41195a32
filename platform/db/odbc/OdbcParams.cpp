/*
 * Binds a statement's parameters by address: each value is copied into a slot of its own, and ODBC
 * is given pointers to it that are read only when the statement executes. The slots therefore have
 * to stay in place from Bind until execution is over, and a new Bind replaces them.
 */
#include "db/odbc/OdbcParams.h"

namespace db::odbc {

namespace {

// Texts up to this length go as nvarchar(4000), so that the server can reuse one plan for
// any value; longer ones as nvarchar(max).
constexpr SQLULEN kShortText = 4000;

}  // namespace

void BoundParams::Bind(SQLHSTMT stmt, const Params& params, const Secrets& secrets) {
  slots_.clear();
  // Sized in full before the first address is taken; growing the vector inside the loop would move
  // slots that are already bound.
  slots_.resize(params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    const Variant& v = params[i];
    Slot& s = slots_[i];
    // ODBC numbers parameters from 1.
    const auto number = static_cast<SQLUSMALLINT>(i + 1);
    SQLRETURN rc = SQL_SUCCESS;
    if (v.IsInt()) {
      s.integer = v.Int();
      rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0,
                            &s.integer, 0, &s.indicator);
    } else if (v.IsFloat()) {
      s.real = v.Float();
      rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &s.real,
                            0, &s.indicator);
    } else if (v.IsDateTime()) {
      const DateTime::Parts p = v.Date().ToParts();
      s.timestamp.year = static_cast<SQLSMALLINT>(p.year);
      s.timestamp.month = static_cast<SQLUSMALLINT>(p.month);
      s.timestamp.day = static_cast<SQLUSMALLINT>(p.day);
      s.timestamp.hour = static_cast<SQLUSMALLINT>(p.hour);
      s.timestamp.minute = static_cast<SQLUSMALLINT>(p.minute);
      s.timestamp.second = static_cast<SQLUSMALLINT>(p.second);
      // Milliseconds to nanoseconds: 250 becomes 250000000. The 3 decimals declared below match
      // this precision.
      s.timestamp.fraction = static_cast<SQLUINTEGER>(p.msec) * 1000000u;
      rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
                            23, 3, &s.timestamp, sizeof(s.timestamp), &s.indicator);
    } else if (v.IsString()) {
      s.text = v.String();
      const auto length = static_cast<SQLULEN>(s.text.size());
      // The length goes in bytes, so "abc" gives 6. An empty text gives 0 and stays distinct from
      // NULL.
      s.indicator = static_cast<SQLLEN>(length * sizeof(SQLWCHAR));
      const bool isShort = length <= kShortText;
      rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_WCHAR,
                            isShort ? SQL_WVARCHAR : SQL_WLONGVARCHAR,
                            isShort ? kShortText : length, 0, W(s.text), s.indicator, &s.indicator);
    } else {
      // Whatever matched no kind above is sent as NULL, with no buffer behind it.
      s.indicator = SQL_NULL_DATA;
      rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr,
                            0, &s.indicator);
    }
    Check(rc, SQL_HANDLE_STMT, stmt, "SQLBindParameter", secrets);
  }
}

}  // namespace db::odbc
