// The window-description loader, against the program's own description and against small
// descriptions that cannot be read.

#include "support/AuditDatabase.h"
#include "support/TestBoxes.h"
#include "support/TestForm.h"

#include "db/Errors.h"
#include "db/Field.h"
#include "ui/Application.h"
#include "ui/Bevel.h"
#include "ui/FormLoader.h"
#include "ui/ReadError.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using support::Boxes;
using support::TestForm1;

class LoaderTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { Boxes().Reset(); }

  void componentsInDescriptionOrder();
  void windowValues();
  void controlValues();
  void columns();
  void dataComponents();
  void lookupStatements();
  void lookupQueriesRunWhenLoadingEnds();
  void layoutAtDesignSize();
  void notificationOrder();
  void stateWhenCreateRuns();
  void unreachableDatabaseGivesFourBoxes();
  void failingCreateStillOpensWindow();
  void scaledFromAnotherDensity();
  void readFailures_data();
  void readFailures();
};

namespace {

std::unique_ptr<TestForm1> LoadForm1() {
  auto form = std::make_unique<TestForm1>();
  form->onCreate = [] {};  // nothing opened beyond what the description marks
  form->Load(support::Form1Description());
  return form;
}

QString WriteDescription(const QTemporaryDir& dir, const QByteArray& json) {
  const QString path = dir.filePath(QStringLiteral("form.json"));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    qFatal("cannot write %s", qPrintable(path));
  f.write(json);
  return path;
}

}  // namespace

void LoaderTest::componentsInDescriptionOrder() {
  support::AuditDatabase db;
  auto form = LoadForm1();
  QStringList names;
  for (const auto& c : form->Components()) names << c->objectName();
  const QStringList expected = {"Bevel2",
                                "DBGrid1",
                                "Panel1",
                                "lCntRecord",
                                "Bevel1",
                                "leUser",
                                "leText",
                                "btnFilter",
                                "btnCancelFilter",
                                "Panel2",
                                "RichEdit1",
                                "ADOConnection1",
                                "ADOQuery1",
                                "ADOQuery1EvDate",
                                "ADOQuery1Login",
                                "ADOQuery1ProjID",
                                "ADOQuery1SmObjID",
                                "ADOQuery1SmType",
                                "ADOQuery1LogText",
                                "ADOQuery1Oper",
                                "ADOQuery1luOper",
                                "ADOQuery1lySmType",
                                "DataSource1",
                                "qOper_name",
                                "qOper_nameOper_kod",
                                "qOper_nameOper_vid",
                                "qType_name",
                                "qType_nametype_kod",
                                "qType_nametype_vid"};
  QCOMPARE(names, expected);
  // The window's references, set by name as published fields are.
  QCOMPARE(form->ADOQuery1, form->Component<db::TADOQuery>("ADOQuery1"));
  QCOMPARE(form->DBGrid1, form->Component<ui::TDBGrid>("dbgrid1"));
  QCOMPARE(form->btnCancelFilter, form->Component<ui::TBitBtn>("btnCancelFilter"));
  QVERIFY(form->RichEdit1 != nullptr);
  QVERIFY_THROWS_EXCEPTION(ui::EReadError, form->Component<ui::TBitBtn>("Panel1"));
}

void LoaderTest::windowValues() {
  support::AuditDatabase db;
  auto form = LoadForm1();
  QCOMPARE(form->objectName(), QStringLiteral("Form1"));
  QCOMPARE(form->Caption(), QStringLiteral("Протокол J4"));
  QCOMPARE(form->pos(), QPoint(286, 197));
  QCOMPARE(form->size(), QSize(855, 676));
  QCOMPARE(form->font().pixelSize(), 11);
  QCOMPARE(form->minimumSize(), QSize(850, 659));
  QVERIFY(form->toolTip().isEmpty());
}

