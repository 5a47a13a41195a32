/*
 * Builds the audit window's connection, its three queries and their fields in code, leaving the
 * queries closed. The log query reads J4Protocol, while two others run the lookup batches and give
 * names for its operation and object type codes. Two lookup fields on the log query join them by
 * code, so the sets and the fields they refer to are set up first. All components belong to one
 * owner object and go with it.
 */
#include "AuditComponents.h"

#include "LookupStatements.h"

#include <initializer_list>

namespace support {

AuditComponents::AuditComponents(const QString& connectionString) {
  connection->SetName(QStringLiteral("ADOConnection1"));
  connection->SetConnectionString(connectionString);
  connection->SetLoginPrompt(false);
  // Loaded runs on all four once the connection has its settings, but before the queries have a
  // connection or any SQL.
  for (db::TComponent* c : std::initializer_list<db::TComponent*>{connection, audit, oper, type})
    c->Loaded();

  audit->SetName(QStringLiteral("ADOQuery1"));
  audit->SetConnection(connection);
  audit->SetCursorType(db::TCursorType::ctStatic);
  audit->SetSQL({QStringLiteral("select * from J4Protocol")});
  // The handler keeps this object's address and counts its calls in afterScroll, where a test can
  // read them.
  audit->AfterScroll = [this](db::TDataSet*) { ++afterScroll; };

  oper->SetName(QStringLiteral("qOper_name"));
  oper->SetConnection(connection);
  oper->SetCursorType(db::TCursorType::ctStatic);
  oper->SetLockType(db::TADOLockType::ltBatchOptimistic);
  oper->SetSQL(OperNameSql());
  // The size of a field is passed for text columns only; 100 is the varchar length in the batch's
  // create.
  MakeField<db::TIntegerField>(oper, "qOper_nameOper_kod", "Oper_kod");
  MakeField<db::TStringField>(oper, "qOper_nameOper_vid", "Oper_vid", QString(), 100);

  type->SetName(QStringLiteral("qType_name"));
  type->SetConnection(connection);
  type->SetCursorType(db::TCursorType::ctStatic);
  type->SetLockType(db::TADOLockType::ltBatchOptimistic);
  type->SetSQL(TypeNameSql());
  MakeField<db::TIntegerField>(type, "qType_nametype_kod", "type_kod");
  MakeField<db::TStringField>(type, "qType_nametype_vid", "type_vid", QString(), 100);

  evDate = MakeField<db::TDateTimeField>(audit, "ADOQuery1EvDate", "EvDate", "Время");
  login = MakeField<db::TStringField>(audit, "ADOQuery1Login", "Login", "Пользователь", 32);
  projId = MakeField<db::TIntegerField>(audit, "ADOQuery1ProjID", "ProjID", "Проект");
  smObjId = MakeField<db::TIntegerField>(audit, "ADOQuery1SmObjID", "SmObjID", "ИД объекта");
  smType = MakeField<db::TIntegerField>(audit, "ADOQuery1SmType", "SmType", "Тип объекта");
  logText = MakeField<db::TStringField>(audit, "ADOQuery1LogText", "LogText", "Текст", 1024);
  logText->SetKeyFields(QStringLiteral("LogText"));
  operField = MakeField<db::TIntegerField>(audit, "ADOQuery1Oper", "Oper", "Операция");
  // A log row with Oper 10 finds Oper_kod 10 in the oper set and shows its Oper_vid, "10
  // Выключение разделения доступа".
  luOper = MakeLookup("ADOQuery1luOper", "luOper", "Oper", oper, "Oper_kod", "Oper_vid");
  // The component is spelled lySmType but the field luSmType, so a search by one name does not
  // find the other.
  luSmType = MakeLookup("ADOQuery1lySmType", "luSmType", "SmType", type, "type_kod", "type_vid");
}

db::TStringField* AuditComponents::MakeLookup(const char* component, const char* name,
                                              const char* key, db::TADOQuery* set,
                                              const char* matched, const char* shown) {
  // MakeField already attaches the field to the log query; the lookup settings follow while that
  // query is still closed.
  auto* f = MakeField<db::TStringField>(audit, component, name, QString(), 100);
  f->SetFieldKind(db::TFieldKind::fkLookup);
  f->SetKeyFields(QString::fromUtf8(key));
  f->SetLookupDataSet(set);
  f->SetLookupKeyFields(QString::fromUtf8(matched));
  f->SetLookupResultField(QString::fromUtf8(shown));
  return f;
}

}  // namespace support
