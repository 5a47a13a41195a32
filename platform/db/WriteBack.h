#pragma once

#include "db/RowSet.h"
#include "db/Variant.h"

#include <cstdint>
#include <vector>

namespace db {

class Driver;

/// Writes one posted change of a record to the base table its rows come from, at once and in
/// a transaction that must touch exactly one row; otherwise the transaction is rolled back and
/// the failure raised, so nothing is written. Values always travel as parameters; table and
/// column names come from the result's metadata only, quoted by the driver.
///
/// Where the result holds key columns of the table, the row is found by them and by the
/// original values of the changed columns; where it holds none, by all its original values
/// (NULL-safe), and among identical rows exactly one is touched.
class WriteBack {
 public:
  WriteBack(Driver& driver, const RowSet& rows) : driver_(driver), rows_(rows) {}

  /// Whether the rows come from one base table and every column names its column there.
  static bool CanWrite(const RowSet& rows);

  /// `values` holds one value per result column; `changed` marks those the user set.
  void Update(size_t storeRow, const std::vector<Variant>& values,
              const std::vector<uint8_t>& changed);
  /// Inserts a row of every column; NULLs go as NULL (a read-only column left NULL is left
  /// to the server).
  void Insert(const std::vector<Variant>& values);
  void Delete(size_t storeRow);

 private:
  /// The base table's name, and that of a result column's base column, quoted by the driver.
  QString QuotedTable() const;
  QString QuotedColumn(int column) const;
  /// The condition that finds the store row's original in the table; `changed` may be null.
  QString Where(size_t storeRow, const std::vector<uint8_t>* changed, Params& params,
                bool& byKey) const;
  void Run(const QString& statement, const Params& params);

  Driver& driver_;
  const RowSet& rows_;
};

}  // namespace db
