#pragma once

#include "db/Driver.h"

namespace db {

/// A transaction on a driver, begun when this is made and rolled back when it goes unless
/// Commit() succeeded first: every way out of a write, a failure included, ends the
/// transaction once.
class Transaction {
 public:
  explicit Transaction(Driver& driver) : driver_(driver) { driver_.BeginTransaction(); }
  ~Transaction() {
    if (committed_) return;
    // The failure that is unwinding is what the user must see, not a failing rollback; and
    // nothing may leave a destructor.
    try {
      driver_.Rollback();
    } catch (...) {
    }
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  /// Commits; when that fails, the failure is raised and the transaction still rolls back.
  void Commit() {
    driver_.Commit();
    committed_ = true;
  }

 private:
  Driver& driver_;
  bool committed_ = false;
};

}  // namespace db
