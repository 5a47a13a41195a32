// The window-description loader: what it makes of small descriptions written here, which
// cannot be read, and how the program's own description comes up.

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
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMetaProperty>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using support::Boxes;
using support::TestForm1;

// Checks the loader by turning JSON descriptions of windows into live TestForm1 objects and
// reading back the components, properties, geometry and data links. Small descriptions are built
// by Window(), written to a temporary file and loaded through Load(); the program's own
// description comes in through LoadForm1() or directly. FormCreate runs inside the form's Load, so
// a test that wants its own onCreate must set it first. Tests on data need an AuditDatabase alive
// before loading, since a connection marked as connected is opened on the way. Errors that the
// program reports in message boxes are collected in Boxes(), which all the tests share.
class LoaderTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function and before each data row, so a box left by one
  // case cannot be counted in the next.
  void init() { Boxes().Reset(); }

  void componentsInDescriptionOrder();
  void windowValues();
  void controlValues();
  void columns();
  void dataComponents();
  void statementLinesAsWritten();
  void layoutAtDesignSize();
  void notificationOrder();
  void scaledFromAnotherDensity();
  // Qt Test pairs the two slots by name: the one ending in _data fills the table, then
  // readFailures runs once for each row. Renaming one without the other breaks the link.
  void readFailures_data();
  void readFailures();

  // The program's own description.
  void programWindowSetsEveryReference();
  void programWindowTilesItsClientArea();
  void lookupQueriesRunWhenLoadingEnds();
  void stateWhenCreateRuns();
  void unreachableDatabaseGivesFourBoxes();
  void failingCreateStillOpensWindow();
};

namespace {

// A window of class TForm1 with these window properties and components (JSON text each).
QByteArray Window(const QByteArray& components,
                  const QByteArray& properties = R"("Width":408,"Height":334,)"
                                                 R"("Font":{"Name":"MS Sans Serif","Height":-11})",
                  const QByteArray& events = R"({"OnCreate":"FormCreate"})") {
  // The pieces are spliced in as text, with nothing escaped. `properties` and `components` come
  // without their outer brackets, while `events` brings its own braces. An empty `components`
  // still gives a valid empty array.
  return QByteArray(R"({"name":"Form1","class":"TForm1","properties":{)") + properties +
         R"(},"events":)" + events + R"(,"components":[)" + components + "]}";
}

// The file name is fixed, so a second call with the same directory replaces the first description.
// The path is good only while the caller's QTemporaryDir lives, because its destructor removes the
// directory.
QString WriteDescription(const QTemporaryDir& dir, const QByteArray& json) {
  const QString path = dir.filePath(QStringLiteral("form.json"));
  QFile f(path);
  // QVERIFY returns without a value and so cannot stand in a function that returns a string. A
  // file that cannot be opened ends the whole run instead.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    qFatal("cannot write %s", qPrintable(path));
  // The QFile destructor flushes and closes on return, so the text is on disk before a loader
  // opens the path.
  f.write(json);
  return path;
}

// The window loaded from `json`; its FormCreate opens nothing.
std::unique_ptr<TestForm1> Load(const QByteArray& json) {
  // Directory and file are gone when this function returns; the tests work on a form whose
  // description no longer exists on disk.
  QTemporaryDir dir;
  auto form = std::make_unique<TestForm1>();
  // Replaces the form's usual FormCreate work, which opens the queries; most small descriptions
  // here have none to open.
  form->onCreate = [] {};
  form->Load(WriteDescription(dir, json));
  return form;
}

// The description marks a connection and two lookup queries to be opened, so the caller creates an
// AuditDatabase first. Without one, loading still finishes but leaves error boxes.
std::unique_ptr<TestForm1> LoadForm1() {
  auto form = std::make_unique<TestForm1>();
  form->onCreate = [] {};  // nothing opened beyond what the description marks
  form->Load(support::Form1Description());
  return form;
}

// Panels inside panels, a query with its fields, a data source: for the order of creation and
// of the loaded notifications.
const char* const kNested = R"(
  {"name":"Bevel2","class":"TBevel"},
  {"name":"Panel1","class":"TPanel","children":[
    {"name":"lCntRecord","class":"TLabel"},
    {"name":"Panel2","class":"TPanel","children":[{"name":"btnCancelFilter","class":"TBitBtn"}]}]},
  {"name":"DBGrid1","class":"TDBGrid"},
  {"name":"ADOQuery1","class":"TADOQuery","children":[
    {"name":"ADOQuery1Login","class":"TStringField","properties":{"FieldName":"Login"}},
    {"name":"ADOQuery1Oper","class":"TIntegerField","properties":{"FieldName":"Oper"}}]},
  {"name":"DataSource1","class":"TDataSource"})";

}  // namespace

