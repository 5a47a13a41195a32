#pragma once

#include "db/Variant.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace db {

class TField;

/// The rows of a lookup set held on the client, as a hash from the matched column's value to
/// the shown column's text: resolving a key asks no server and never moves the lookup set.
class LookupResolver {
 public:
  /// Reads every record of the lookup set through its two fields; the shown texts are cut to
  /// `size` characters (no cut when `size` is 0). The first of several rows with one key wins.
  void Build(const TField& keyField, const TField& resultField, int size);
  void Clear();

  /// The shown text for `key`; NULL for a NULL key or one no row matches.
  const Variant& Find(const Variant& key) const;

 private:
  std::unordered_map<int64_t, uint32_t> intKeys_;
  QHash<QString, uint32_t> textKeys_;
  std::vector<Variant> names_;
  Variant null_;
};

}  // namespace db
