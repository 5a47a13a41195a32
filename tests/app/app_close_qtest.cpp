// The close question: its text, what a refusal keeps (an edit in progress included) and what
// Yes closes; and the main window's close and end-session query.

#include "support/AuditDir.h"
#include "support/TestBoxes.h"
#include "support/Window.h"

#include "db/Driver.h"
#include "ui/Application.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <memory>

using support::AuditRow;
using support::Boxes;

namespace {

QList<AuditRow> Rows() {
  QList<AuditRow> rows;
  for (int i = 1; i <= 5; ++i)
    rows << AuditRow{QStringLiteral("2024-06-01 10:00:0%1").arg(i),
                     QStringLiteral("u%1").arg(i),
                     i,
                     i,
                     0,
                     i,
                     QStringLiteral("text %1").arg(i)};
  return rows;
}

// Rows of a session temporary table, read through the window's own connection.
int TempRows(const TForm1& form, const QString& table) {
  return static_cast<int>(
      form.ADOConnection1->GetDriver().OpenRowSet("select * from " + table, {})->RowCount());
}

}  // namespace

class CloseTest : public support::WindowTest {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void answer_data();
  void answer();
  void asksEachTime();
  void yesWithAuditQueryClosed();
  void secondRequestAsksAgain();
  // Last: the window made through the application object stays its main window.
  void mainWindow();

 private:
  void StartEditing();
  void CheckQuestions(int count);
  /// A close request from the platform, and a second one while its question is open; the
  /// questions take `answers`, the second question's first.
  void SecondRequestWhileAsking(ui::TForm& form, std::deque<int> answers);

  std::unique_ptr<support::AuditDir> mainDir_;  // outlives the application's forms
};

void CloseTest::init() {
  SetUpDir();
  dir_->Create(Rows());
  SetUpWindow();
}

void CloseTest::cleanup() {
  TearDown();
}

// Types into the login cell of the second record: the record is in edit, the editor open.
void CloseTest::StartEditing() {
  ui::TDBGrid* grid = form_->DBGrid1;
  support::ClickRow(*form_, 1);
  if (grid->SelectedIndex() != support::ColumnIndex(*form_, "Login")) support::ClickRow(*form_, 1);
  grid->setFocus();
  QTest::keyClicks(grid, "zed");
  QVERIFY(grid->EditorMode());
  QCOMPARE(form_->ADOQuery1->State(), db::TDataSetState::dsEdit);
}

void CloseTest::CheckQuestions(int count) {
  QCOMPARE(Boxes().questions.size(), count);
  for (const auto& q : Boxes().questions) {
    QCOMPARE(q.caption, QStringLiteral("Запрос"));
    QCOMPARE(q.text, QStringLiteral("Вы хотите выйти из программы?"));
  }
}

void CloseTest::answer_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("closes");
  QTest::newRow("No") << ui::IDNO << false;
  QTest::newRow("no box could be shown") << 0 << false;
  QTest::newRow("Yes") << ui::IDYES << true;
}

void CloseTest::answer() {
  QFETCH(int, answer);
  QFETCH(bool, closes);
  support::ClickTitle(*form_, "Login");
  StartEditing();
  const QString pane = form_->RichEdit1->toPlainText();
  Boxes().questionAnswers = {answer};
  form_->close();
  CheckQuestions(1);
  QCOMPARE(support::ErrorTexts(), QStringList());

  // Nothing was written: not on Yes, which drops the edit, and not on a refusal either.
  QCOMPARE(dir_->Value("SELECT Login FROM J4Protocol WHERE ProjID = 2"), QStringLiteral("u2"));
  // The window's texts stay as they were either way.
  QCOMPARE(form_->lCntRecord->Caption(), QStringLiteral("Записей - 5"));
  QCOMPARE(form_->RichEdit1->toPlainText(), pane);
  QCOMPARE(form_->sOrderBy, QStringLiteral("Login"));
  QCOMPARE(support::ShownTitle(*form_, "Login"), QStringLiteral("/\\Пользователь"));
  QVERIFY(form_->ADOConnection1->Connected());
  QCOMPARE(TempRows(*form_, "#oper_name"), 23);
  QCOMPARE(TempRows(*form_, "#type_name"), 13);

  QCOMPARE(form_->ADOQuery1->Active(), !closes);
  QCOMPARE(form_->qOper_name->Active(), !closes);
  QCOMPARE(form_->qType_name->Active(), !closes);
  if (closes) {
    QCOMPARE(form_->DBGrid1->model()->rowCount(), 0);
    return;
  }
  QVERIFY(form_->isVisible());
  QCOMPARE(form_->DBGrid1->model()->rowCount(), 5);
  // The edit in progress is still there, with its typing.
  QCOMPARE(form_->ADOQuery1->State(), db::TDataSetState::dsEdit);
  QVERIFY(form_->DBGrid1->EditorMode());
  auto* editor = qobject_cast<QLineEdit*>(form_->DBGrid1->CellEditor());
  QVERIFY(editor != nullptr);
  QCOMPARE(editor->text(), QStringLiteral("zed"));
  QCOMPARE(support::CurrentId(*form_), 2);
}

