// What assistive technology reads and does in the program's window, through Qt's
// accessibility interfaces as a screen reader or a dictation tool uses them.

#include "support/TestBoxes.h"
#include "support/Window.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTableCellInterface>
#include <QAccessibleTableInterface>
#include <QTest>
#include <functional>

// QTest runs init before each test function and again before each data row, with cleanup after it,
// so a filter applied or a query closed in one row does not carry over to the next.
class AccessTest : public support::WindowTest {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void textSetThroughAccessibilityEnablesApply_data();
  void textSetThroughAccessibilityEnablesApply();
  void gridHasTheShownColumnsOnly();
  void titlesWithoutRows_data();
  void titlesWithoutRows();
};

void AccessTest::init() {
  // The records are made before the window, because the tests expect to find all five in the grid
  // without asking for a refresh.
  SetUpDatabase(5);
  SetUpWindow();
}

void AccessTest::cleanup() {
  TearDown();
}

using AccessibleEdit = std::function<void(QAccessibleInterface*)>;
// QTest keeps the values of a data row by meta-type, so the function type has to be declared
// before it can be a column.
Q_DECLARE_METATYPE(AccessibleEdit)

void AccessTest::textSetThroughAccessibilityEnablesApply_data() {
  QTest::addColumn<QString>("edit");
  QTest::addColumn<AccessibleEdit>("change");
  QTest::addColumn<QString>("text");
  const AccessibleEdit value = [](QAccessibleInterface* i) {
    i->setText(QAccessible::Value, QStringLiteral("user1"));
  };
  const AccessibleEdit insert = [](QAccessibleInterface* i) {
    i->editableTextInterface()->insertText(0, QStringLiteral("text"));
  };
  // The end offset is exclusive: replacing 1 to 3 in "abc" takes out "bc" and leaves "aZ". The
  // first insertion is needed to give the replacement something to work on.
  const AccessibleEdit replace = [](QAccessibleInterface* i) {
    i->editableTextInterface()->insertText(0, QStringLiteral("abc"));
    i->editableTextInterface()->replaceText(1, 3, QStringLiteral("Z"));
  };
  QTest::newRow("login, its value set") << "leUser" << value << "user1";
  QTest::newRow("log text, text inserted") << "leText" << insert << "text";
  QTest::newRow("log text, text replaced") << "leText" << replace << "aZ";
}

void AccessTest::textSetThroughAccessibilityEnablesApply() {
  QFETCH(QString, edit);
  QFETCH(AccessibleEdit, change);
  QFETCH(QString, text);
  // Any name other than leUser selects leText, so a row for a third edit needs a case of its own
  // here.
  ui::TLabeledEdit* target = edit == QLatin1String("leUser") ? form_->leUser : form_->leText;
  // The button has to start disabled, or finding it enabled after the change would prove nothing.
  QVERIFY(!form_->btnFilter->isEnabled());
  QAccessibleInterface* i = QAccessible::queryAccessibleInterface(target);
  QVERIFY(i != nullptr && i->editableTextInterface() != nullptr);
  change(i);
  QCOMPARE(target->Text(), text);
  QVERIFY(form_->btnFilter->isEnabled());
  // And the filter takes it, as if typed.
  QTest::mouseClick(form_->btnFilter, Qt::LeftButton);
  // Applying the filter turns the two buttons round: nothing is left to apply, and there is now a
  // filter to cancel.
  QVERIFY(!form_->btnFilter->isEnabled());
  QVERIFY(form_->btnCancelFilter->isEnabled());
  QCOMPARE(support::ErrorTexts(), QStringList());
}

namespace {

// The order matters: the tests compare these by index with the columns and with the first seven
// children of the grid.
const QStringList kShownTitles = {"Время",      "Пользователь", "Операция", "Проект",
                                  "ИД объекта", "Тип Объекта",  "Текст"};

QStringList Titles(QAccessibleTableInterface* table) {
  QStringList titles;
  for (int c = 0; c < table->columnCount(); ++c) titles << table->columnDescription(c);
  return titles;
}

}  // namespace

