// Properties of the data components, as a window description gives them.

#include "ui/DataProperties.h"

#include "db/ADOConnection.h"
#include "db/ADOQuery.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "ui/JsonValues.h"

namespace ui {

namespace {

using json::Invalid;
using json::NoSuchProperty;

// Non-visual components carry their place on the design surface; it means nothing at run time.
bool IsDesignPlace(const QString& key) {
  return key == QLatin1String("Left") || key == QLatin1String("Top");
}

// T cannot be deduced from a lambda, so callers name it. The type is checked when the callback
// receives the object. The callback holds copies of where and assign but only the pointer in what,
// which therefore has to be a literal.
template <class T>
void ReferTo(LoaderContext& ctx, const QString& where, const QJsonValue& v,
             std::function<void(T*)> assign, const char* what) {
  ctx.Refer(where, json::String(v, where), [where, assign, what](QObject* o) {
    T* target = qobject_cast<T*>(o);
    if (target == nullptr)
      Invalid(where, QStringLiteral("%1 is no %2").arg(o->objectName(), QLatin1String(what)));
    assign(target);
  });
}

// Each value is set as soon as its key is met; place keys are accepted and dropped, and an unknown
// key is an error.
void ApplyConnection(db::TADOConnection& c, const QString& key, const QJsonValue& v,
                     const QString& where) {
  if (key == QLatin1String("Connected"))
    c.SetConnected(json::Bool(v, where));
  else if (key == QLatin1String("ConnectionString"))
    c.SetConnectionString(json::String(v, where));
  else if (key == QLatin1String("LoginPrompt"))
    c.SetLoginPrompt(json::Bool(v, where));
  else if (key == QLatin1String("Provider"))
    c.SetProvider(json::String(v, where));
  else if (key == QLatin1String("KeepConnection"))
    c.SetKeepConnection(json::Bool(v, where));
  else if (!IsDesignPlace(key))
    NoSuchProperty(where, key);
}

void ApplyQuery(LoaderContext& ctx, db::TADOQuery& q, const QString& key, const QJsonValue& v,
                const QString& where) {
  if (key == QLatin1String("Connection")) {
    // The callback holds the query by reference, so the query must live until the name has been
    // resolved. The same goes for the data source and the field below.
    ReferTo<db::TADOConnection>(
        ctx, where, v, [&q](db::TADOConnection* c) { q.SetConnection(c); }, "connection");
  } else if (key == QLatin1String("SQL")) {
    q.SetSQL(json::Lines(v, where));
  } else if (key == QLatin1String("Active")) {
    q.SetActive(json::Bool(v, where));
  } else if (key == QLatin1String("CursorType")) {
    // The names in the table are the enumerators' own, spelled with their prefix; a new cursor
    // type needs an entry here before a description can use it.
    q.SetCursorType(
        json::Enum<db::TCursorType>(v,
                                    {{"ctUnspecified", db::TCursorType::ctUnspecified},
                                     {"ctOpenForwardOnly", db::TCursorType::ctOpenForwardOnly},
                                     {"ctKeyset", db::TCursorType::ctKeyset},
                                     {"ctDynamic", db::TCursorType::ctDynamic},
                                     {"ctStatic", db::TCursorType::ctStatic}},
                                    where));
  } else if (key == QLatin1String("LockType")) {
    q.SetLockType(
        json::Enum<db::TADOLockType>(v,
                                     {{"ltUnspecified", db::TADOLockType::ltUnspecified},
                                      {"ltReadOnly", db::TADOLockType::ltReadOnly},
                                      {"ltPessimistic", db::TADOLockType::ltPessimistic},
                                      {"ltOptimistic", db::TADOLockType::ltOptimistic},
                                      {"ltBatchOptimistic", db::TADOLockType::ltBatchOptimistic}},
                                     where));
  } else if (key == QLatin1String("Parameters")) {
    // Parameters come from the program when it sends a statement; a description has none.
    if (!json::Array(v, where).isEmpty())
      Invalid(where, QStringLiteral("parameters are not supported"));
  } else if (key == QLatin1String("ParamCheck")) {
    // Read and dropped: the key is known and so raises no error for its name, but it changes
    // nothing in the query.
    json::Bool(v, where);
  } else if (!IsDesignPlace(key)) {
    NoSuchProperty(where, key);
  }
}

void ApplyDataSource(LoaderContext& ctx, db::TDataSource& s, const QString& key,
                     const QJsonValue& v, const QString& where) {
  // The reference asks for the base class TDataSet, so a component of any class derived from it
  // will do.
  if (key == QLatin1String("DataSet"))
    ReferTo<db::TDataSet>(
        ctx, where, v, [&s](db::TDataSet* d) { s.SetDataSet(d); }, "data set");
  else if (key == QLatin1String("AutoEdit"))
    s.SetAutoEdit(json::Bool(v, where));
  else if (key == QLatin1String("Enabled"))
    s.SetEnabled(json::Bool(v, where));
  else if (!IsDesignPlace(key))
    NoSuchProperty(where, key);
}

void ApplyField(LoaderContext& ctx, db::TField& f, const QString& key, const QJsonValue& v,
                const QString& where) {
  // A lookup field takes its parts from four separate keys: KeyFields names the field in its own
  // set, LookupDataSet the other set, LookupKeyFields and LookupResultField the fields there.
  // Nothing here checks that all four are given.
  if (key == QLatin1String("FieldName")) {
    f.SetFieldName(json::String(v, where));
  } else if (key == QLatin1String("DisplayLabel")) {
    f.SetDisplayLabel(json::String(v, where));
  } else if (key == QLatin1String("Size")) {
    f.SetSize(json::Int(v, where));
  } else if (key == QLatin1String("FieldKind")) {
    // QJsonObject hands out its keys sorted, so FieldKind comes before Lookup: a true Lookup wins
    // over fkData, while a false one leaves the kind as it is.
    f.SetFieldKind(json::Enum<db::TFieldKind>(
        v, {{"fkData", db::TFieldKind::fkData}, {"fkLookup", db::TFieldKind::fkLookup}}, where));
  } else if (key == QLatin1String("Lookup")) {
    // The older flag says the same as FieldKind fkLookup.
    if (json::Bool(v, where)) f.SetFieldKind(db::TFieldKind::fkLookup);
  } else if (key == QLatin1String("KeyFields")) {
    f.SetKeyFields(json::String(v, where));
  } else if (key == QLatin1String("LookupDataSet")) {
    ReferTo<db::TDataSet>(
        ctx, where, v, [&f](db::TDataSet* d) { f.SetLookupDataSet(d); }, "data set");
  } else if (key == QLatin1String("LookupKeyFields")) {
    f.SetLookupKeyFields(json::String(v, where));
  } else if (key == QLatin1String("LookupResultField")) {
    f.SetLookupResultField(json::String(v, where));
  } else if (key == QLatin1String("ReadOnly")) {
    f.SetReadOnly(json::Bool(v, where));
  } else {
    // Fields have no place on the design surface, so Left and Top are errors here, unlike for the
    // other three classes.
    NoSuchProperty(where, key);
  }
}

}  // namespace

// Keys come in sorted order, not as the description lists them: Active is met before SQL, and
// Connected before ConnectionString. No branch may count on another property having been set
// already. An error stops the loop and leaves the properties before it set.
void ApplyDataProperties(LoaderContext& ctx, QObject* component, const QJsonObject& props) {
  const QString name = component->objectName();
  for (auto it = props.begin(); it != props.end(); ++it) {
    // Names the spot in error messages: key SQL of a component called qryMain gives "qryMain.SQL".
    const QString where = name + QLatin1Char('.') + it.key();
    // The class is looked up for each key, so a component of none of these classes fails at its
    // first property but passes with an empty object.
    if (auto* c = qobject_cast<db::TADOConnection*>(component))
      ApplyConnection(*c, it.key(), *it, where);
    else if (auto* q = qobject_cast<db::TADOQuery*>(component))
      ApplyQuery(ctx, *q, it.key(), *it, where);
    else if (auto* s = qobject_cast<db::TDataSource*>(component))
      ApplyDataSource(ctx, *s, it.key(), *it, where);
    else if (auto* f = qobject_cast<db::TField*>(component))
      ApplyField(ctx, *f, it.key(), *it, where);
    else
      NoSuchProperty(where, it.key());
  }
}

}  // namespace ui
