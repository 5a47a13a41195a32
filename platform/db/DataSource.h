#pragma once

#include "db/Component.h"
#include "db/DataSet.h"

#include <functional>
#include <vector>

namespace db {

/// Links a data set to the controls that show it and passes the set's events on to them.
/// With AutoEdit, a control's change begun on a browsing record puts the set into edit state.
class TDataSource : public TComponent, public DataSetObserver {
  Q_OBJECT
 public:
  explicit TDataSource(QObject* owner = nullptr) : TComponent(owner) {}
  ~TDataSource() override;

  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* dataSet);
  bool AutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool v) { autoEdit_ = v; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }

  /// Starts an edit of the current record when AutoEdit is on and the set is browsing;
  /// returns whether the set is now editing or inserting.
  bool Edit();

  using Listener = std::function<void(DataEvent)>;
  /// Controls register here; the returned id removes the listener again.
  int AddListener(Listener listener);
  void RemoveListener(int id);

  void DataSetEvent(TDataSet* dataSet, DataEvent event) override;

 private:
  TDataSet* dataSet_ = nullptr;
  bool autoEdit_ = true;
  bool enabled_ = true;
  int nextId_ = 1;
  std::vector<std::pair<int, Listener>> listeners_;
};

}  // namespace db
