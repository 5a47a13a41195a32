#include "db/DataSource.h"

#include <algorithm>

namespace db {

TDataSource::~TDataSource() {
  if (dataSet_ != nullptr) dataSet_->RemoveObserver(this);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet_ == dataSet) return;
  if (dataSet_ != nullptr) {
    dataSet_->RemoveObserver(this);
    disconnect(dataSet_, &QObject::destroyed, this, nullptr);
  }
  dataSet_ = dataSet;
  if (dataSet_ != nullptr) {
    dataSet_->AddObserver(this);
    // The owner may destroy the set first; then there is nothing left to leave.
    connect(dataSet_, &QObject::destroyed, this, [this] { dataSet_ = nullptr; });
  }
  DataSetEvent(dataSet_, DataEvent::ActiveChanged);
}

bool TDataSource::Edit() {
  if (dataSet_ == nullptr || !dataSet_->Active()) return false;
  if (dataSet_->Editing()) return true;
  if (!autoEdit_ || !enabled_ || !dataSet_->CanModify()) return false;
  dataSet_->Edit();
  return dataSet_->Editing();
}

int TDataSource::AddListener(Listener listener) {
  const int id = nextId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void TDataSource::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void TDataSource::DataSetEvent(TDataSet* /*dataSet*/, DataEvent event) {
  // A copy: a listener may remove itself, or another, while it is told.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    const bool stillThere = std::any_of(listeners_.begin(), listeners_.end(),
                                        [id = id](const auto& entry) { return entry.first == id; });
    if (stillThere && listener) listener(event);
  }
}

}  // namespace db
