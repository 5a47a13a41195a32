// The program's window on a Russian desktop: Qt's own words (the close question's buttons,
// the edits' menus) speak the system's language, while the grid's delete confirmation keeps
// its own texts. Runs with the real message boxes.

#include "support/TestBoxes.h"
#include "support/Window.h"
#include "support/WithBox.h"

#include "ui/Application.h"
#include "ui/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QAction>
#include <QList>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

struct Seen {
  QString caption;
  QString text;
  QStringList buttons;  // without their mnemonic marks, in their order on the box
};

// Once the next message box shows: reads it, then presses the button that reads `press`.
void AnswerNextBox(Seen& seen, const QString& press) {
  support::WithBox([&seen, press](QMessageBox* box) {
    seen.caption = box->windowTitle();
    seen.text = box->text();
    // The buttons in their order from the left, as the user reads them.
    QList<QAbstractButton*> buttons = box->buttons();
    std::sort(buttons.begin(), buttons.end(),
              [](const QAbstractButton* a, const QAbstractButton* b) { return a->x() < b->x(); });
    QAbstractButton* chosen = nullptr;
    for (QAbstractButton* b : buttons) {
      const QString shown = b->text().remove(QLatin1Char('&'));
      seen.buttons << shown;
      if (shown == press) chosen = b;
    }
    if (chosen != nullptr)
      chosen->click();
    else
      box->done(0);
  });
}

}  // namespace

class LanguageTest : public support::WindowTest {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void closeQuestionInTheSystemsWords();
  void deleteConfirmationKeepsItsWords();
  void editMenusInTheSystemsWords();
};

void LanguageTest::init() {
  SetUpDatabase(3);
  SetUpWindow();
}

void LanguageTest::cleanup() {
  ui::Application()->SetBoxes(std::make_unique<support::TestBoxes>());
  TearDown();
}

void LanguageTest::closeQuestionInTheSystemsWords() {
  ui::Application()->SetBoxes(std::make_unique<ui::QtMessageBoxes>());
  Seen seen;
  AnswerNextBox(seen, QStringLiteral("Нет"));
  form_->close();
  QCOMPARE(seen.caption, QStringLiteral("Запрос"));
  QCOMPARE(seen.text, QStringLiteral("Вы хотите выйти из программы?"));
  QCOMPARE(seen.buttons, (QStringList{"Да", "Нет"}));
  // No: the window stays, its query open.
  QVERIFY(form_->isVisible());
  QVERIFY(form_->ADOQuery1->Active());
}

void LanguageTest::deleteConfirmationKeepsItsWords() {
  ui::Application()->SetBoxes(std::make_unique<ui::QtMessageBoxes>());
  support::ClickRow(*form_, 1);
  Seen seen;
  AnswerNextBox(seen, QStringLiteral("Cancel"));
  support::Press(form_->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
  QCOMPARE(seen.caption, QStringLiteral("Confirm"));
  QCOMPARE(seen.text, QStringLiteral("Delete record?"));
  QCOMPARE(seen.buttons.size(), 2);
  QVERIFY(seen.buttons.contains(QStringLiteral("OK")));
  QVERIFY(seen.buttons.contains(QStringLiteral("Cancel")));
  QCOMPARE(dir_->Count(), 3);  // Cancel kept the row
}

void LanguageTest::editMenusInTheSystemsWords() {
  const QString undo = QCoreApplication::translate("QLineEdit", "&Undo");
  const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
  QVERIFY2(undo != QStringLiteral("&Undo") && paste != QStringLiteral("&Paste"),
           "no Russian words of Qt's own were loaded");
  std::unique_ptr<QMenu> menu(form_->leUser->createStandardContextMenu());
  QStringList texts;
  for (const QAction* a : menu->actions())
    if (!a->isSeparator()) texts << a->text().section(QLatin1Char('\t'), 0, 0);
  QVERIFY2(texts.contains(undo) && texts.contains(paste), qPrintable(texts.join(" | ")));
}

int main(int argc, char** argv) {
  // A Russian desktop, whatever the machine's own language; before the application object,
  // which reads it.
  qputenv("LC_ALL", "ru_RU.UTF-8");
  qputenv("LANG", "ru_RU.UTF-8");
  qunsetenv("LANGUAGE");
  LanguageTest test;
  return support::RunTests(argc, argv, test);
}

#include "app_language_qtest.moc"
