#pragma once

#include <QString>

namespace db {

/// The kind of a result column, as the data set checks it against its fields.
enum class ColumnType {
  Integer,     ///< whole numbers (int, smallint, bigint, ...)
  Float,       ///< approximate and exact decimals
  DateTime,    ///< date, datetime, timestamp
  String,      ///< 8-bit text (char, varchar, text)
  WideString,  ///< Unicode text (nchar, nvarchar, ntext)
  Boolean,
  Blob,
  Unknown,
};

/// The type name a "Type mismatch" message shows for a column kind ("Integer", "DateTime",
/// "String", "WideString", ...).
const char* ColumnTypeName(ColumnType type);

/// What the driver knows of one result column.
struct ColumnInfo {
  QString name;
  ColumnType type = ColumnType::Unknown;
  int size = 0;           ///< declared length of a text column, 0 when unknown
  QString baseTable;      ///< the table the column comes from; empty when unknown
  QString baseColumn;     ///< the column's name in that table; empty when unknown
  bool isKey = false;     ///< part of the base table's primary key
  bool readOnly = false;  ///< computed, or otherwise not writable
};

}  // namespace db