void LoaderTest::controlValues() {
  support::AuditDatabase db;
  auto form = LoadForm1();
  QCOMPARE(form->lCntRecord->Caption(), QStringLiteral("Записей"));
  QVERIFY(form->lCntRecord->font().bold());
  QCOMPARE(form->lCntRecord->font().pixelSize(), 13);
  QCOMPARE(form->leUser->LabelCaption(), QStringLiteral("Пользователь"));
  QCOMPARE(form->leText->LabelCaption(), QStringLiteral("Текст"));
  QCOMPARE(form->leUser->LabelPosition(), ui::TLabelPosition::lpLeft);
  QCOMPARE(form->leUser->EditLabel()->font().pixelSize(), 13);
  QCOMPARE(form->leUser->font().pixelSize(), 11);
  QVERIFY(form->leUser->Text().isEmpty());
  QCOMPARE(form->leText->Anchors(), ui::akLeft | ui::akTop | ui::akRight);
  QCOMPARE(form->btnFilter->Caption(), QStringLiteral("Применить"));
  QCOMPARE(form->btnFilter->Hint(),
           QStringLiteral("Отобрать в соответствии с заданным пользователем и текстом"));
  QCOMPARE(form->btnFilter->Kind(), ui::TBitBtnKind::bkYes);
  QVERIFY(form->btnFilter->Default());
  QVERIFY(!form->btnFilter->Cancel());
  QVERIFY(!form->btnFilter->isEnabled());
  QCOMPARE(form->btnCancelFilter->Caption(), QStringLiteral("Сброс"));
  QCOMPARE(form->btnCancelFilter->Hint(), QStringLiteral("Убрать фильтр"));
  QCOMPARE(form->btnCancelFilter->Kind(), ui::TBitBtnKind::bkNo);
  QVERIFY(form->btnCancelFilter->Cancel());
  QVERIFY(!form->btnCancelFilter->isEnabled());
  QCOMPARE(form->btnCancelFilter->Anchors(), ui::akTop | ui::akRight);
  QVERIFY(form->RichEdit1->ReadOnly());
  QCOMPARE(form->RichEdit1->ScrollBars(), ui::TScrollStyle::ssVertical);
  QVERIFY(form->RichEdit1->WordWrap());
  QVERIFY(form->RichEdit1->Lines().isEmpty());
  QCOMPARE(form->RichEdit1->palette().color(QPalette::Base),
           QApplication::palette().color(QPalette::Window));
  QCOMPARE(form->DBGrid1->frameShape(), QFrame::NoFrame);
  QCOMPARE(form->DBGrid1->font().pixelSize(), 11);
  QCOMPARE(form->DBGrid1->TitleFont().pixelSize(), 13);
  QCOMPARE(form->DBGrid1->Options(), ui::kDefaultGridOptions);
  QCOMPARE(form->DBGrid1->Constraints().MinWidth, 850);
  QCOMPARE(form->DBGrid1->Constraints().MinHeight, 500);
  QCOMPARE(form->DBGrid1->DataSource(), form->DataSource1);
  QCOMPARE(form->DataSource1->DataSet(), static_cast<db::TDataSet*>(form->ADOQuery1));
}

