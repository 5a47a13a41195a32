#pragma once

#include <QMetaMethod>
#include <QString>

class QObject;

namespace ui {

/// The parameters an event passes to its handler.
enum class EventKind {
  Notify,         ///< (QObject* Sender)
  CloseQuery,     ///< (QObject* Sender, bool& CanClose)
  ColumnClick,    ///< (ui::TColumn* Column)
  DataSetNotify,  ///< (db::TDataSet* DataSet)
};

/// Finds the handlers a window description names among the Q_INVOKABLE methods (or slots) of
/// the window's class, and calls them.
class EventBinder {
 public:
  /// The method `name` of `target`'s class whose parameters suit `kind`; raises EReadError
  /// naming `where` ("btnFilter.OnClick") when there is none.
  static QMetaMethod Find(const QObject* target, const QString& name, EventKind kind,
                          const QString& where);
  /// Calls the handler with the event's arguments (args[0] is the unused return slot).
  /// Runs the method's own code directly, so that its failure reaches our caller without
  /// passing through Qt.
  static void Invoke(QObject* target, const QMetaMethod& method, void** args);
  /// Whether the handler's first parameter is declared as plain QObject*.
  static bool TakesQObject(const QMetaMethod& method);
};

}  // namespace ui
