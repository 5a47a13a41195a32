/*
 * Builds a form's components from a JSON description. The tree is read depth first: each node is
 * checked, created under a holder its class permits, given its properties and events, and queued
 * for notification after its children. References between components gather in the shared loader
 * context during that pass and are linked only when the whole tree exists, because a node may name
 * one that comes later. Errors are thrown up to that point; afterwards each notification, and
 * finally OnCreate, runs under its own guard.
 */
#include "ui/FormLoader.h"

#include "db/ADOConnection.h"
#include "db/ADOQuery.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "ui/Bevel.h"
#include "ui/BitBtn.h"
#include "ui/BusyCursor.h"
#include "ui/Column.h"
#include "ui/ControlProperties.h"
#include "ui/DBGrid.h"
#include "ui/DataProperties.h"
#include "ui/EventBinder.h"
#include "ui/Form.h"
#include "ui/Guard.h"
#include "ui/JsonValues.h"
#include "ui/Label.h"
#include "ui/LabeledEdit.h"
#include "ui/Panel.h"
#include "ui/ReadError.h"
#include "ui/RichEdit.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QScreen>
#include <algorithm>
#include <iterator>

namespace ui {

namespace {

using json::Invalid;

// The dynamic_cast crosses from QWidget to the separate TContainer base, so a plain widget yields
// nullptr. A null parent does as well.
QWidget* ContainerOf(QObject* parent) {
  auto* w = qobject_cast<QWidget*>(parent);
  return w != nullptr && dynamic_cast<TContainer*>(w) != nullptr ? w : nullptr;
}

// What may hold a component of a class: a container control, the window, or a data set.
enum class HolderRule { Container, Window, DataSet };

// `parent` when it may hold the component `name` by `rule`; raises EReadError when not.
QObject* CheckedHolder(HolderRule rule, const QString& name, QObject* parent, const TForm& form) {
  switch (rule) {
    case HolderRule::Container:
      if (QWidget* w = ContainerOf(parent)) return w;
      throw EReadError(
          QStringLiteral("%1 cannot hold the control %2").arg(parent->objectName(), name));
    // The parent must be this very form, so a connection or query nested under a panel is refused.
    case HolderRule::Window:
      if (parent == &form) return parent;
      throw EReadError(
          QStringLiteral("%1 belongs to the window, not to %2").arg(name, parent->objectName()));
    case HolderRule::DataSet:
      if (qobject_cast<db::TDataSet*>(parent) != nullptr) return parent;
      throw EReadError(QStringLiteral("The field %1 must stand under a data set").arg(name));
  }
  // Each case above returns or throws, so this is reached only by a value outside the enum.
  return nullptr;
}

// A control is made inside the container that holds it; the window owns every other
// component, and a field also joins the data set it stands under.
template <class T>
QObject* MakeControl(QObject* holder, TForm& /*form*/) {
  // The cast is unchecked: it relies on CheckedHolder having passed the holder through ContainerOf
  // first.
  return new T(static_cast<QWidget*>(holder));
}
template <class T>
QObject* MakeComponent(QObject* /*holder*/, TForm& form) {
  return new T(&form);
}
template <class T>
QObject* MakeField(QObject* holder, TForm& form) {
  auto* field = new T(&form);
  // This cast relies on the DataSet rule, which has already proved that the holder is a data set.
  field->SetDataSet(static_cast<db::TDataSet*>(holder));
  return field;
}

// The classes a description may name: what may hold one, and what makes it under that holder.
struct ClassEntry {
  const char* name;
  HolderRule holder;
  QObject* (*make)(QObject* holder, TForm& form);
};

// The rule and the maker of a row must agree, since MakeControl casts its holder to QWidget and
// MakeField to TDataSet without looking. A new class needs one row here.
const ClassEntry kClasses[] = {
    {"TPanel", HolderRule::Container, MakeControl<TPanel>},
    {"TBevel", HolderRule::Container, MakeControl<TBevel>},
    {"TLabel", HolderRule::Container, MakeControl<TLabel>},
    {"TLabeledEdit", HolderRule::Container, MakeControl<TLabeledEdit>},
    {"TBitBtn", HolderRule::Container, MakeControl<TBitBtn>},
    {"TRichEdit", HolderRule::Container, MakeControl<TRichEdit>},
    {"TDBGrid", HolderRule::Container, MakeControl<TDBGrid>},
    {"TADOConnection", HolderRule::Window, MakeComponent<db::TADOConnection>},
    {"TADOQuery", HolderRule::Window, MakeComponent<db::TADOQuery>},
    {"TDataSource", HolderRule::Window, MakeComponent<db::TDataSource>},
    {"TStringField", HolderRule::DataSet, MakeField<db::TStringField>},
    {"TIntegerField", HolderRule::DataSet, MakeField<db::TIntegerField>},
    {"TDateTimeField", HolderRule::DataSet, MakeField<db::TDateTimeField>},
};

// Keys are compared exactly, letter case included. A misspelt key such as "event" is therefore
// reported instead of being silently passed over.
void CheckKeys(const QJsonObject& o, std::initializer_list<const char*> allowed,
               const QString& where) {
  for (auto it = o.begin(); it != o.end(); ++it) {
    bool known = false;
    for (const char* a : allowed) known = known || it.key() == QLatin1String(a);
    if (!known) Invalid(where, QStringLiteral("'%1' is not part of a description").arg(it.key()));
  }
}

}  // namespace

FormLoader::FormLoader(TForm& form) : form_(form), ctx_(form) {}

void FormLoader::Load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw EReadError(QStringLiteral("Cannot read the window description %1").arg(path));
  // A document that parses but holds an array at the top is refused too, because everything below
  // reads named keys.
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject())
    throw EReadError(QStringLiteral("The window description %1 is not valid JSON: %2 at %3")
                         .arg(path, error.errorString())
                         .arg(error.offset));
  ReadRoot(doc.object());
  // Both linking steps stand between reading and notifying: they need the complete component list,
  // and no Loaded or OnCreate code should meet a form whose references are still unset.
  ResolveReferences();
  SetPublishedReferences();
  // From here on every failure is shown where it happens and loading goes on. The loaded
  // notifications connect and open what the description marks, and OnCreate may open more:
  // the window's thread is busy until the form is made.
  const BusyCursor busy;
  Notify();
  Guard([this] { form_.DoCreate(); });
}