void CloseTest::asksEachTime() {
  Boxes().questionAnswers = {ui::IDNO, ui::IDYES};
  form_->close();
  QVERIFY(form_->ADOQuery1->Active());
  form_->close();
  CheckQuestions(2);
  QVERIFY(!form_->ADOQuery1->Active());
  QVERIFY(!form_->qOper_name->Active());
  QVERIFY(!form_->qType_name->Active());
  // Yes again finds the queries closed and closes nothing.
  Boxes().questionAnswers = {ui::IDYES};
  form_->close();
  CheckQuestions(3);
  QCOMPARE(support::ErrorTexts(), QStringList());
}

void CloseTest::yesWithAuditQueryClosed() {
  dir_->Exec("ALTER TABLE J4Protocol RENAME TO J4Old");
  support::ClickTitle(*form_, "Login");
  QCOMPARE(Boxes().errors.size(), 1);
  QVERIFY(!form_->ADOQuery1->Active());
  Boxes().Reset();
  Boxes().questionAnswers = {ui::IDYES};
  form_->close();
  CheckQuestions(1);
  QCOMPARE(support::ErrorTexts(), QStringList());
  QVERIFY(!form_->qOper_name->Active());
  QVERIFY(!form_->qType_name->Active());
  QVERIFY(form_->ADOConnection1->Connected());
}

// The close button and Alt+F4 reach the window as the platform's close event.
void CloseTest::SecondRequestWhileAsking(ui::TForm& form, std::deque<int> answers) {
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QWindow* window = form.windowHandle();
  QVERIFY(window != nullptr && window->handle() != nullptr);
  const auto request = [window] {
    QCloseEvent close;
    QGuiApplication::sendEvent(window, &close);
  };
  const qsizetype before = Boxes().questions.size();
  Boxes().questionAnswers = std::move(answers);
  bool checked = false;
  Boxes().whileAsking = [&](int number) {
    if (number != before + 1) return;
    request();
    CheckQuestions(static_cast<int>(before) + 2);
    // Refused, the second question leaves the window on the screen, with its native window.
    QVERIFY(form.isVisible());
    QCOMPARE(form.windowHandle(), window);
    QVERIFY(window->handle() != nullptr);
    QVERIFY(window->isVisible());
    checked = true;
  };
  request();
  Boxes().whileAsking = nullptr;
  QVERIFY(checked);
  CheckQuestions(static_cast<int>(before) + 2);
}

void CloseTest::secondRequestAsksAgain() {
  // The second question, asked over the first, is answered No; then the first Yes.
  SecondRequestWhileAsking(*form_, {ui::IDNO, ui::IDYES});
  QVERIFY(!form_->ADOQuery1->Active());
  QVERIFY(!form_->qOper_name->Active());
  QVERIFY(!form_->qType_name->Active());
  QCOMPARE(support::ErrorTexts(), QStringList());
}

void CloseTest::mainWindow() {
  form_.reset();
  mainDir_ = std::make_unique<support::AuditDir>();
  mainDir_->Create(Rows());
  ui::TApplication* app = ui::Application();
  TForm1* main = app->CreateForm<TForm1>(TForm1::Description());
  QCOMPARE(app->MainForm(), main);
  main->Show();
  QVERIFY(QTest::qWaitForWindowExposed(main));

  // The end-session query puts the same question; No: the session may not end.
  Boxes().questionAnswers = {ui::IDNO};
  QVERIFY(!app->QueryEndSession());
  QVERIFY(main->ADOQuery1->Active());
  // Yes: it may end; the window stays open with its queries closed.
  Boxes().questionAnswers = {ui::IDYES};
  QVERIFY(app->QueryEndSession());
  QVERIFY(!main->ADOQuery1->Active());
  QVERIFY(!main->qOper_name->Active());
  QVERIFY(main->isVisible());
  QVERIFY(!app->Terminated());

  // Closing the main window: No keeps the program running, Yes ends it without hiding first.
  Boxes().questionAnswers = {ui::IDNO};
  main->close();
  QVERIFY(!app->Terminated());
  // Two requests, both refused: the program goes on with its window.
  SecondRequestWhileAsking(*main, {ui::IDNO, ui::IDNO});
  QVERIFY(!app->Terminated());
  QVERIFY(main->isVisible());
  QVERIFY(main->windowHandle()->handle() != nullptr);
  Boxes().questionAnswers = {ui::IDYES};
  main->close();
  QVERIFY(app->Terminated());
  QVERIFY(main->isVisible());
  CheckQuestions(6);
  QCOMPARE(support::ErrorTexts(), QStringList());
}

J4_TEST_MAIN(CloseTest)
#include "app_close_qtest.moc"
