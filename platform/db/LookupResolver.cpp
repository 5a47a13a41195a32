#include "db/LookupResolver.h"

#include "db/DataSet.h"
#include "db/Field.h"

#include <cmath>

namespace db {

namespace {

// Keys that are whole numbers go to the integer hash whatever their variant kind, so that an
// integer code finds a row whether the lookup column came back as integer or as float.
bool AsWholeNumber(const Variant& v, int64_t& out) {
  if (v.IsInt()) {
    out = v.Int();
    return true;
  }
  if (v.IsFloat() && std::isfinite(v.Float()) && std::trunc(v.Float()) == v.Float() &&
      std::fabs(v.Float()) < 9.2e18) {
    out = static_cast<int64_t>(v.Float());
    return true;
  }
  return false;
}

}  // namespace

void LookupResolver::Clear() {
  intKeys_.clear();
  textKeys_.clear();
  names_.clear();
}

void LookupResolver::Build(const TField& keyField, const TField& resultField, int size) {
  Clear();
  const TDataSet* set = keyField.DataSet();
  if (set == nullptr || !set->Active()) return;
  const int count = set->RecordCount();
  names_.reserve(static_cast<size_t>(count));
  for (int recNo = 1; recNo <= count; ++recNo) {
    const uint32_t slot = static_cast<uint32_t>(names_.size());
    Variant name = resultField.ValueAt(recNo);
    if (!name.IsNull()) {
      QString text = name.ToString();
      if (size > 0 && text.size() > size) text.truncate(size);
      name = Variant(std::move(text));
    }
    names_.push_back(std::move(name));
    const Variant key = keyField.ValueAt(recNo);
    if (key.IsNull()) continue;
    int64_t whole = 0;
    if (AsWholeNumber(key, whole)) {
      intKeys_.emplace(whole, slot);  // keeps an earlier row with the same key
    } else {
      const QString text = key.ToString();
      if (!textKeys_.contains(text)) textKeys_.insert(text, slot);
    }
  }
}

const Variant& LookupResolver::Find(const Variant& key) const {
  if (key.IsNull()) return null_;
  int64_t whole = 0;
  if (AsWholeNumber(key, whole)) {
    const auto it = intKeys_.find(whole);
    return it == intKeys_.end() ? null_ : names_[it->second];
  }
  const auto it = textKeys_.constFind(key.ToString());
  return it == textKeys_.constEnd() ? null_ : names_[it.value()];
}

}  // namespace db