void FormLoader::ReadRoot(const QJsonObject& root) {
  CheckKeys(root, {"name", "class", "properties", "events", "components"}, QStringLiteral("root"));
  form_.setObjectName(json::String(root.value(QLatin1String("name")), QStringLiteral("name")));
  // The class name is read only to have its value checked; the result is not kept.
  json::String(root.value(QLatin1String("class")), QStringLiteral("class"));
  // A missing "properties" entry gives an empty object, so it may be left out. The same holds for
  // "events" below.
  const QJsonObject props = root.value(QLatin1String("properties")).toObject();
  const QString name = form_.objectName();

  // Sizes are given for this density; the fonts and places scale to the screen's.
  if (props.contains(QLatin1String("PixelsPerInch")))
    ctx_.pixelsPerInch = json::Int(props.value(QLatin1String("PixelsPerInch")),
                                   name + QStringLiteral(".PixelsPerInch"));
  // The value is a divisor just below, so zero and negative densities are stopped here.
  if (ctx_.pixelsPerInch <= 0) Invalid(name + QStringLiteral(".PixelsPerInch"));
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen 96 is assumed. A description made at 96 on a screen of 144 gives a scale of
  // 144 / 96 = 1.5.
  const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
  ctx_.scale = dpi / ctx_.pixelsPerInch;

  // The scale must be in the context before this call, since the context carries it to the form's
  // properties and to those of every component.
  ApplyFormProperties(ctx_, form_, props);
  BindEvents(&form_, root.value(QLatin1String("events")).toObject());
  const QJsonValue components = root.value(QLatin1String("components"));
  if (!components.isUndefined())
    for (const QJsonValue& c : json::Array(components, QStringLiteral("components")))
      ReadComponent(json::Object(c, QStringLiteral("components")), &form_);
}

