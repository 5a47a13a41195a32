// Sorting by clicks on the column titles: the sort list, its description, the titles, and the
// order of the records the grid then shows, checked against SQLite's own ORDER BY.

#include "support/AuditDir.h"
#include "support/TestBoxes.h"
#include "support/Window.h"

#include "db/DateTime.h"
#include "db/Field.h"

#include <QAbstractItemModel>
#include <QMap>
#include <QTest>
#include <memory>

using support::Boxes;

namespace {

// CheckShown expects this very number in the caption and in the grid after every click, since
// sorting may reorder the records but never drop one.
constexpr int kRows = 300;
const QString kBase = QStringLiteral("select * from J4Protocol");
const QString kHeading = QStringLiteral("Установлена сортировка по колонкам:");

// One click together with the whole state it leaves, not just the change. The column is the grid's
// name for it, while the sort list may hold another field: luSmType puts SmType into orderBy.
struct Step {
  const char* column;
  const char* orderBy;
  const char* orderText;  // '\r' separates the labels
  // The clicked column's title after the click: "/\" in front for ascending, "\/" for descending,
  // and the bare label once the column has left the sort.
  const char* title;
};

// A sequence of clicks from an empty sort.
const Step kSequence[] = {
    {"Login", "Login", "Пользователь", "/\\Пользователь"},
    {"luSmType", "Login,SmType", "Пользователь,\rТип объекта", "/\\Тип объекта"},
    {"luSmType", "Login,SmType DESC", "Пользователь,\rТип объекта по убыванию", "\\/Тип объекта"},
    {"EvDate", "Login,SmType DESC,EvDate", "Пользователь,\rТип объекта по убыванию,\rВремя",
     "/\\Время"},
    {"Login", "Login DESC,SmType DESC,EvDate",
     "Пользователь по убыванию,\rТип объекта по убыванию,\rВремя", "\\/Пользователь"},
    {"Login", "SmType DESC,EvDate", "Тип объекта по убыванию,\rВремя", "Пользователь"},
    {"luSmType", "EvDate", "Время", "Тип объекта"},
    {"EvDate", "EvDate DESC", "Время по убыванию", "\\/Время"},
    {"EvDate", "", "", "Время"},
};

// The titles of the description.
const QMap<QString, QString> kDesignTitles = {
    {"EvDate", "Время"}, {"Login", "Пользователь"}, {"luSmType", "Тип Объекта"}};

}  // namespace

// One database serves the whole run, but Qt Test calls init() and cleanup() around every data row,
// so each row starts with a new window and an empty sort.
class SortTest : public support::WindowTest {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void clickSequence_data();
  void clickSequence();
  void firstClickOnEachColumn_data();
  void firstClickOnEachColumn();
  void sequences_data();
  void sequences();
  void doubleClickTakesTwoSteps();

 private:
  void Click(const QString& column) { support::ClickTitle(*form_, column); }
  // A failed comparison returns from this helper only; the calling test is marked as failed but
  // goes on to its next statement.
  void CheckShown(const QString& orderBy, const QString& orderText);
};

void SortTest::initTestCase() {
  dir_ = std::make_unique<support::AuditDir>();
  dir_->MakeDemo(kRows);
}

void SortTest::init() {
  SetUpWindow();
}

// Only the window goes. The directory must stay, because initTestCase() fills it once and the next
// init() opens its window on the same table.
void SortTest::cleanup() {
  form_.reset();
}

