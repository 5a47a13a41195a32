#pragma once

#include "db/RowSet.h"

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace db::sqlite {

/// Kind and declared length of a column from its declared SQL type; Unknown when the type
/// says nothing we know (the values then decide).
ColumnType TypeFromDeclared(const char* declared, int* size);

/// Reads every row of a stepped-to-start statement into a RowSet. Values are taken in their
/// storage class and appended straight into the column store. Date-time columns take text
/// "YYYY-MM-DD HH:MM:SS[.fff]" or a Julian day number; any other value there is an
/// EDatabaseError naming the column and the value.
std::unique_ptr<RowSet> ReadRowSet(sqlite3* db, sqlite3_stmt* stmt);

}  // namespace db::sqlite
