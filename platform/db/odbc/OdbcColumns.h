#pragma once

#include "db/odbc/OdbcHandle.h"

#include "db/RowSet.h"

#include <vector>

namespace db::odbc {

/// A result column as the driver describes it, with what fetching it needs.
struct ResultColumn {
  ColumnInfo info;
  SQLSMALLINT sqlType = 0;
  SQLULEN size = 0;     ///< characters of a text, bytes of a binary value
  bool isLong = false;  ///< unbounded or too long to be fetched in blocks
};

/// The kind of column an ODBC SQL type is read as.
ColumnType TypeOf(SQLSMALLINT sqlType);

/// Describes the `count` columns of the statement's current result: name, kind, size, and the
/// base table and column where the driver knows them.
std::vector<ResultColumn> DescribeResult(SQLHSTMT stmt, SQLSMALLINT count, const Secrets& secrets);

}  // namespace db::odbc