void AccessTest::gridHasTheShownColumnsOnly() {
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(form_->DBGrid1);
  QVERIFY(grid != nullptr && grid->tableInterface() != nullptr);
  QAccessibleTableInterface* table = grid->tableInterface();
  QCOMPARE(table->columnCount(), 7);
  QCOMPARE(table->rowCount(), 5);
  QCOMPARE(Titles(table), kShownTitles);
  // A reader walking the children meets the titles, then each row's seven cells.
  QCOMPARE(grid->childCount(), 7 * (1 + 5));
  // Of the 42 children, 0 to 6 are titles and 7 to 41 are cells. Looking each child up again by
  // indexOfChild checks that both directions of the numbering agree.
  for (int i = 0; i < grid->childCount(); ++i) {
    QAccessibleInterface* child = grid->child(i);
    QVERIFY(child != nullptr);
    QCOMPARE(grid->indexOfChild(child), i);
    QCOMPARE(child->parent()->object(), form_->DBGrid1);
    if (i < 7) {
      QCOMPARE(child->role(), QAccessible::ColumnHeader);
      QCOMPARE(child->text(QAccessible::Name), kShownTitles[i]);
    } else {
      QCOMPARE(child->role(), QAccessible::Cell);
    }
  }
  // The third record, column by column as the eye reads it.
  QStringList row;
  // Rows and columns count from zero, so row 2 is the third record.
  for (int c = 0; c < 7; ++c) row << table->cellAt(2, c)->text(QAccessible::Name);
  QCOMPARE(row[1], QStringLiteral("user2"));
  QCOMPARE(row[3], QStringLiteral("102"));
  QCOMPARE(row[4], QStringLiteral("1002"));
  // The leading blank is part of the expected text, here and in the object type below.
  QCOMPARE(row[2], QStringLiteral(" 3 Экспорт (выгрузка) сметных данных"));
  QCOMPARE(row[5], QStringLiteral(" 3 ЛС"));
  QCOMPARE(row[6], QStringLiteral("text 2"));
  QAccessibleTableCellInterface* cell = table->cellAt(2, 3)->tableCellInterface();
  QVERIFY(cell != nullptr);
  QCOMPARE(cell->rowIndex(), 2);
  QCOMPARE(cell->columnIndex(), 3);
  // The header is reached from the cell itself, as a reader would announce it; column 3 has the
  // title at index 3 of kShownTitles.
  QCOMPARE(cell->columnHeaderCells().value(0)->text(QAccessible::Name), QStringLiteral("Проект"));
  // The same cell asked for twice is the same object.
  QCOMPARE(table->cellAt(2, 3), table->cellAt(2, 3));
}

// A grid can be without rows in two ways, an open query that finds nothing and a closed query, and
// the titles have to stay readable in both.
void AccessTest::titlesWithoutRows_data() {
  QTest::addColumn<bool>("closed");
  QTest::newRow("empty result") << false;
  QTest::newRow("query closed") << true;
}

void AccessTest::titlesWithoutRows() {
  QFETCH(bool, closed);
  if (closed) {
    form_->ADOQuery1->Close();
  } else {
    // None of the records belongs to this user, so applying the filter leaves the query open with
    // an empty result.
    support::Type(form_->leUser, QStringLiteral("nobody"));
    QTest::mouseClick(form_->btnFilter, Qt::LeftButton);
    // The record count shows that the filter has taken effect before the grid is examined.
    QCOMPARE(form_->lCntRecord->Caption(), QStringLiteral("Записей - 0"));
  }
  // The model is checked first, so that a wrong count further down points to the accessible table
  // and not to leftover rows.
  QCOMPARE(form_->DBGrid1->model()->rowCount(), 0);
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(form_->DBGrid1);
  QAccessibleTableInterface* table = grid->tableInterface();
  QCOMPARE(table->rowCount(), 0);
  QCOMPARE(Titles(table), kShownTitles);
  // With no rows the child count falls to the seven titles, 7 * (1 + 0).
  QCOMPARE(grid->childCount(), 7);
  for (int i = 0; i < 7; ++i) {
    QCOMPARE(grid->child(i)->role(), QAccessible::ColumnHeader);
    QCOMPARE(grid->child(i)->text(QAccessible::Name), kShownTitles[i]);
  }
  // Neither an empty result nor a closed query may bring up an error box.
  QCOMPARE(support::ErrorTexts(), QStringList());
}

J4_TEST_MAIN(AccessTest)
#include "app_access_qtest.moc"