void LoaderTest::columns() {
  support::AuditDatabase db;
  auto form = LoadForm1();
  const auto& columns = form->DBGrid1->Columns();
  QCOMPARE(columns.size(), 9);
  const QStringList fieldNames = {"EvDate",  "Login",  "Oper",     "luOper", "ProjID",
                                  "SmObjID", "SmType", "luSmType", "LogText"};
  const QStringList titles = {"Время",      "Пользователь", "Операция",    "Операция", "Проект",
                              "ИД объекта", "Тип объекта",  "Тип Объекта", "Текст"};
  const QList<bool> visible = {true, true, false, true, true, true, false, true, true};
  for (int i = 0; i < 9; ++i) {
    QCOMPARE(columns[i]->FieldName(), fieldNames[i]);
    QCOMPARE(columns[i]->Title()->Caption(), titles[i]);
    QCOMPARE(columns[i]->Visible(), visible[i]);
    QCOMPARE(form->DBGrid1->isColumnHidden(i), !visible[i]);
    QCOMPARE(form->DBGrid1->model()->headerData(i, Qt::Horizontal).toString(), titles[i]);
  }
  QVERIFY(!columns[0]->Title()->IsStored());
  QVERIFY(columns[3]->Title()->IsStored());
  QCOMPARE(columns[1]->Width(), 106);
  QCOMPARE(columns[3]->Width(), 117);
  QCOMPARE(columns[7]->Width(), 97);
  QCOMPARE(columns[8]->Width(), 1024);
  QCOMPARE(form->DBGrid1->columnWidth(8), 1024);
  QCOMPARE(columns[2]->PickList(), QStringList{QString()});
  // Default widths: the display width in digits of the cell font, at least the title.
  const QFontMetrics cells(form->DBGrid1->font());
  const QFontMetrics title(form->DBGrid1->TitleFont());
  QVERIFY(!columns[0]->HasStoredWidth());
  QCOMPARE(columns[0]->Width(), std::max(18 * cells.horizontalAdvance(QLatin1Char('0')) + 4,
                                         title.horizontalAdvance(QStringLiteral("Время")) + 4));
  QCOMPARE(columns[5]->Width(),
           std::max(10 * cells.horizontalAdvance(QLatin1Char('0')) + 4,
                    title.horizontalAdvance(QStringLiteral("ИД объекта")) + 4));
  QCOMPARE(form->DBGrid1->columnWidth(0), columns[0]->Width());
}

void LoaderTest::dataComponents() {
  support::AuditDatabase db;
  auto form = LoadForm1();
  QCOMPARE(form->ADOConnection1->ConnectionString(), QStringLiteral("FILE NAME=j4ptest.udl"));
  QCOMPARE(form->ADOConnection1->Provider(), QStringLiteral("SQLOLEDB.1"));
  QVERIFY(!form->ADOConnection1->LoginPrompt());
  QVERIFY(form->ADOConnection1->Connected());
  QCOMPARE(form->ADOQuery1->Connection(), form->ADOConnection1);
  QCOMPARE(form->ADOQuery1->CursorType(), db::TCursorType::ctStatic);
  QCOMPARE(form->ADOQuery1->LockType(), db::TADOLockType::ltOptimistic);
  QCOMPARE(form->ADOQuery1->SQL(), QStringList{"select * from J4Protocol"});
  QVERIFY(!form->ADOQuery1->Active());
  QVERIFY(form->ADOQuery1->AfterScroll != nullptr);
  QCOMPARE(form->qOper_name->LockType(), db::TADOLockType::ltBatchOptimistic);
  QCOMPARE(form->qType_name->LockType(), db::TADOLockType::ltBatchOptimistic);
  QCOMPARE(form->qOper_name->CursorType(), db::TCursorType::ctStatic);

  struct Expected {
    const char* component;
    const char* fieldName;
    const char* label;
    int size;
    bool lookup;
  };
  const Expected fields[] = {
      {"ADOQuery1EvDate", "EvDate", "Время", 0, false},
      {"ADOQuery1Login", "Login", "Пользователь", 32, false},
      {"ADOQuery1ProjID", "ProjID", "Проект", 0, false},
      {"ADOQuery1SmObjID", "SmObjID", "ИД объекта", 0, false},
      {"ADOQuery1SmType", "SmType", "Тип объекта", 0, false},
      {"ADOQuery1LogText", "LogText", "Текст", 1024, false},
      {"ADOQuery1Oper", "Oper", "Операция", 0, false},
      {"ADOQuery1luOper", "luOper", "luOper", 100, true},
      {"ADOQuery1lySmType", "luSmType", "luSmType", 100, true},
  };
  QCOMPARE(form->ADOQuery1->Fields().size(), 9);
  for (int i = 0; i < 9; ++i) {
    db::TField* f = form->ADOQuery1->Fields()[i];
    QCOMPARE(f->objectName(), QString::fromUtf8(fields[i].component));
    QCOMPARE(f->FieldName(), QString::fromUtf8(fields[i].fieldName));
    QCOMPARE(f->DisplayLabel(), QString::fromUtf8(fields[i].label));
    if (fields[i].size > 0) QCOMPARE(f->Size(), fields[i].size);
    QCOMPARE(f->IsLookup(), fields[i].lookup);
  }
  QCOMPARE(qobject_cast<db::TDateTimeField*>(form->ADOQuery1->Fields()[0]) != nullptr, true);
  QCOMPARE(qobject_cast<db::TIntegerField*>(form->ADOQuery1->Fields()[6]) != nullptr, true);
  QCOMPARE(form->ADOQuery1->FieldByName("LogText")->KeyFields(), QStringLiteral("LogText"));
  db::TField* luOper = form->ADOQuery1->FieldByName("luOper");
  QCOMPARE(luOper->KeyFields(), QStringLiteral("Oper"));
  QCOMPARE(luOper->LookupDataSet(), static_cast<db::TDataSet*>(form->qOper_name));
  QCOMPARE(luOper->LookupKeyFields(), QStringLiteral("Oper_kod"));
  QCOMPARE(luOper->LookupResultField(), QStringLiteral("Oper_vid"));
  db::TField* luSmType = form->ADOQuery1->FieldByName("luSmType");
  QCOMPARE(luSmType->objectName(), QStringLiteral("ADOQuery1lySmType"));
  QCOMPARE(luSmType->KeyFields(), QStringLiteral("SmType"));
  QCOMPARE(luSmType->LookupDataSet(), static_cast<db::TDataSet*>(form->qType_name));
  QCOMPARE(luSmType->LookupKeyFields(), QStringLiteral("type_kod"));
  QCOMPARE(luSmType->LookupResultField(), QStringLiteral("type_vid"));
  QCOMPARE(form->qOper_name->Fields().size(), 2);
  QCOMPARE(form->qOper_name->Fields()[1]->FieldName(), QStringLiteral("Oper_vid"));
  QCOMPARE(form->qOper_name->Fields()[1]->Size(), 100);
  QCOMPARE(form->qType_name->Fields()[0]->FieldName(), QStringLiteral("type_kod"));
}

