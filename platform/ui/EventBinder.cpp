#include "ui/EventBinder.h"

#include "db/DataSet.h"
#include "ui/Column.h"
#include "ui/ReadError.h"

#include <QMetaObject>

namespace ui {

namespace {

// Whether a pointer parameter can take an object of class `passed`.
bool TakesPointerTo(const QMetaMethod& m, int i, const QMetaObject& passed) {
  const QMetaType t = m.parameterMetaType(i);
  if (!(t.flags() & QMetaType::PointerToQObject) || t.metaObject() == nullptr) return false;
  return passed.inherits(t.metaObject());
}

bool IsSender(const QMetaMethod& m, int i) {
  const QMetaType t = m.parameterMetaType(i);
  return (t.flags() & QMetaType::PointerToQObject) && t.metaObject() == &QObject::staticMetaObject;
}

bool Suits(const QMetaMethod& m, EventKind kind) {
  switch (kind) {
    case EventKind::Notify:
      return m.parameterCount() == 1 && IsSender(m, 0);
    case EventKind::CloseQuery:
      return m.parameterCount() == 2 && IsSender(m, 0) && m.parameterTypes()[1] == "bool&";
    case EventKind::ColumnClick:
      return m.parameterCount() == 1 && TakesPointerTo(m, 0, TColumn::staticMetaObject);
    case EventKind::DataSetNotify:
      return m.parameterCount() == 1 && TakesPointerTo(m, 0, db::TDataSet::staticMetaObject);
  }
  return false;
}

const char* Signature(EventKind kind) {
  switch (kind) {
    case EventKind::Notify:
      return "(QObject* Sender)";
    case EventKind::CloseQuery:
      return "(QObject* Sender, bool& CanClose)";
    case EventKind::ColumnClick:
      return "(ui::TColumn* Column)";
    case EventKind::DataSetNotify:
      return "(db::TDataSet* DataSet)";
  }
  return "";
}

}  // namespace

QMetaMethod EventBinder::Find(const QObject* target, const QString& name, EventKind kind,
                              const QString& where) {
  const QMetaObject* mo = target->metaObject();
  const QByteArray wanted = name.toUtf8();
  bool named = false;
  for (int i = 0; i < mo->methodCount(); ++i) {
    const QMetaMethod m = mo->method(i);
    if (m.name() != wanted || m.methodType() == QMetaMethod::Signal) continue;
    named = true;
    if (m.returnType() == QMetaType::Void && Suits(m, kind)) return m;
  }
  throw EReadError(QStringLiteral("Error reading %1: %2")
                       .arg(where, named ? QStringLiteral("method %1 does not take %2")
                                               .arg(name, QLatin1String(Signature(kind)))
                                         : QStringLiteral("%1 has no method %2")
                                               .arg(QLatin1String(mo->className()), name)));
}

void EventBinder::Invoke(QObject* target, const QMetaMethod& method, void** args) {
  // Not QMetaMethod::invoke: a failure of the handler would unwind through Qt's own frames.
  // The virtual that every Q_OBJECT class declares hands the call down its bases, whose Qt
  // parts only count the index off, and runs the handler from code generated into our build.
  target->qt_metacall(QMetaObject::InvokeMetaMethod, method.methodIndex(), args);
}

bool EventBinder::TakesQObject(const QMetaMethod& method) {
  return method.parameterCount() > 0 && IsSender(method, 0);
}

}  // namespace ui