// The list is flat and a holder comes before what it holds: Panel1, then lCntRecord, then Panel2,
// then the button inside Panel2. notificationOrder() uses the same description and expects the
// reverse relation, holders after their contents.
void LoaderTest::componentsInDescriptionOrder() {
  auto form = Load(Window(kNested));
  QStringList names;
  for (const auto& c : form->Components()) names << c->objectName();
  const QStringList expected = {"Bevel2",          "Panel1",     "lCntRecord", "Panel2",
                                "btnCancelFilter", "DBGrid1",    "ADOQuery1",  "ADOQuery1Login",
                                "ADOQuery1Oper",   "DataSource1"};
  QCOMPARE(names, expected);
  // Children of a panel are its controls; children of a query its fields.
  QCOMPARE(form->btnCancelFilter->parentWidget(), form->Panel2);
  QCOMPARE(form->Panel2->parentWidget(), form->Panel1);
  // The two fields are counted twice on purpose: they belong to the query's own field list and
  // also stand in the form's flat component list above.
  QCOMPARE(form->ADOQuery1->Fields().size(), 2);
  QCOMPARE(form->ADOQuery1->Fields()[1]->objectName(), QStringLiteral("ADOQuery1Oper"));
  // The window's references, set by name as published fields are.
  QCOMPARE(form->ADOQuery1, form->Component<db::TADOQuery>("ADOQuery1"));
  // The lower-case name is deliberate: components are found without regard to letter case.
  QCOMPARE(form->DBGrid1, form->Component<ui::TDBGrid>("dbgrid1"));
  QCOMPARE(form->btnCancelFilter, form->Component<ui::TBitBtn>("btnCancelFilter"));
  QVERIFY(form->Panel2 != nullptr);
  QVERIFY(form->RichEdit1 == nullptr);  // not in this description
  // Panel1 exists but is no TBitBtn. Asking for the wrong class raises an error instead of giving
  // null, so a caller need not test for a mismatch.
  QVERIFY_THROWS_EXCEPTION(ui::EReadError, form->Component<ui::TBitBtn>("Panel1"));
}

// The frame taken off is 8 pixels across and 34 down: 408 x 334 outside gives 400 x 300 inside.
// The minimum height adds up what is stacked, 40 for the panel and 100 for the grid, which makes
// 140; the minimum width is the grid's 200 alone.
void LoaderTest::windowValues() {
  auto form = Load(Window(R"(
      {"name":"Panel1","class":"TPanel","properties":{"Align":"alTop","Height":40}},
      {"name":"DBGrid1","class":"TDBGrid","properties":{"Align":"alClient",
       "Constraints":{"MinWidth":200,"MinHeight":100}}})",
                          R"("Left":30,"Top":40,"Width":408,"Height":334,"Caption":"Протокол",
      "Color":"clBtnFace","Font":{"Name":"MS Sans Serif","Height":-11},"OldCreateOrder":false,
      "PixelsPerInch":96,"TextHeight":13)"));
  QCOMPARE(form->objectName(), QStringLiteral("Form1"));
  QCOMPARE(form->Caption(), QStringLiteral("Протокол"));
  QCOMPARE(form->pos(), QPoint(30, 40));
  // The outer size less the frame the description was made with.
  QCOMPARE(form->size(), QSize(400, 300));
  // A negative font height is the character height in pixels without its sign, so -11 becomes a
  // pixel size of 11.
  QCOMPARE(form->font().pixelSize(), 11);
  // The grid's constraints and the panel above it.
  QCOMPARE(form->minimumSize(), QSize(200, 140));
  QVERIFY(form->toolTip().isEmpty());
}