void LoaderTest::lookupStatements() {
  support::AuditDatabase db;
  auto form = LoadForm1();
  const QStringList oper = form->qOper_name->SQL();
  QCOMPARE(oper.size(), 29);
  QCOMPARE(oper[0], QStringLiteral("if ( OBJECT_ID('tempdb..#oper_name') is not null )"));
  QCOMPARE(oper[1], QStringLiteral("  drop table #oper_name"));
  QCOMPARE(oper[2], QString());
  QCOMPARE(oper[3],
           QStringLiteral("create table #oper_name( Oper_kod int, Oper_vid varchar(100))"));
  QCOMPARE(oper[4], QString());
  QCOMPARE(oper[5],
           QStringLiteral(
               "insert into #oper_name values  (1, '1 Редактирование сметных/системных данных')"));
  QCOMPARE(
      oper[14],
      QStringLiteral("insert into #oper_name values  (10,    '10 Выключение разделения доступа')"));
  QCOMPARE(oper[28], QStringLiteral("select Oper_kod, Oper_vid from #oper_name"));
  const QStringList type = form->qType_name->SQL();
  QCOMPARE(type.size(), 20);
  QCOMPARE(type[0], QStringLiteral("if ( OBJECT_ID('tempdb..#type_name') is not null )"));
  QCOMPARE(type[5], QStringLiteral("insert into #type_name values  (1,     ' 1 Проект')"));
  QCOMPARE(type[9], QStringLiteral(" insert into #type_name values  (5,        ' 5 Акт')"));
  QCOMPARE(type[15], QStringLiteral("   insert into #type_name values  (11,      '11 Группа')"));
  QCOMPARE(type[18], QString());
  QCOMPARE(type[19], QStringLiteral("select type_kod, type_vid from #type_name"));
  // A server that compares names with regard to case knows each table by one spelling only.
  for (const QString& line : oper) QCOMPARE(line.count("#"), line.count("#oper_name"));
  for (const QString& line : type) QCOMPARE(line.count("#"), line.count("#type_name"));
}