// Creates one node and then, by recursion, what it holds. A Panel1 holding Edit1 is registered
// with the form as Panel1, Edit1, but enters loadedOrder_ as Edit1, Panel1.
void FormLoader::ReadComponent(const QJsonObject& d, QObject* parent) {
  const QString name = json::String(d.value(QLatin1String("name")), QStringLiteral("name"));
  CheckKeys(d, {"name", "class", "properties", "events", "children"}, name);
  const QString className =
      json::String(d.value(QLatin1String("class")), name + QStringLiteral(".class"));
  if (name.isEmpty()) Invalid(QStringLiteral("name"), QStringLiteral("a component has no name"));
  // Names are unique over the whole form, not just within one parent, and "Edit1" clashes with
  // "EDIT1" because references are looked up without regard to case. The test comes before Create,
  // so a duplicate never gets made.
  if (form_.FindComponent(name) != nullptr ||
      name.compare(form_.objectName(), Qt::CaseInsensitive) == 0)
    throw EReadError(QStringLiteral("A component named %1 already exists").arg(name));

  QObject* component = Create(className, name, parent);
  const QJsonObject props = d.value(QLatin1String("properties")).toObject();
  // Being a widget decides which set of properties applies; connections, queries, data sources and
  // fields take the other branch.
  if (qobject_cast<QWidget*>(component) != nullptr)
    ApplyControlProperties(ctx_, static_cast<QWidget*>(component), props);
  else
    ApplyDataProperties(ctx_, component, props);
  BindEvents(component, d.value(QLatin1String("events")).toObject());

  // The component already exists with its properties applied when its children are read, so it can
  // serve as their holder.
  const QJsonValue children = d.value(QLatin1String("children"));
  if (!children.isUndefined())
    for (const QJsonValue& c : json::Array(children, name + QStringLiteral(".children")))
      ReadComponent(json::Object(c, name + QStringLiteral(".children")), component);
  // A component hears that loading ended after everything it holds.
  loadedOrder_.push_back(component);
}

// Class names must match the table exactly, unlike component names. The holder is checked before
// the maker runs, so a refused placement leaves no stray object behind.
QObject* FormLoader::Create(const QString& cls, const QString& name, QObject* parent) {
  const auto entry =
      std::find_if(std::begin(kClasses), std::end(kClasses),
                   [&](const ClassEntry& e) { return cls == QLatin1String(e.name); });
  if (entry == std::end(kClasses))
    throw EClassNotFound(QStringLiteral("Class %1 not found").arg(cls));
  QObject* c = entry->make(CheckedHolder(entry->holder, name, parent, form_), form_);
  // The name is set before registration, so a component in the form's list already carries it.
  c->setObjectName(name);
  form_.AddComponent(c);
  return c;
}

void FormLoader::BindEvents(QObject* component, const QJsonObject& events) {
  for (auto it = events.begin(); it != events.end(); ++it) {
    // Gives error messages a place such as "Button1.OnClick".
    const QString where = component->objectName() + QLatin1Char('.') + it.key();
    BindEvent(component, it.key(), json::String(*it, where), where);
  }
}

