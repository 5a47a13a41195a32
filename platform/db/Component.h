#pragma once

#include <QObject>
#include <QString>

namespace db {

/// A named component of the data layer (connection, data set, field, data source). Its name is
/// the QObject's objectName; its owner is the QObject parent. Whoever builds a set of components
/// sets their properties first and then calls Loaded() on each, once the references between
/// them are resolved: a connection marked connected connects then, a data set marked active
/// opens then.
class TComponent : public QObject {
  Q_OBJECT
 public:
  explicit TComponent(QObject* owner = nullptr) : QObject(owner) {}
  QString Name() const { return objectName(); }
  void SetName(const QString& name) { setObjectName(name); }
  /// True from construction until Loaded() has run: property writes only record a wish.
  bool Loading() const { return loading_; }
  virtual void Loaded() { loading_ = false; }

 private:
  bool loading_ = true;
};

}  // namespace db
