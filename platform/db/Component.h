#pragma once

#include <QObject>
#include <QString>

namespace db {

/// A named part of a window description. Its name is the QObject's objectName; its owner is
/// the QObject parent. Loaded() comes once the whole description has been read and the
/// references between components resolved: a connection marked connected connects then, a data
/// set marked active opens then.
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
