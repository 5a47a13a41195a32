/*
 * Gives the fixed text for a column type; a value outside the enum also ends as "Unknown".
 */
#include "db/ColumnInfo.h"

namespace db {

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
    // With no default label, compilers can warn about an unhandled enumerator.
    case ColumnType::Unknown:
      break;
  }
  return "Unknown";
}

}  // namespace db