// The statement, the pane and the order of the records shown for the expected sort.
void SortTest::CheckShown(const QString& orderBy, const QString& orderText) {
  // For "Login,SmType DESC" the statement is "select * from J4Protocol Order By Login,SmType
  // DESC"; an empty sort leaves no "Order By" behind.
  QCOMPARE(form_->sQuery, orderBy.isEmpty() ? kBase : kBase + " Order By " + orderBy);
  QCOMPARE(form_->lCntRecord->Caption(), QStringLiteral("Записей - %1").arg(kRows));
  QStringList pane;
  // The labels keep their commas when split. "Пользователь,\rТип объекта" makes five lines: the
  // heading, an empty one, "Пользователь,", "Тип объекта" and an empty one. Without a sort the
  // pane has no lines at all.
  if (!orderText.isEmpty()) pane << kHeading << "" << orderText.split('\r') << "";
  QCOMPARE(support::PaneLines(*form_), pane);
  // The grid shows the records in the data set's order.
  QAbstractItemModel* grid = form_->DBGrid1->model();
  QCOMPARE(grid->rowCount(), kRows);
  const int login = support::ColumnIndex(*form_, "Login");
  // Grid rows count from 0 and record numbers from 1, hence row + 1.
  for (int row = 0; row < kRows; ++row)
    QCOMPARE(grid->index(row, login).data().toString(),
             form_->ADOQuery1Login->ValueAt(row + 1).ToString());
  // SQL promises no order without ORDER BY, so there is nothing to compare with.
  if (orderBy.isEmpty()) return;

  // The records' values of the sort fields, in the grid's order, against SQLite's ordering of
  // the same table. Records whose sort fields are equal may come in any order among
  // themselves, and then give equal lines here.
  QStringList fields = orderBy.split(',');
  // Field names alone are needed for FieldByName and for the select list: "SmType DESC,EvDate"
  // becomes SmType and EvDate. The directions stay in orderBy for the query below.
  for (QString& f : fields) f.remove(QStringLiteral(" DESC"));
  QList<QStringList> shown;
  for (int recNo = 1; recNo <= form_->ADOQuery1->RecordCount(); ++recNo) {
    QStringList values;
    for (const QString& f : fields) {
      const db::Variant v = form_->ADOQuery1->FieldByName(f)->ValueAt(recNo);
      // Query gives its values as text, so dates are turned into ISO text to be comparable.
      values << (v.IsDateTime() ? v.Date().ToIsoText() : v.ToString());
    }
    shown << values;
  }
  // The fields are selected in sort-list order, the order in which the values above were
  // collected, so the lines match position by position.
  const QList<QStringList> expected =
      dir_->Query("SELECT " + fields.join(',') + " FROM J4Protocol ORDER BY " + orderBy);
  QCOMPARE(shown, expected);
}

void SortTest::clickSequence_data() {
  QTest::addColumn<int>("step");
  for (int i = 0; i < int(std::size(kSequence)); ++i)
    QTest::addRow("%d %s -> %s", i + 1, kSequence[i].column,
                  *kSequence[i].orderBy ? kSequence[i].orderBy : "(empty)")
        << i;
}

// Row number step replays all clicks from the first up to that one in a new window, so the first
// failing row names the click that went wrong. Step 2 clicks Login, luSmType, luSmType and expects
// "Login,SmType DESC".
void SortTest::clickSequence() {
  QFETCH(int, step);
  // Columns not clicked yet must still show the design titles; each click replaces only its own
  // column's entry. That is why luSmType is expected as "Тип Объекта" before its first click and
  // as "Тип объекта" after it has left the sort.
  QMap<QString, QString> titles = kDesignTitles;
  for (int i = 0; i <= step; ++i) {
    Click(kSequence[i].column);
    titles[kSequence[i].column] = QString::fromUtf8(kSequence[i].title);
  }
  const Step& last = kSequence[step];
  QCOMPARE(form_->sOrderBy, QString::fromUtf8(last.orderBy));
  QCOMPARE(form_->sOrderText, QString::fromUtf8(last.orderText));
  // The clicked column's title changed; the others kept theirs, marked or not.
  for (auto it = titles.cbegin(); it != titles.cend(); ++it) {
    // The caption is what the column object holds, the shown title what the grid's model hands to
    // the header; both must agree.
    QCOMPARE(support::ColumnOf(*form_, it.key())->Title()->Caption(), it.value());
    QCOMPARE(support::ShownTitle(*form_, it.key()), it.value());
  }
  // The labels never change with the titles.
  QCOMPARE(form_->ADOQuery1SmType->DisplayLabel(), QStringLiteral("Тип объекта"));
  QCOMPARE(form_->ADOQuery1Login->DisplayLabel(), QStringLiteral("Пользователь"));
  CheckShown(form_->sOrderBy, QString::fromUtf8(last.orderText));
  QCOMPARE(support::ErrorTexts(), QStringList());
}

