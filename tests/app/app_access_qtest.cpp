// What assistive technology reads and does in the program's window, through Qt's
// accessibility interfaces as a screen reader or a dictation tool uses them.

#include "support/AuditDatabase.h"
#include "support/TestBoxes.h"
#include "support/Window.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QTest>
#include <functional>
#include <memory>

class AccessTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void textSetThroughAccessibilityEnablesApply_data();
  void textSetThroughAccessibilityEnablesApply();

 private:
  std::unique_ptr<support::AuditDatabase> db_;
  std::unique_ptr<TForm1> form_;
};

void AccessTest::init() {
  support::Boxes().Reset();
  db_ = std::make_unique<support::AuditDatabase>(5);
  form_ = apptest::OpenWindow();
  QVERIFY(form_);
  QCOMPARE(support::ErrorTexts(), QStringList());
}

void AccessTest::cleanup() {
  form_.reset();
  db_.reset();
}

using AccessibleEdit = std::function<void(QAccessibleInterface*)>;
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
  ui::TLabeledEdit* target = edit == QLatin1String("leUser") ? form_->leUser : form_->leText;
  QVERIFY(!form_->btnFilter->isEnabled());
  QAccessibleInterface* i = QAccessible::queryAccessibleInterface(target);
  QVERIFY(i != nullptr && i->editableTextInterface() != nullptr);
  change(i);
  QCOMPARE(target->Text(), text);
  QVERIFY(form_->btnFilter->isEnabled());
  // And the filter takes it, as if typed.
  QTest::mouseClick(form_->btnFilter, Qt::LeftButton);
  QVERIFY(!form_->btnFilter->isEnabled());
  QVERIFY(form_->btnCancelFilter->isEnabled());
  QCOMPARE(support::ErrorTexts(), QStringList());
}

J4_TEST_MAIN(AccessTest)
#include "app_access_qtest.moc"
