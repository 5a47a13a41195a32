#pragma once

#include "db/odbc/OdbcHandle.h"

#include "db/Variant.h"

#include <vector>

namespace db::odbc {

/// The positional parameters of one statement, bound with their buffers; the buffers stay
/// put until this goes, so it must outlive the statement's execution.
class BoundParams {
 public:
  /// Texts go as wide characters, integers as 64-bit, floats as doubles, date-times as
  /// timestamps with milliseconds, NULL as a NULL of a text type.
  void Bind(SQLHSTMT stmt, const Params& params, const Secrets& secrets);

 private:
  struct Slot {
    SQLLEN indicator = 0;
    int64_t integer = 0;
    double real = 0;
    SQL_TIMESTAMP_STRUCT timestamp{};
    QString text;
  };
  std::vector<Slot> slots_;
};

}  // namespace db::odbc