void LoaderTest::controlValues() {
  // DBGrid1 names DataSource1, which stands further down in the list. The loader therefore has to
  // settle references after the components exist, not while reading each one.
  auto form = Load(Window(R"(
      {"name":"Panel1","class":"TPanel","properties":{"Align":"alTop","Height":90},"children":[
        {"name":"lCntRecord","class":"TLabel","properties":{"Caption":"Счёт","ParentFont":false,
         "Font":{"Name":"MS Sans Serif","Height":-13,"Style":["fsBold"]}}},
        {"name":"leUser","class":"TLabeledEdit","properties":{"Left":100,"Top":10,"Width":80,
         "Height":21,"LabelPosition":"lpLeft","Text":"",
         "EditLabel":{"Caption":"Кто","ParentFont":false,"Font":{"Name":"MS Sans Serif","Height":-13}}}},
        {"name":"leText","class":"TLabeledEdit","properties":{"Left":200,"Top":30,"Width":80,
         "Height":21,"Anchors":["akLeft","akTop","akRight"],"EditLabel":{"Caption":"Что"},
         "LabelPosition":"lpAbove","Text":"abc"}},
        {"name":"btnFilter","class":"TBitBtn","properties":{"Caption":"Да","Hint":"Отобрать",
         "Kind":"bkYes","Enabled":false,"Default":true}},
        {"name":"btnCancelFilter","class":"TBitBtn","properties":{"Caption":"Нет",
         "Hint":"Убрать","Kind":"bkNo","Anchors":["akTop","akRight"],"Cancel":true}}]},
      {"name":"Panel2","class":"TPanel","properties":{"Align":"alBottom"},"children":[
        {"name":"RichEdit1","class":"TRichEdit","properties":{"Align":"alClient",
         "Color":"clBtnFace","ReadOnly":true,"ScrollBars":"ssVertical"}}]},
      {"name":"DBGrid1","class":"TDBGrid","properties":{"Align":"alClient","BorderStyle":"bsNone",
       "Font":{"Name":"MS Sans Serif","Height":-11},"ParentFont":false,
       "TitleFont":{"Name":"MS Sans Serif","Height":-13},
       "Constraints":{"MinWidth":300,"MinHeight":120},"DataSource":"DataSource1"}},
      {"name":"ADOQuery1","class":"TADOQuery"},
      {"name":"DataSource1","class":"TDataSource","properties":{"DataSet":"ADOQuery1"}})"));
  QCOMPARE(form->lCntRecord->Caption(), QStringLiteral("Счёт"));
  QVERIFY(form->lCntRecord->font().bold());
  QCOMPARE(form->lCntRecord->font().pixelSize(), 13);
  QCOMPARE(form->leUser->LabelCaption(), QStringLiteral("Кто"));
  QCOMPARE(form->leText->LabelCaption(), QStringLiteral("Что"));
  QCOMPARE(form->leUser->LabelPosition(), ui::TLabelPosition::lpLeft);
  QCOMPARE(form->leText->LabelPosition(), ui::TLabelPosition::lpAbove);
  // The edit's label has a font of its own, set inside EditLabel. Its 13 pixels must not reach the
  // edit, which keeps the window's 11.
  QCOMPARE(form->leUser->EditLabel()->font().pixelSize(), 13);
  QCOMPARE(form->leUser->font().pixelSize(), 11);  // the window's
  QVERIFY(form->leUser->Text().isEmpty());
  QCOMPARE(form->leText->Text(), QStringLiteral("abc"));
  // A list of anchors replaces the default set of left and top. btnCancelFilter, given top and
  // right only, therefore loses its left anchor, while leUser, given no list, keeps the default.
  QCOMPARE(form->leText->Anchors(), ui::akLeft | ui::akTop | ui::akRight);
  QCOMPARE(form->leUser->Anchors(), ui::akLeft | ui::akTop);
  QCOMPARE(form->btnFilter->Caption(), QStringLiteral("Да"));
  QCOMPARE(form->btnFilter->Hint(), QStringLiteral("Отобрать"));
  QVERIFY(form->btnFilter->toolTip().isEmpty());  // hints are kept, never shown
  // Kind is given together with Caption, and the caption from the description must survive it: the
  // button reads "Да" and not a text that goes with bkYes.
  QCOMPARE(form->btnFilter->Kind(), ui::TBitBtnKind::bkYes);
  QVERIFY(form->btnFilter->Default());
  QVERIFY(!form->btnFilter->Cancel());
  QVERIFY(!form->btnFilter->isEnabled());
  QCOMPARE(form->btnCancelFilter->Caption(), QStringLiteral("Нет"));
  QCOMPARE(form->btnCancelFilter->Hint(), QStringLiteral("Убрать"));
  QCOMPARE(form->btnCancelFilter->Kind(), ui::TBitBtnKind::bkNo);
  QVERIFY(form->btnCancelFilter->Cancel());
  QVERIFY(!form->btnCancelFilter->Default());
  QVERIFY(form->btnCancelFilter->isEnabled());
  QCOMPARE(form->btnCancelFilter->Anchors(), ui::akTop | ui::akRight);
  QVERIFY(form->RichEdit1->ReadOnly());
  QCOMPARE(form->RichEdit1->ScrollBars(), ui::TScrollStyle::ssVertical);
  // Neither word wrap nor any lines are given in the description, so these two are the control's
  // defaults.
  QVERIFY(form->RichEdit1->WordWrap());
  QVERIFY(form->RichEdit1->Lines().isEmpty());
  // clBtnFace is compared with the palette's Window role and not with a fixed colour, so the check
  // holds under whatever palette the machine has.
  QCOMPARE(form->RichEdit1->palette().color(QPalette::Base),
           QApplication::palette().color(QPalette::Window));
  QCOMPARE(form->DBGrid1->frameShape(), QFrame::NoFrame);
  QCOMPARE(form->DBGrid1->font().pixelSize(), 11);
  QCOMPARE(form->DBGrid1->TitleFont().pixelSize(), 13);
  // With no Options in the description the grid must keep its default set.
  QCOMPARE(form->DBGrid1->Options(), ui::kDefaultGridOptions);
  QCOMPARE(form->DBGrid1->Constraints().MinWidth, 300);
  QCOMPARE(form->DBGrid1->Constraints().MinHeight, 120);
  QCOMPARE(form->DBGrid1->DataSource(), form->DataSource1);
  // QCOMPARE wants both sides of one type, and DataSet() returns the base class pointer, hence the
  // cast.
  QCOMPARE(form->DataSource1->DataSet(), static_cast<db::TDataSet*>(form->ADOQuery1));
}

// Titles and widths each have two sources: the column's own entry, or else the field behind it.
// The description mixes both, so that LogText takes the title "Запись" over its field's label
// "Текст", while Login has no title and shows "Пользователь".
void LoaderTest::columns() {
  auto form = Load(Window(R"(
      {"name":"ADOQuery1","class":"TADOQuery","children":[
        {"name":"ADOQuery1EvDate","class":"TDateTimeField",
         "properties":{"FieldName":"EvDate","DisplayLabel":"Время"}},
        {"name":"ADOQuery1Login","class":"TStringField",
         "properties":{"FieldName":"Login","DisplayLabel":"Пользователь","Size":32}},
        {"name":"ADOQuery1Oper","class":"TIntegerField",
         "properties":{"FieldName":"Oper","DisplayLabel":"Операция"}},
        {"name":"ADOQuery1LogText","class":"TStringField",
         "properties":{"FieldName":"LogText","DisplayLabel":"Текст","Size":1024}},
        {"name":"ADOQuery1SmObjID","class":"TIntegerField",
         "properties":{"FieldName":"SmObjID","DisplayLabel":"ИД объекта"}}]},
      {"name":"DataSource1","class":"TDataSource","properties":{"DataSet":"ADOQuery1"}},
      {"name":"DBGrid1","class":"TDBGrid","properties":{"DataSource":"DataSource1",
       "Font":{"Name":"MS Sans Serif","Height":-11},
       "TitleFont":{"Name":"MS Sans Serif","Height":-13},
       "Columns":[
         {"Expanded":false,"FieldName":"EvDate","Visible":true},
         {"FieldName":"Login","Width":106},
         {"FieldName":"Oper","PickList":[""],"Visible":false},
         {"FieldName":"LogText","Title":{"Caption":"Запись"},"Width":1024},
         {"FieldName":"SmObjID"}]}})"));
  const auto& columns = form->DBGrid1->Columns();
  QCOMPARE(columns.size(), 5);
  const QStringList fieldNames = {"EvDate", "Login", "Oper", "LogText", "SmObjID"};
  const QStringList titles = {"Время", "Пользователь", "Операция", "Запись", "ИД объекта"};
  // SmObjID and others leave Visible out and count as visible; only Oper is switched off.
  const QList<bool> visible = {true, true, false, true, true};
  for (int i = 0; i < 5; ++i) {
    QCOMPARE(columns[i]->FieldName(), fieldNames[i]);
    QCOMPARE(columns[i]->Title()->Caption(), titles[i]);
    QCOMPARE(columns[i]->Visible(), visible[i]);
    // The column object and the view keep visibility separately, so both are checked; a value
    // stored but not passed on to the view would show up here.
    QCOMPARE(form->DBGrid1->isColumnHidden(i), !visible[i]);
    QCOMPARE(form->DBGrid1->model()->headerData(i, Qt::Horizontal).toString(), titles[i]);
  }
  // A title without a caption of its own shows the field's label.
  QVERIFY(!columns[0]->Title()->IsStored());
  // IsStored tells a title set in the description from one derived from the field. Column 0 is
  // derived, column 3 is set.
  QVERIFY(columns[3]->Title()->IsStored());
  QCOMPARE(columns[1]->Width(), 106);
  QCOMPARE(columns[3]->Width(), 1024);
  QCOMPARE(form->DBGrid1->columnWidth(3), 1024);
  // A list holding one empty string is not an empty list, and the loader must keep that
  // difference.
  QCOMPARE(columns[2]->PickList(), QStringList{QString()});
  // Default widths: the display width in digits of the cell font, at least the title.
  const QFontMetrics cells(form->DBGrid1->font());
  // Cells and titles have different fonts here, 11 and 13 pixels, so the two halves of the width
  // rule have to be measured separately.
  const QFontMetrics title(form->DBGrid1->TitleFont());
  QVERIFY(!columns[0]->HasStoredWidth());
  // A date and time field counts as 18 digits plus 4 pixels. If a digit were 6 pixels wide that
  // would be 18 * 6 + 4 = 112, unless the title plus 4 is wider. Measuring with the real fonts
  // keeps the test independent of the machine's fonts.
  QCOMPARE(columns[0]->Width(), std::max(18 * cells.horizontalAdvance(QLatin1Char('0')) + 4,
                                         title.horizontalAdvance(QStringLiteral("Время")) + 4));
  // An integer field counts as 10 digits; with the same 6-pixel digit the cells need 64, so a long
  // title can decide the width.
  QCOMPARE(columns[4]->Width(),
           std::max(10 * cells.horizontalAdvance(QLatin1Char('0')) + 4,
                    title.horizontalAdvance(QStringLiteral("ИД объекта")) + 4));
  QCOMPARE(form->DBGrid1->columnWidth(0), columns[0]->Width());
}

// Covers the components that have no place on screen, their Left and Top being accepted all the
// same. The lookup fields name qOper_name and qType_name before those queries appear, so the
// references again point forward. One field is marked by FieldKind, the other by Lookup, and both
// must end up as lookup fields.
void LoaderTest::dataComponents() {
  // Must come before the form: the connection is marked Connected and is opened during loading.
  // Being declared first, it is also destroyed last, after the form that uses it.
  support::AuditDatabase db;
  auto form = Load(Window(R"(
      {"name":"ADOConnection1","class":"TADOConnection","properties":{"Connected":true,
       "ConnectionString":"FILE NAME=j4ptest.udl","LoginPrompt":false,"Provider":"SQLOLEDB.1",
       "Left":24,"Top":144}},
      {"name":"ADOQuery1","class":"TADOQuery","properties":{"Connection":"ADOConnection1",
       "CursorType":"ctStatic","Parameters":[],"SQL":["select * from J4Protocol"],
       "Left":56,"Top":144},"events":{"AfterScroll":"ADOQuery1AfterScroll"},"children":[
        {"name":"ADOQuery1EvDate","class":"TDateTimeField",
         "properties":{"DisplayLabel":"Время","FieldName":"EvDate"}},
        {"name":"ADOQuery1Login","class":"TStringField",
         "properties":{"DisplayLabel":"Пользователь","FieldName":"Login","Size":32}},
        {"name":"ADOQuery1Oper","class":"TIntegerField","properties":{"FieldName":"Oper"}},
        {"name":"ADOQuery1SmType","class":"TIntegerField","properties":{"FieldName":"SmType"}},
        {"name":"ADOQuery1LogText","class":"TStringField",
         "properties":{"FieldName":"LogText","KeyFields":"LogText","Size":1024}},
        {"name":"ADOQuery1luOper","class":"TStringField","properties":{"FieldKind":"fkLookup",
         "FieldName":"luOper","LookupDataSet":"qOper_name","LookupKeyFields":"Oper_kod",
         "LookupResultField":"Oper_vid","KeyFields":"Oper","Size":100}},
        {"name":"ADOQuery1lySmType","class":"TStringField","properties":{"Lookup":true,
         "FieldName":"luSmType","LookupDataSet":"qType_name","LookupKeyFields":"type_kod",
         "LookupResultField":"type_vid","KeyFields":"SmType","Size":100}}]},
      {"name":"qOper_name","class":"TADOQuery","properties":{"Connection":"ADOConnection1",
       "CursorType":"ctStatic","LockType":"ltBatchOptimistic","SQL":["select 1"]},"children":[
        {"name":"qOper_nameOper_kod","class":"TIntegerField","properties":{"FieldName":"Oper_kod"}},
        {"name":"qOper_nameOper_vid","class":"TStringField",
         "properties":{"FieldName":"Oper_vid","Size":100}}]},
      {"name":"qType_name","class":"TADOQuery","properties":{"Connection":"ADOConnection1",
       "LockType":"ltReadOnly"},"children":[
        {"name":"qType_nametype_kod","class":"TIntegerField","properties":{"FieldName":"type_kod"}}]})"));
  QCOMPARE(form->ADOConnection1->ConnectionString(), QStringLiteral("FILE NAME=j4ptest.udl"));
  QCOMPARE(form->ADOConnection1->Provider(), QStringLiteral("SQLOLEDB.1"));
  QVERIFY(!form->ADOConnection1->LoginPrompt());
  QVERIFY(form->ADOConnection1->Connected());
  QCOMPARE(form->ADOQuery1->Connection(), form->ADOConnection1);
  QCOMPARE(form->ADOQuery1->CursorType(), db::TCursorType::ctStatic);
  // ADOQuery1 gives no LockType, so ltOptimistic is the default; the other two queries set theirs.
  QCOMPARE(form->ADOQuery1->LockType(), db::TADOLockType::ltOptimistic);
  QCOMPARE(form->ADOQuery1->SQL(), QStringList{"select * from J4Protocol"});
  // A statement and an open connection do not open a query. Only a query marked as active is
  // opened by loading.
  QVERIFY(!form->ADOQuery1->Active());
  QVERIFY(form->ADOQuery1->AfterScroll != nullptr);
  QCOMPARE(form->qOper_name->LockType(), db::TADOLockType::ltBatchOptimistic);
  QCOMPARE(form->qType_name->LockType(), db::TADOLockType::ltReadOnly);
  QCOMPARE(form->qOper_name->CursorType(), db::TCursorType::ctStatic);
  QVERIFY(!form->qOper_name->Active());

  // A size of 0 means that the description gives none and the size is not compared. Where no
  // DisplayLabel is given, the expected label is the field name, as for Oper.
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
      {"ADOQuery1Oper", "Oper", "Oper", 0, false},
      {"ADOQuery1SmType", "SmType", "SmType", 0, false},
      {"ADOQuery1LogText", "LogText", "LogText", 1024, false},
      {"ADOQuery1luOper", "luOper", "luOper", 100, true},
      {"ADOQuery1lySmType", "luSmType", "luSmType", 100, true},
  };
  QCOMPARE(form->ADOQuery1->Fields().size(), 7);
  for (int i = 0; i < 7; ++i) {
    // The index ties the table to the order of the children in the description; a field added
    // there needs its row at the same place.
    db::TField* f = form->ADOQuery1->Fields()[i];
    QCOMPARE(f->objectName(), QString::fromUtf8(fields[i].component));
    QCOMPARE(f->FieldName(), QString::fromUtf8(fields[i].fieldName));
    QCOMPARE(f->DisplayLabel(), QString::fromUtf8(fields[i].label));
    if (fields[i].size > 0) QCOMPARE(f->Size(), fields[i].size);
    QCOMPARE(f->IsLookup(), fields[i].lookup);
  }
  // Checks that each child became an object of the class named in the description and not a plain
  // TField.
  QCOMPARE(qobject_cast<db::TDateTimeField*>(form->ADOQuery1->Fields()[0]) != nullptr, true);
  QCOMPARE(qobject_cast<db::TIntegerField*>(form->ADOQuery1->Fields()[2]) != nullptr, true);
  QCOMPARE(qobject_cast<db::TStringField*>(form->ADOQuery1->Fields()[1]) != nullptr, true);
  QCOMPARE(form->ADOQuery1->FieldByName("LogText")->KeyFields(), QStringLiteral("LogText"));
  db::TField* luOper = form->ADOQuery1->FieldByName("luOper");
  QCOMPARE(luOper->KeyFields(), QStringLiteral("Oper"));
  QCOMPARE(luOper->LookupDataSet(), static_cast<db::TDataSet*>(form->qOper_name));
  QCOMPARE(luOper->LookupKeyFields(), QStringLiteral("Oper_kod"));
  QCOMPARE(luOper->LookupResultField(), QStringLiteral("Oper_vid"));
  db::TField* luSmType = form->ADOQuery1->FieldByName("luSmType");
  // This component's name (lySmType) and its field name (luSmType) differ. FieldByName goes by the
  // field name, and the object must keep its own component name.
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

// Statement text must reach the query untouched, since a trimmed or dropped line would change
// quoted text or the line count.
void LoaderTest::statementLinesAsWritten() {
  // Empty lines, leading blanks and the letter case of names stay as they stand.
  const QStringList lines = {"if ( OBJECT_ID('tempdb..#t') is not null )",
                             "  drop table #t",
                             "",
                             "create table #t( k int, v varchar(100))",
                             "",
                             "insert into #t values  (1, '1 Первая')",
                             " insert into #t values  (2,    ' 2 Вторая')",
                             "   insert into #t values  (10,   '10 Десятая')",
                             "select k, v from #T"};
  // Building the array with QJsonDocument takes care of escaping. The result carries its own
  // square brackets, so it can be spliced in directly as the value of SQL.
  const QByteArray sql =
      QJsonDocument(QJsonArray::fromStringList(lines)).toJson(QJsonDocument::Compact);
  auto form =
      Load(Window(R"({"name":"qOper_name","class":"TADOQuery","properties":{"SQL":)" + sql + "}}"));
  QCOMPARE(form->qOper_name->SQL(), lines);
}

// The components are listed out of screen order on purpose. The grid gets what the others leave:
// 300 - 60 - 5 - 45 = 190. Bevel2 and Panel2 are both aligned to the bottom; the bevel comes first
// in the list, yet it must stay above the panel, at 250 against 255, and not move to the window's
// edge.
void LoaderTest::layoutAtDesignSize() {
  auto form = Load(Window(R"(
      {"name":"Bevel2","class":"TBevel","properties":{"Left":0,"Top":250,"Width":400,
       "Height":5,"Align":"alBottom"}},
      {"name":"DBGrid1","class":"TDBGrid","properties":{"Left":0,"Top":60,"Width":400,
       "Height":190,"Align":"alClient"}},
      {"name":"Panel1","class":"TPanel","properties":{"Left":0,"Top":0,"Width":400,"Height":60,
       "Align":"alTop"},"children":[
        {"name":"lCntRecord","class":"TLabel","properties":{"Left":16,"Top":30,"Width":64,
         "Height":16,"Caption":"Записей"}},
        {"name":"Bevel1","class":"TBevel","properties":{"Left":1,"Top":54,"Width":398,
         "Height":5,"Align":"alBottom"}},
        {"name":"leUser","class":"TLabeledEdit","properties":{"Left":150,"Top":10,"Width":100,
         "Height":21,"EditLabel":{"Caption":"Пользователь"},"LabelPosition":"lpLeft"}},
        {"name":"leText","class":"TLabeledEdit","properties":{"Left":260,"Top":34,"Width":40,
         "Height":21,"EditLabel":{"Caption":"Текст"},"LabelPosition":"lpLeft"}},
        {"name":"btnFilter","class":"TBitBtn","properties":{"Left":300,"Top":8,"Width":90,
         "Height":25,"Anchors":["akTop","akRight"]}}]},
      {"name":"Panel2","class":"TPanel","properties":{"Left":0,"Top":255,"Width":400,
       "Height":45,"Align":"alBottom"},"children":[
        {"name":"RichEdit1","class":"TRichEdit","properties":{"Left":1,"Top":1,"Width":398,
         "Height":43,"Align":"alClient"}}]})"));
  form->Show();
  // Child widgets report themselves visible only once their window is shown, which the label check
  // at the end relies on.
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  QCOMPARE(form->size(), QSize(400, 300));
  QCOMPARE(form->Panel1->geometry(), QRect(0, 0, 400, 60));
  QCOMPARE(form->DBGrid1->geometry(), QRect(0, 60, 400, 190));
  QCOMPARE(form->Component<ui::TBevel>("Bevel2")->geometry(), QRect(0, 250, 400, 5));
  QCOMPARE(form->Panel2->geometry(), QRect(0, 255, 400, 45));
  // Inside the panels' one-pixel bevel.
  QCOMPARE(form->Component<ui::TBevel>("Bevel1")->geometry(), QRect(1, 54, 398, 5));
  // Panel2 is 400 x 45, and one pixel of bevel on each side leaves 398 x 43. Bevel1 in Panel1
  // follows the same rule: 60 - 1 - 5 puts its top at 54.
  QCOMPARE(form->RichEdit1->geometry(), QRect(1, 1, 398, 43));
  QCOMPARE(form->lCntRecord->pos(), QPoint(16, 30));
  QCOMPARE(form->leUser->geometry(), QRect(150, 10, 100, 21));
  QCOMPARE(form->leText->geometry(), QRect(260, 34, 40, 21));
  QCOMPARE(form->btnFilter->geometry(), QRect(300, 8, 90, 25));
  // Each label left of its edit, three pixels from it, centred on it.
  for (ui::TLabeledEdit* e : {form->leUser, form->leText}) {
    const QRect l = e->EditLabel()->geometry();
    // QRect::right() is the last pixel inside the rectangle, so 1 is added to reach the first one
    // outside, then 3 for the gap. For leUser at x = 150 the label's right() must be 146.
    QCOMPARE(l.right() + 1 + 3, e->x());
    // The division drops a half pixel, and the expected value must round the same way. An edit 21
    // high with a label 14 high gives 7 / 2 = 3, so the label starts 3 below the edit's top.
    QCOMPARE(l.top(), e->y() + (e->height() - l.height()) / 2);
    QVERIFY(e->EditLabel()->isVisible());
  }
}

void LoaderTest::notificationOrder() {
  QTemporaryDir dir;
  TestForm1 form;
  form.onCreate = [] {};
  // The loader is used directly because the order is read from the loader object after loading. It
  // works on the form by reference, so the form is declared first and outlives it.
  ui::FormLoader loader(form);
  loader.Load(WriteDescription(dir, Window(kNested)));
  QStringList order;
  for (QObject* c : loader.NotificationOrder()) order << c->objectName();
  // After the window: each component after everything it holds, in description order.
  const QStringList expected = {"Bevel2",    "lCntRecord", "btnCancelFilter", "Panel2",
                                "Panel1",    "DBGrid1",    "ADOQuery1Login",  "ADOQuery1Oper",
                                "ADOQuery1", "DataSource1"};
  QCOMPARE(order, expected);
  // Each of the two runs once, and the window's loaded notification comes before FormCreate.
  QCOMPARE(form.log, (QStringList{"Loaded", "FormCreate"}));
}

void LoaderTest::scaledFromAnotherDensity() {
  // A description made at twice this screen's density: places, sizes and fonts shrink by
  // half; the window's outer size and the grid's constraints stay.
  QTemporaryDir dir;
  // The frame is taken off unscaled: 608 - 8 = 600 and 434 - 34 = 400. Panel1 is described as 1200
  // x 100, twice the client width, and halves to 600 x 50, which fits the window exactly.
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
  // The expected numbers rest on a factor of 96 / 192 = 1/2, so the test only makes sense on a 96
  // dpi screen and fails here at once on another.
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
  // Column widths are scaled like the fonts: 200 becomes 100, as the title font goes from 26 to
  // 13.
  QCOMPARE(grid->Columns()[0]->Width(), 100);
  QCOMPARE(grid->Constraints().MinWidth, 400);
  // Mixes the two rules: the grid's minimum height of 300 stays, while the panel above it has
  // shrunk from 100 to 50, so the window needs 350.
  QCOMPARE(form.minimumSize(), QSize(400, 350));
}

// Only the class of the exception is compared, not which check raised it. A row must therefore be
// valid apart from the one thing its name tells, or it could pass for another reason.
void LoaderTest::readFailures_data() {
  QTest::addColumn<QByteArray>("json");
  QTest::addColumn<QString>("failure");
  // Unlike Window(), this names no window handlers unless a row asks for them, so OnCreate plays
  // no part in the other rows.
  auto wrap = [](const char* components, const char* events = "{}") {
    return QByteArray(
               "{\"name\":\"Form1\",\"class\":\"TForm1\",\"properties\":{\"Width\":400,"
               "\"Height\":300},\"events\":") +
           events + ",\"components\":[" + components + "]}";
  };
  QTest::newRow("not JSON") << QByteArray("{\"name\": ") << "EReadError";
  // The one row with a different exception class: an unknown component class is told apart from
  // other reading errors.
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
  // The two adjacent literals join into one component list. Bevel1 has to exist, otherwise this
  // would repeat the missing reference case.
  QTest::newRow("reference of the wrong class")
      << wrap(R"({"name":"Bevel1","class":"TBevel"},)"
              R"({"name":"DBGrid1","class":"TDBGrid","properties":{"DataSource":"Bevel1"}})")
      << "EReadError";
  QTest::newRow("unknown handler")
      << wrap(R"({"name":"btnFilter","class":"TBitBtn","events":{"OnClick":"NoSuchHandler"}})")
      << "EReadError";
  // Differs from the row before in that the name is meant to be found and the parameters refused:
  // a button's click cannot be bound to a handler for a grid title.
  QTest::newRow("handler with other parameters")
      << wrap(R"({"name":"btnFilter","class":"TBitBtn","events":{"OnClick":"DBGrid1TitleClick"}})")
      << "EReadError";
  QTest::newRow("event the class does not have")
      << wrap(R"({"name":"Bevel1","class":"TBevel","events":{"OnClick":"btnFilterClick"}})")
      << "EReadError";
  QTest::newRow("window handler missing") << wrap("", R"({"OnCreate":"FormMade"})") << "EReadError";
  // The names differ only in letter case and still clash, in line with the lookup by name, which
  // ignores case.
  QTest::newRow("two components of one name")
      << wrap(R"({"name":"Bevel1","class":"TBevel"},{"name":"BEVEL1","class":"TBevel"})")
      << "EReadError";
  // The field stands directly in the window, with no query around it to hold it.
  QTest::newRow("field outside a data set")
      << wrap(R"({"name":"F1","class":"TStringField"})") << "EReadError";
  QTest::newRow("control inside a label")
      << wrap(R"({"name":"L1","class":"TLabel","children":[{"name":"B1","class":"TBevel"}]})")
      << "EReadError";
  // The form's class declares DBGrid1 as a grid, so a bevel under that name cannot be put into the
  // reference and has to be refused.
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
  // If nothing is raised, `raised` stays empty and the comparison after the block fails, so a
  // description that loads by mistake is noticed. The comparison needs no separate check for that.
  try {
    form.Load(path);
  } catch (const core::Exception& e) {
    raised = QString::fromLatin1(e.ClassName());
    QVERIFY(!e.Message().isEmpty());
  }
  QCOMPARE(raised, failure);
  QVERIFY(form.log.isEmpty());  // neither the window's loaded notification nor FormCreate
  // A description that cannot be read reaches the caller as an exception and not as a box.
  // Failures to open data and failures in FormCreate go the other way, as the last two tests show.
  QVERIFY(Boxes().errors.isEmpty());
}

// ---- The program's own description

void LoaderTest::programWindowSetsEveryReference() {
  support::AuditDatabase db;
  auto form = LoadForm1();
  // Every component the window's class declares stands in the description under its name.
  const QMetaObject* mo = form->metaObject();
  // Guards the loop below: if the form's class declared no properties of its own, the loop would
  // run zero times and pass without checking anything.
  QVERIFY(mo->propertyCount() > mo->propertyOffset());
  // propertyOffset() skips the properties inherited from Qt and the base classes, leaving those
  // declared by the form's own class.
  for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
    const QMetaProperty p = mo->property(i);
    // A reference that was not filled in, or a property that is no object pointer, comes out as
    // null and is reported by its name.
    const auto* c = p.read(form.get()).value<QObject*>();
    QVERIFY2(c != nullptr, p.name());
    QCOMPARE(c->objectName(), QString::fromLatin1(p.name()));
  }
  QVERIFY(Boxes().errors.isEmpty());
}

// Checks how the parts relate and not their design sizes, so the description may change its
// heights without breaking the test.
void LoaderTest::programWindowTilesItsClientArea() {
  support::AuditDatabase db;
  auto form = LoadForm1();
  form->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  // Top to bottom, each the window's full width and without a gap: the filter panel, the grid,
  // the bevel and the pane's panel.
  int top = 0;
  // `top` carries the bottom edge of one part to the next. With heights of 60, 190, 5 and 45 the
  // tops would be 0, 60, 250 and 255, and the sum 300 must equal the window's height, so a gap or
  // an overlap shows up at the part where it starts.
  for (QWidget* w : QList<QWidget*>{form->Panel1, form->DBGrid1,
                                    form->Component<ui::TBevel>("Bevel2"), form->Panel2}) {
    QCOMPARE(w->geometry(), QRect(0, top, form->width(), w->height()));
    QVERIFY(w->height() > 0);
    top += w->height();
  }
  QCOMPARE(top, form->height());
  // The pane fills its panel inside the panel's bevel; the filter's controls lie inside theirs.
  QCOMPARE(form->RichEdit1->geometry(), form->Panel2->rect().adjusted(1, 1, -1, -1));
  // Direct children only, because geometry() is relative to the immediate parent; a deeper
  // widget's rectangle could not be compared with this panel's.
  for (QWidget* w : form->Panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    QVERIFY2(form->Panel1->rect().contains(w->geometry()), qPrintable(w->objectName()));
  for (ui::TLabeledEdit* e : {form->leUser, form->leText}) {
    const QRect l = e->EditLabel()->geometry();
    QCOMPARE(l.right() + 1 + 3, e->x());
    QCOMPARE(l.top(), e->y() + (e->height() - l.height()) / 2);
  }
}

void LoaderTest::lookupQueriesRunWhenLoadingEnds() {
  support::AuditDatabase db;
  auto form = LoadForm1();
  // The text of the first box is put into the failure message. The message may be evaluated even
  // when the check passes, and front() must not be called on an empty list, hence the second test
  // for emptiness.
  QVERIFY2(Boxes().errors.isEmpty(),
           qPrintable(Boxes().errors.isEmpty() ? QString() : Boxes().errors.front().text));
  // The onCreate set by LoadForm1() does nothing, so queries found open here were opened by the
  // loading itself.
  QVERIFY(form->qOper_name->Active());
  QVERIFY(form->qType_name->Active());
  // The counts and the text below follow the rows that the two lookup queries return, and have to
  // be changed along with those lists.
  QCOMPARE(form->qOper_name->RecordCount(), 23);
  QCOMPARE(form->qType_name->RecordCount(), 13);
  QCOMPARE(form->qOper_name->FieldByName("Oper_vid")->AsString(),
           QStringLiteral("1 Редактирование сметных/системных данных"));
}

void LoaderTest::stateWhenCreateRuns() {
  support::AuditDatabase db(3);
  TestForm1 form;
  // Each flag starts at the opposite of the value expected, so the test fails if onCreate never
  // runs.
  bool connected = false, operOpen = false, typeOpen = false, auditOpen = true;
  bool buttonsDisabled = false;
  // The state is copied out while FormCreate is running, because by the time Load returns the
  // audit query has been opened and the difference is lost. The lambda refers to locals, which is
  // fine as it is called within Load below.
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
  // One entry for three rows: opening the query counts as a single scroll, not one for each
  // record.
  QCOMPARE(form.scrolls, QList<int>{1});
  QCOMPARE(form.DBGrid1->currentIndex().row(), 0);
}

// The count is 1 for the connection, 2 for the lookup queries and 1 for FormCreate, which stops at
// its first failure and never tries the other two queries. If FormCreate went on, there would be
// 6.
void LoaderTest::unreachableDatabaseGivesFourBoxes() {
  // No data link file: the connection, both lookup queries and FormCreate's first open fail.
  QTemporaryDir empty;
  const QString previous = QDir::currentPath();
  // The connection string names its link file without a directory, so moving to an empty directory
  // is enough to make it missing.
  QDir::setCurrent(empty.path());
  TestForm1 form;  // FormCreate opens qOper_name, qType_name and ADOQuery1, stopping at a failure
  form.Load(support::Form1Description());
  // Restored before the first check: a failing QCOMPARE returns from the function at once, and
  // later tests would then run in a directory that has been removed.
  QDir::setCurrent(previous);
  QCOMPARE(Boxes().errors.size(), 4);
  for (const auto& box : Boxes().errors) {
    QCOMPARE(box.caption, ui::Application()->Title());
    QVERIFY2(box.text.contains(QStringLiteral("j4ptest.udl")), qPrintable(box.text));
  }
  // The failures are reported but do not stop the loading; both steps still run, in the usual
  // order.
  QCOMPARE(form.log, (QStringList{"Loaded", "FormCreate"}));
  QVERIFY(!form.ADOConnection1->Connected());
  QVERIFY(!form.qOper_name->Active());
  QVERIFY(!form.qType_name->Active());
  QVERIFY(!form.ADOQuery1->Active());
  // With no records to count, the label keeps the caption from the description.
  QCOMPARE(form.lCntRecord->Caption(), QStringLiteral("Записей"));
}

void LoaderTest::failingCreateStillOpensWindow() {
  support::AuditDatabase db;
  TestForm1 form;
  // Stands in for a failure in the program's own FormCreate, after the data components have loaded
  // without trouble.
  form.onCreate = [] { throw db::EDatabaseError(QStringLiteral("no audit table")); };
  form.Load(support::Form1Description());
  QCOMPARE(Boxes().errors.size(), 1);
  // The box adds the closing full stop: the exception's text has none, the text shown has one.
  QCOMPARE(Boxes().errors[0].text, QStringLiteral("no audit table."));
  // The exception must not leave the form marked as loading; it ends in a box and Load returns
  // normally, so the window can be shown afterwards.
  QVERIFY(!form.Loading());
  form.Show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
}

// The test class carries Q_OBJECT in a .cpp file, so the generated moc code has to be included
// here at the end, after the class is known; without it the program does not link.
J4_TEST_MAIN(LoaderTest)
#include "loader_qtest.moc"
