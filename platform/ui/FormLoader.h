#pragma once

#include "ui/LoaderContext.h"

#include <QJsonObject>
#include <QString>
#include <vector>

class QObject;

namespace ui {

class TForm;

/// Reads a window description into a form.
///
/// The description is JSON:
///   { "name": "Form1", "class": "TForm1",
///     "properties": { ... the window's ... }, "events": { "OnCreate": "FormCreate", ... },
///     "components": [ component, ... ] }
/// and each component, in description order (which is the order of creation):
///   { "name": "Panel1", "class": "TPanel", "properties": { ... }, "events": { ... },
///     "children": [ component, ... ] }
/// Children of a panel are its controls; children of a query are its persistent fields. A
/// property that names another component ("DataSource": "DataSource1") is resolved once all
/// exist. Events name methods of the window's class (Q_INVOKABLE or slots) with the event's
/// parameters.
///
/// Loading: every component is created and given its properties and events; a failure up to
/// here (bad JSON, an unknown class, property, reference or handler) is raised as EReadError
/// or EClassNotFound and nothing has been notified. Then the loaded notifications: the window
/// first, then each component after everything it holds, in description order (a connection
/// marked connected connects, a query marked active opens); each failure is shown and loading
/// goes on. Last OnCreate, whose failure is shown too.
class FormLoader {
 public:
  explicit FormLoader(TForm& form);
  void Load(const QString& path);
  /// The components in the order they were given their loaded notifications (after the
  /// window itself).
  const std::vector<QObject*>& NotificationOrder() const { return loadedOrder_; }

 private:
  void ReadRoot(const QJsonObject& root);
  void ReadComponent(const QJsonObject& description, QObject* parent);
  QObject* Create(const QString& className, const QString& name, QObject* parent);
  void BindEvents(QObject* component, const QJsonObject& events);
  void BindEvent(QObject* component, const QString& event, const QString& handler,
                 const QString& where);
  void ResolveReferences();
  void SetPublishedReferences();
  void Notify();

  TForm& form_;
  LoaderContext ctx_;
  /// Components in the order of their loaded notifications.
  std::vector<QObject*> loadedOrder_;
};

}  // namespace ui