void LoaderTest::lookupQueriesRunWhenLoadingEnds() {
  support::AuditDatabase db;
  auto form = LoadForm1();
  QVERIFY2(Boxes().errors.isEmpty(),
           qPrintable(Boxes().errors.isEmpty() ? QString() : Boxes().errors.front().text));
  QVERIFY(form->qOper_name->Active());
  QVERIFY(form->qType_name->Active());
  QCOMPARE(form->qOper_name->RecordCount(), 23);
  QCOMPARE(form->qType_name->RecordCount(), 13);
  QCOMPARE(form->qOper_name->FieldByName("Oper_vid")->AsString(),
           QStringLiteral("1 Редактирование сметных/системных данных"));
}

void LoaderTest::layoutAtDesignSize() {
  support::AuditDatabase db;
  auto form = LoadForm1();
  form->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  QCOMPARE(form->size(), QSize(855, 676));
  QCOMPARE(form->Panel1->geometry(), QRect(0, 0, 855, 89));
  QCOMPARE(form->DBGrid1->geometry(), QRect(0, 89, 855, 517));
  QCOMPARE(form->Component<ui::TBevel>("Bevel2")->geometry(), QRect(0, 606, 855, 5));
  QCOMPARE(form->Panel2->geometry(), QRect(0, 611, 855, 65));
  QCOMPARE(form->Component<ui::TBevel>("Bevel1")->geometry(), QRect(1, 83, 853, 5));
  QCOMPARE(form->RichEdit1->geometry(), QRect(1, 1, 853, 63));
  QCOMPARE(form->lCntRecord->pos(), QPoint(16, 56));
  QCOMPARE(form->leUser->geometry(), QRect(176, 24, 121, 21));
  QCOMPARE(form->leText->geometry(), QRect(360, 24, 297, 21));
  QCOMPARE(form->btnFilter->geometry(), QRect(704, 8, 99, 25));
  QCOMPARE(form->btnCancelFilter->geometry(), QRect(704, 40, 99, 25));
  // Each label left of its edit, three pixels from it, centred on it.
  for (ui::TLabeledEdit* e : {form->leUser, form->leText}) {
    const QRect l = e->EditLabel()->geometry();
    QCOMPARE(l.right() + 1 + 3, e->x());
    QCOMPARE(l.top(), e->y() + (e->height() - l.height()) / 2);
    QVERIFY(e->EditLabel()->isVisible());
  }
}

void LoaderTest::notificationOrder() {
  support::AuditDatabase db;
  TestForm1 form;
  form.onCreate = [] {};
  ui::FormLoader loader(form);
  loader.Load(support::Form1Description());
  QStringList order;
  for (QObject* c : loader.NotificationOrder()) order << c->objectName();
  // After the window: each component after everything it holds, in description order.
  const QStringList expected = {"Bevel2",
                                "DBGrid1",
                                "lCntRecord",
                                "Bevel1",
                                "leUser",
                                "leText",
                                "btnFilter",
                                "btnCancelFilter",
                                "Panel1",
                                "RichEdit1",
                                "Panel2",
                                "ADOConnection1",
                                "ADOQuery1EvDate",
                                "ADOQuery1Login",
                                "ADOQuery1ProjID",
                                "ADOQuery1SmObjID",
                                "ADOQuery1SmType",
                                "ADOQuery1LogText",
                                "ADOQuery1Oper",
                                "ADOQuery1luOper",
                                "ADOQuery1lySmType",
                                "ADOQuery1",
                                "DataSource1",
                                "qOper_nameOper_kod",
                                "qOper_nameOper_vid",
                                "qOper_name",
                                "qType_nametype_kod",
                                "qType_nametype_vid",
                                "qType_name"};
  QCOMPARE(order, expected);
  QCOMPARE(form.log, (QStringList{"Loaded", "FormCreate"}));
}

