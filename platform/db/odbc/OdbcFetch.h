#pragma once

#include "db/odbc/OdbcColumns.h"

#include <memory>
#include <vector>

namespace db::odbc {

/// Reads every row of the statement's current result into a row set: in blocks of rows
/// (column-wise binding) when every column has a bounded width, else row by row with the
/// long values read piece by piece. Texts arrive as wide characters and are stored as UTF-8.
/// A value longer than its column's declared width is an EDatabaseError, never cut short.
std::unique_ptr<RowSet> FetchAll(SQLHSTMT stmt, const std::vector<ResultColumn>& columns,
                                 const Secrets& secrets);

}  // namespace db::odbc