void SortTest::firstClickOnEachColumn_data() {
  QTest::addColumn<QString>("column");
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("label");
  QTest::newRow("EvDate") << "EvDate"
                          << "EvDate"
                          << "Время";
  QTest::newRow("Login") << "Login"
                         << "Login"
                         << "Пользователь";
  QTest::newRow("luOper sorts by its code") << "luOper"
                                            << "Oper"
                                            << "Операция";
  QTest::newRow("ProjID") << "ProjID"
                          << "ProjID"
                          << "Проект";
  QTest::newRow("SmObjID") << "SmObjID"
                           << "SmObjID"
                           << "ИД объекта";
  QTest::newRow("luSmType sorts by its code") << "luSmType"
                                              << "SmType"
                                              << "Тип объекта";
  QTest::newRow("LogText") << "LogText"
                           << "LogText"
                           << "Текст";
}

// Each column is clicked twice from an empty sort: ascending first, then descending. For luOper
// the list reads "Oper" and then "Oper DESC", the title "/\Операция" and then "\/Операция".
void SortTest::firstClickOnEachColumn() {
  QFETCH(QString, column);
  QFETCH(QString, field);
  QFETCH(QString, label);
  Click(column);
  QCOMPARE(form_->sOrderBy, field);
  QCOMPARE(form_->sOrderText, label);
  QCOMPARE(support::ShownTitle(*form_, column), "/\\" + label);
  CheckShown(field, label);
  Click(column);
  QCOMPARE(form_->sOrderBy, field + " DESC");
  QCOMPARE(support::ShownTitle(*form_, column), "\\/" + label);
  CheckShown(field + " DESC", label + " по убыванию");
  QCOMPARE(support::ErrorTexts(), QStringList());
}

void SortTest::sequences_data() {
  QTest::addColumn<QStringList>("clicks");
  QTest::addColumn<QString>("orderBy");
  QTest::addColumn<QString>("orderText");
  // The list grows to "EvDate,Login DESC,Oper"; the third click on Login takes it out and its
  // neighbours close up.
  QTest::newRow("one in the middle leaves")
      << QStringList{"EvDate", "Login", "Login", "luOper", "Login"} << "EvDate,Oper"
      << "Время,\rОперация";
  QTest::newRow("the last leaves")
      << QStringList{"EvDate", "luOper", "Login", "Login", "Login"} << "EvDate,Oper"
      << "Время,\rОперация";
  // Login starts in first place, leaves on its third click, and the fourth one appends it after
  // EvDate instead of restoring the old place.
  QTest::newRow("clicked again after leaving goes to the end")
      << QStringList{"Login", "luSmType", "luSmType", "EvDate", "Login", "Login", "Login"}
      << "SmType DESC,EvDate,Login"
      << "Тип объекта по убыванию,\rВремя,\rПользователь";
  // The second click on SmObjID only adds DESC; the field stays between ProjID and LogText.
  QTest::newRow("descending keeps its place")
      << QStringList{"ProjID", "SmObjID", "LogText", "SmObjID"} << "ProjID,SmObjID DESC,LogText"
      << "Проект,\rИД объекта по убыванию,\rТекст";
  QTest::newRow("the first of two leaves")
      << QStringList{"luOper", "ProjID", "luOper", "luOper"} << "ProjID"
      << "Проект";
}

void SortTest::sequences() {
  QFETCH(QStringList, clicks);
  QFETCH(QString, orderBy);
  QFETCH(QString, orderText);
  for (const QString& column : clicks) Click(column);
  QCOMPARE(form_->sOrderBy, orderBy);
  QCOMPARE(form_->sOrderText, orderText);
  CheckShown(orderBy, orderText);
  QCOMPARE(support::ErrorTexts(), QStringList());
}

// Both halves of a double click count as clicks: the first sorts ascending, the second turns it to
// descending. The single click afterwards is then the third and empties the sort.
void SortTest::doubleClickTakesTwoSteps() {
  support::DoubleClickTitle(*form_, "luSmType");
  QCOMPARE(form_->sOrderBy, QStringLiteral("SmType DESC"));
  QCOMPARE(support::ShownTitle(*form_, "luSmType"), QStringLiteral("\\/Тип объекта"));
  CheckShown("SmType DESC", "Тип объекта по убыванию");
  Click("luSmType");
  QCOMPARE(form_->sOrderBy, QString());
  // Built from the code field's label now, not the design title "Тип Объекта".
  QCOMPARE(support::ShownTitle(*form_, "luSmType"), QStringLiteral("Тип объекта"));
  CheckShown("", "");
}

J4_TEST_MAIN(SortTest)
#include "app_sort_qtest.moc"