void LoaderTest::stateWhenCreateRuns() {
  support::AuditDatabase db(3);
  TestForm1 form;
  bool connected = false, operOpen = false, typeOpen = false, auditOpen = true;
  bool buttonsDisabled = false;
  form.onCreate = [&] {
    connected = form.ADOConnection1->Connected();
    operOpen = form.qOper_name->Active();
    typeOpen = form.qType_name->Active();
    auditOpen = form.ADOQuery1->Active();
    buttonsDisabled = !form.btnFilter->isEnabled() && !form.btnCancelFilter->isEnabled();
    form.ADOQuery1->Open();
  };
  form.Load(support::Form1Description());
  QVERIFY(connected);
  QVERIFY(operOpen);
  QVERIFY(typeOpen);
  QVERIFY(!auditOpen);
  QVERIFY(buttonsDisabled);
  // The grid shows what FormCreate opened, with the first record current.
  QCOMPARE(form.DBGrid1->model()->rowCount(), 3);
  QCOMPARE(form.scrolls, QList<int>{1});
  QCOMPARE(form.DBGrid1->currentIndex().row(), 0);
}

void LoaderTest::unreachableDatabaseGivesFourBoxes() {
  // No data link file: the connection, both lookup queries and FormCreate's first open fail.
  QTemporaryDir empty;
  const QString previous = QDir::currentPath();
  QDir::setCurrent(empty.path());
  TestForm1 form;  // FormCreate opens qOper_name, qType_name and ADOQuery1, stopping at a failure
  form.Load(support::Form1Description());
  QDir::setCurrent(previous);
  QCOMPARE(Boxes().errors.size(), 4);
  for (const auto& box : Boxes().errors) {
    QCOMPARE(box.caption, ui::Application()->Title());
    QVERIFY2(box.text.contains(QStringLiteral("j4ptest.udl")), qPrintable(box.text));
  }
  QCOMPARE(form.log, (QStringList{"Loaded", "FormCreate"}));
  QVERIFY(!form.ADOConnection1->Connected());
  QVERIFY(!form.qOper_name->Active());
  QVERIFY(!form.qType_name->Active());
  QVERIFY(!form.ADOQuery1->Active());
  QCOMPARE(form.lCntRecord->Caption(), QStringLiteral("Записей"));
}

void LoaderTest::failingCreateStillOpensWindow() {
  support::AuditDatabase db;
  TestForm1 form;
  form.onCreate = [] { throw db::EDatabaseError(QStringLiteral("no audit table")); };
  form.Load(support::Form1Description());
  QCOMPARE(Boxes().errors.size(), 1);
  QCOMPARE(Boxes().errors[0].text, QStringLiteral("no audit table."));
  QVERIFY(!form.Loading());
  form.Show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
}

void LoaderTest::scaledFromAnotherDensity() {
  // A description made at twice this screen's density: places, sizes and fonts shrink by
  // half; the window's outer size and the grid's constraints stay.
  QTemporaryDir dir;
  const QString path = WriteDescription(dir, R"({"name":"Form1","class":"TForm1",
      "properties":{"Width":608,"Height":434,"PixelsPerInch":192,
                    "Font":{"Name":"MS Sans Serif","Height":-22}},
      "components":[
        {"name":"Panel1","class":"TPanel","properties":{"Left":0,"Top":0,"Width":1200,"Height":100,
         "Align":"alTop"},"children":[
           {"name":"Bevel1","class":"TBevel","properties":{"Left":20,"Top":10,"Width":40,"Height":8}}]},
        {"name":"DBGrid1","class":"TDBGrid","properties":{"Align":"alClient",
         "Constraints":{"MinWidth":400,"MinHeight":300},
         "TitleFont":{"Name":"MS Sans Serif","Height":-26},
         "Columns":[{"FieldName":"X","Width":200}]}}]})");
  QVERIFY(QGuiApplication::primaryScreen()->logicalDotsPerInchY() == 96);
  TestForm1 form;
  form.Load(path);
  QCOMPARE(form.size(), QSize(600, 400));
  QCOMPARE(form.font().pixelSize(), 11);
  auto* panel = form.Component<ui::TPanel>("Panel1");
  QCOMPARE(panel->geometry(), QRect(0, 0, 600, 50));
  QCOMPARE(form.Component<ui::TBevel>("Bevel1")->geometry(), QRect(10, 5, 20, 4));
  auto* grid = form.Component<ui::TDBGrid>("DBGrid1");
  QCOMPARE(grid->TitleFont().pixelSize(), 13);
  QCOMPARE(grid->Columns()[0]->Width(), 100);
  QCOMPARE(grid->Constraints().MinWidth, 400);
  QCOMPARE(form.minimumSize(), QSize(400, 350));
}

