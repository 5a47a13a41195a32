#pragma once

#include "db/ADOConnection.h"
#include "db/DataSet.h"

#include <QPointer>
#include <QStringList>

namespace db {

enum class TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };
enum class TADOLockType {
  ltUnspecified,
  ltReadOnly,
  ltPessimistic,
  ltOptimistic,
  ltBatchOptimistic
};

/// A query on a connection. Its command is the SQL lines joined, each followed by a carriage
/// return and a line feed. Opening connects the connection first when it is closed. Posted
/// changes go to the base table at once (ltOptimistic); under ltBatchOptimistic and
/// ltReadOnly the set takes no changes.
class TADOQuery : public TDataSet {
  Q_OBJECT
 public:
  explicit TADOQuery(QObject* owner = nullptr) : TDataSet(owner) {}

  TADOConnection* Connection() const { return connection_; }
  void SetConnection(TADOConnection* v) { connection_ = v; }
  const QStringList& SQL() const { return sql_; }
  void SetSQL(const QStringList& lines) { sql_ = lines; }
  /// Splits a text into lines at CR LF, CR or LF, as setting the SQL text does.
  void SetSQLText(const QString& text);
  /// The command sent: every line followed by "\r\n".
  QString CommandText() const;
  TCursorType CursorType() const { return cursorType_; }
  void SetCursorType(TCursorType v) { cursorType_ = v; }
  TADOLockType LockType() const { return lockType_; }
  void SetLockType(TADOLockType v) { lockType_ = v; }
  /// Positional parameters sent with the command.
  const Params& Parameters() const { return params_; }
  void SetParameters(Params v) { params_ = std::move(v); }

  bool CanModify() const override;

 protected:
  std::unique_ptr<RowSet> RunCommand() override;
  Driver* WriteDriver() const override;

 private:
  // Guarded: the owner may destroy the connection before the queries that use it.
  QPointer<TADOConnection> connection_;
  QStringList sql_;
  TCursorType cursorType_ = TCursorType::ctKeyset;
  TADOLockType lockType_ = TADOLockType::ltOptimistic;
  Params params_;
};

}  // namespace db