// Picks the event by the component's type and the event's name together, then stores a closure
// that calls the form's method. The method is looked up now, so a wrong handler name fails during
// loading and not at the first click.
void FormLoader::BindEvent(QObject* component, const QString& event, const QString& handler,
                           const QString& where) {
  // Handlers are sought on the form, whichever component raises the event.
  QObject* target = &form_;
  auto find = [&](EventKind kind) { return EventBinder::Find(target, handler, kind, where); };
  auto notify = [target](const QMetaMethod& m) {
    return [target, m](QObject* sender) {
      // Arguments follow Qt's meta-call layout: slot 0 is for a return value, unused here, and the
      // others hold addresses of the arguments. The closure copies target and m because it
      // outlives this function.
      void* args[] = {nullptr, &sender};
      EventBinder::Invoke(target, m, args);
    };
  };
  if (component == &form_ && event == QLatin1String("OnCreate")) {
    form_.OnCreate = notify(find(EventKind::Notify));
  } else if (component == &form_ && event == QLatin1String("OnCloseQuery")) {
    const QMetaMethod m = find(EventKind::CloseQuery);
    form_.OnCloseQuery = [target, m](QObject* sender, bool& canClose) {
      // The address of the caller's own bool is passed, so what the handler writes to it reaches
      // the code that asked.
      void* args[] = {nullptr, &sender, &canClose};
      EventBinder::Invoke(target, m, args);
    };
  } else if (auto* b = qobject_cast<TBitBtn*>(component); b && event == QLatin1String("OnClick")) {
    b->OnClick = notify(find(EventKind::Notify));
  } else if (auto* e = qobject_cast<TLabeledEdit*>(component);
             e && event == QLatin1String("OnChange")) {
    e->OnChange = notify(find(EventKind::Notify));
  } else if (auto* g = qobject_cast<TDBGrid*>(component);
             g && event == QLatin1String("OnTitleClick")) {
    const QMetaMethod m = find(EventKind::ColumnClick);
    // A handler may declare its parameter as QObject* or as the column's own class. This is
    // settled once at binding and captured.
    const bool plain = EventBinder::TakesQObject(m);
    g->OnTitleClick = [target, m, plain](TColumn* column) {
      // The handler reads a pointer of exactly its declared type through the slot, so the
      // conversion to QObject* needs a variable of its own whose address can be passed.
      QObject* asObject = column;
      void* args[] = {nullptr, plain ? static_cast<void*>(&asObject) : static_cast<void*>(&column)};
      EventBinder::Invoke(target, m, args);
    };
  } else if (auto* d = qobject_cast<db::TDataSet*>(component);
             d && event == QLatin1String("AfterScroll")) {
    // The cast is to the data set base class, so a query takes this branch through inheritance.
    const QMetaMethod m = find(EventKind::DataSetNotify);
    const bool plain = EventBinder::TakesQObject(m);
    d->AfterScroll = [target, m, plain](db::TDataSet* set) {
      QObject* asObject = set;
      void* args[] = {nullptr, plain ? static_cast<void*>(&asObject) : static_cast<void*>(&set)};
      EventBinder::Invoke(target, m, args);
    };
  } else {
    // An event that exists on another class ends here too, for example OnClick on a TLabel.
    Invalid(where, QStringLiteral("Event %1 does not exist").arg(event));
  }
}

void FormLoader::ResolveReferences() {
  for (const LoaderContext::Reference& r : ctx_.references) {
    // The form is not in its own component list, so its name is tried separately before the
    // lookup.
    QObject* target = r.target.compare(form_.objectName(), Qt::CaseInsensitive) == 0
                          ? &form_
                          : form_.FindComponent(r.target);
    if (target == nullptr) Invalid(r.where, QStringLiteral("component %1 not found").arg(r.target));
    r.assign(target);
  }
  // The assign callbacks have done their work and are dropped.
  ctx_.references.clear();
}

void FormLoader::SetPublishedReferences() {
  // A property of the window's class named like a component is its reference, as a
  // published field would be.
  const QMetaObject* mo = form_.metaObject();
  for (const QPointer<QObject>& c : form_.Components()) {
    if (!c) continue;
    // This lookup respects letter case, unlike FindComponent, and covers inherited properties. A
    // component named "enabled" would meet QWidget's bool property and be refused by the type
    // check below.
    const int index = mo->indexOfProperty(c->objectName().toUtf8().constData());
    if (index < 0) continue;
    const QMetaProperty p = mo->property(index);
    const QMetaType t = p.metaType();
    const QString where = form_.objectName() + QLatin1Char('.') + c->objectName();
    // The property must be a pointer to the component's class or to one of its bases; a QWidget*
    // property accepts a TPanel.
    if (!(t.flags() & QMetaType::PointerToQObject) || t.metaObject() == nullptr ||
        !c->metaObject()->inherits(t.metaObject()))
      Invalid(where,
              QStringLiteral("the window declares it as %1, the description makes a %2")
                  .arg(QLatin1String(t.name()), QLatin1String(c->metaObject()->className())));
    // The pointer travels as QObject* and is converted to the property's type on writing. A
    // read-only property makes write return false.
    if (!p.write(&form_, QVariant::fromValue<QObject*>(c.data())))
      Invalid(where, QStringLiteral("the window's reference cannot be set"));
  }
}

void FormLoader::Notify() {
  Guard([this] { form_.Loaded(); });
  // Each component has its own guard, so one that fails does not keep the rest from being
  // notified. Data components are tried first, then controls.
  for (QObject* c : loadedOrder_) {
    if (auto* component = qobject_cast<db::TComponent*>(c))
      Guard([component] { component->Loaded(); });
    else if (TControl* control = TControl::Of(c))
      Guard([control] { control->Loaded(); });
  }
}

}  // namespace ui
