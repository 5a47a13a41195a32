#pragma once

// The private state of TDataSet, shared by its source files.

#include "db/DataSet.h"
#include "db/LookupResolver.h"
#include "db/StoreMemory.h"

#include <QPointer>
#include <cstdint>
#include <limits>
#include <vector>

namespace db {

struct TDataSet::Impl {
  /// Record number - 1 → store row, once a record was inserted or deleted. Until then the
  /// two agree and the vector stays empty, so opening a million rows builds no index.
  std::vector<uint32_t> index;
  bool identity = true;
  int records = 0;
  /// The current record, from 0; -1 when there is none.
  int current = -1;

  /// The current record's values (one per result column) while it is edited or inserted;
  /// the store keeps the originals until the change is posted.
  std::vector<Variant> buffer;
  std::vector<uint8_t> changed;
  /// The record that was current when an insert began, to return to when it is cancelled.
  int beforeInsert = -1;

  /// Changes with every open, close, post and delete, so that readers of this set's rows
  /// (the lookup fields of other sets) know when to read them again.
  uint64_t version = 0;

  struct Lookup {
    QPointer<TField> keyField;   ///< this set's field whose value is looked up
    QPointer<TDataSet> set;      ///< the lookup set
    QPointer<TField> setKey;     ///< its matched field
    QPointer<TField> setResult;  ///< its shown field
    uint64_t version = std::numeric_limits<uint64_t>::max();
    LookupResolver resolver;
  };
  std::vector<Lookup> lookups;

  std::vector<DataSetObserver*> observers;

  /// The blocks of the store the last Close gave up, for the next Open's store.
  std::shared_ptr<StoreMemory> memory = std::make_shared<StoreMemory>();

  size_t Row(int record) const {
    return identity ? static_cast<size_t>(record) : index[static_cast<size_t>(record)];
  }
  void MaterializeIndex() {
    if (!identity) return;
    index.resize(static_cast<size_t>(records));
    for (size_t i = 0; i < index.size(); ++i) index[i] = static_cast<uint32_t>(i);
    identity = false;
  }
  void ResetRecords() {
    index.clear();
    index.shrink_to_fit();
    identity = true;
    records = 0;
    current = -1;
    buffer.clear();
    changed.clear();
    beforeInsert = -1;
    lookups.clear();
  }
};

}  // namespace db
