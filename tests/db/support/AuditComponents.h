#pragma once

// The data components of the audit window, built in code as its description sets them up:
// for the data set tests and the benchmark, which must measure the same set-up.

#include "db/ADOConnection.h"
#include "db/ADOQuery.h"
#include "db/Field.h"

#include <QObject>
#include <QString>

namespace support {

/// A field of `set`, owned by the set's owner, named `component` and reading `fieldName`.
template <class F>
F* MakeField(db::TDataSet* set, const char* component, const char* fieldName,
             const QString& label = QString(), int size = 0) {
  auto* f = new F(set->parent());
  f->SetName(QString::fromUtf8(component));
  f->SetFieldName(QString::fromUtf8(fieldName));
  f->SetDisplayLabel(label);
  if (size > 0) f->SetSize(size);
  f->SetDataSet(set);
  return f;
}

/// The data components of the audit window with their settings, built in code.
struct AuditComponents {
  QObject owner;
  db::TADOConnection* connection = new db::TADOConnection(&owner);
  db::TADOQuery* audit = new db::TADOQuery(&owner);
  db::TADOQuery* oper = new db::TADOQuery(&owner);
  db::TADOQuery* type = new db::TADOQuery(&owner);
  db::TDateTimeField* evDate = nullptr;
  db::TStringField* login = nullptr;
  db::TIntegerField* projId = nullptr;
  db::TIntegerField* smObjId = nullptr;
  db::TIntegerField* smType = nullptr;
  db::TStringField* logText = nullptr;
  db::TIntegerField* operField = nullptr;
  db::TStringField* luOper = nullptr;
  db::TStringField* luSmType = nullptr;
  int afterScroll = 0;

  explicit AuditComponents(const QString& connectionString);

  db::TStringField* MakeLookup(const char* component, const char* name, const char* key,
                               db::TADOQuery* set, const char* matched, const char* shown);
};

}  // namespace support