void LoaderTest::readFailures_data() {
  QTest::addColumn<QByteArray>("json");
  QTest::addColumn<QString>("failure");
  auto wrap = [](const char* components, const char* events = "{}") {
    return QByteArray(
               "{\"name\":\"Form1\",\"class\":\"TForm1\",\"properties\":{\"Width\":400,"
               "\"Height\":300},\"events\":") +
           events + ",\"components\":[" + components + "]}";
  };
  QTest::newRow("not JSON") << QByteArray("{\"name\": ") << "EReadError";
  QTest::newRow("unknown class") << wrap(R"({"name":"X1","class":"TFancyWidget"})")
                                 << "EClassNotFound";
  QTest::newRow("unknown property")
      << wrap(R"({"name":"Bevel1","class":"TBevel","properties":{"Colour":"red"}})")
      << "EReadError";
  QTest::newRow("wrong value type")
      << wrap(R"({"name":"Bevel1","class":"TBevel","properties":{"Width":"wide"}})")
      << "EReadError";
  QTest::newRow("unknown enumeration value")
      << wrap(R"({"name":"Bevel1","class":"TBevel","properties":{"Align":"alMiddle"}})")
      << "EReadError";
  QTest::newRow("missing reference")
      << wrap(R"({"name":"DBGrid1","class":"TDBGrid","properties":{"DataSource":"Nowhere"}})")
      << "EReadError";
  QTest::newRow("reference of the wrong class")
      << wrap(R"({"name":"Bevel1","class":"TBevel"},)"
              R"({"name":"DBGrid1","class":"TDBGrid","properties":{"DataSource":"Bevel1"}})")
      << "EReadError";
  QTest::newRow("unknown handler")
      << wrap(R"({"name":"btnFilter","class":"TBitBtn","events":{"OnClick":"NoSuchHandler"}})")
      << "EReadError";
  QTest::newRow("handler with other parameters")
      << wrap(R"({"name":"btnFilter","class":"TBitBtn","events":{"OnClick":"DBGrid1TitleClick"}})")
      << "EReadError";
  QTest::newRow("event the class does not have")
      << wrap(R"({"name":"Bevel1","class":"TBevel","events":{"OnClick":"btnFilterClick"}})")
      << "EReadError";
  QTest::newRow("window handler missing") << wrap("", R"({"OnCreate":"FormMade"})") << "EReadError";
  QTest::newRow("two components of one name")
      << wrap(R"({"name":"Bevel1","class":"TBevel"},{"name":"BEVEL1","class":"TBevel"})")
      << "EReadError";
  QTest::newRow("field outside a data set")
      << wrap(R"({"name":"F1","class":"TStringField"})") << "EReadError";
  QTest::newRow("control inside a label")
      << wrap(R"({"name":"L1","class":"TLabel","children":[{"name":"B1","class":"TBevel"}]})")
      << "EReadError";
  QTest::newRow("published reference of another class")
      << wrap(R"({"name":"DBGrid1","class":"TBevel"})") << "EReadError";
}

void LoaderTest::readFailures() {
  QFETCH(QByteArray, json);
  QFETCH(QString, failure);
  support::AuditDatabase db;
  QTemporaryDir dir;
  const QString path = WriteDescription(dir, json);
  TestForm1 form;  // its Loaded() and FormCreate log that they ran
  QString raised;
  try {
    form.Load(path);
  } catch (const core::Exception& e) {
    raised = QString::fromLatin1(e.ClassName());
    QVERIFY(!e.Message().isEmpty());
  }
  QCOMPARE(raised, failure);
  QVERIFY(form.log.isEmpty());  // neither the window's loaded notification nor FormCreate
  QVERIFY(Boxes().errors.isEmpty());
}

J4_TEST_MAIN(LoaderTest)
#include "loader_qtest.moc"
