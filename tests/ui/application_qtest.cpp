// The application object: its title, the error box, the report of a failed start-up, the
// event loop, the end of the session; and the real message boxes.

#include "support/AuditDatabase.h"
#include "support/TestBoxes.h"
#include "support/TestForm.h"
#include "support/WithBox.h"

#include "core/Exception.h"
#include "db/Errors.h"
#include "ui/Application.h"
#include "ui/Guard.h"
#include "ui/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <stdexcept>

using support::Boxes;
using support::TestForm1;
using support::WithBox;

// The tests share one application object, so what one leaves in it is there for the next. The
// `real...` tests make a ui::QtMessageBoxes of their own and operate it through WithBox; the tests
// before them that look at boxes read the recorder.
class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function and again before each data row, so the box counts
  // start from 0 every time.
  void init() { Boxes().Reset(); }

  void title_data();
  void title();
  void ownTitle();
  void fullStop_data();
  void fullStop();
  void errorBox_data();
  void errorBox();
  void guardStopsTheFailure();
  void failureWhilePaintingIsShownAfterwards();
  void failingHandlerGivesOneBoxEachTime();
  void failedStartUpReportsApplicationError();
  void closeAnsweredNoThenYes();
  void failingCloseQueryKeepsWindow();
  void endSessionQuery_data();
  void endSessionQuery();
  void quitEventEndsLoop();

  void realErrorBoxIsApplicationModal();
  void realDeleteConfirmation();
  void realQuestionLeavesWindowsUsable();
  void realQuestionIgnoresEscape();
};

// The expected titles drop the directory and everything from the first full stop on, and put the
// letters after the first in lower case. "/opt/MY.TOOL.EXE" becomes "MY" and then "My". The first
// letter is kept as it is, not raised: "viewer" stays "viewer".
void ApplicationTest::title_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");
  QTest::newRow("plain") << "/usr/bin/J4Prot"
                         << "J4prot";
  QTest::newRow("extension") << "/opt/app/J4Prot.exe"
                             << "J4prot";
  QTest::newRow("capitals") << "/opt/J4PROT.EXE"
                            << "J4prot";
  QTest::newRow("two full stops") << "/opt/MY.TOOL.EXE"
                                  << "My";
  QTest::newRow("first stays lower") << "/opt/viewer.bin"
                                     << "viewer";
  // Lowering must work beyond ASCII too.
  QTest::newRow("cyrillic") << "/opt/ПРОТОКОЛ.exe"
                            << "Протокол";
  QTest::newRow("one letter") << "/opt/X.exe"
                              << "X";
  // The first full stop is the first character here, so nothing is left for the title.
  QTest::newRow("starts with a full stop") << "/opt/.hidden"
                                           << "";
  QTest::newRow("no directory") << "J4Prot"
                                << "J4prot";
}

void ApplicationTest::title() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(ui::TApplication::TitleFromFileName(path), title);
}

// Renaming the test program breaks this comparison, and also the search for its name in
// failedStartUpReportsApplicationError.
void ApplicationTest::ownTitle() {
  // This program is application_qtest: no full stop, so the whole name.
  QCOMPARE(ui::Application()->Title(), QStringLiteral("application_qtest"));
}

// The rows agree with a comparison of the last character's code with that of the full stop, 0x2E.
// An exclamation mark, quote, parenthesis or hyphen lies below it and the full stop equals it:
// nothing is added. A slash (0x2F), digit, question mark or letter lies above it and gets one. A
// change to a list of punctuation marks would fail on "a/" and "Why?".
void ApplicationTest::fullStop_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("shown");
  QTest::newRow("letter") << "Connection failed"
                          << "Connection failed.";
  QTest::newRow("full stop already") << "Connection failed."
                                     << "Connection failed.";
  QTest::newRow("closing parenthesis")
      << "Could not convert variant of type (Null) into type (String)"
      << "Could not convert variant of type (Null) into type (String)";
  QTest::newRow("quote") << "Field 'x' not found '"
                         << "Field 'x' not found '";
  QTest::newRow("exclamation mark") << "Stop!"
                                    << "Stop!";
  QTest::newRow("hyphen") << "a-"
                          << "a-";
  QTest::newRow("slash, just after the full stop") << "a/"
                                                   << "a/.";
  QTest::newRow("digit") << "Error 42"
                         << "Error 42.";
  QTest::newRow("question mark") << "Why?"
                                 << "Why?.";
  QTest::newRow("cyrillic") << "Нет связи"
                            << "Нет связи.";
  // With no last character to compare, the text must stay empty rather than become a lone full
  // stop.
  QTest::newRow("empty") << ""
                         << "";
}

void ApplicationTest::fullStop() {
  QFETCH(QString, message);
  QFETCH(QString, shown);
  QCOMPARE(ui::TApplication::WithFullStop(message), shown);
}

// `kind` selects the exception that errorBox builds, and `boxes` is how many error boxes it must
// give. The conversion error ends in a parenthesis, so its text is expected without a full stop,
// unlike the database error's.
void ApplicationTest::errorBox_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("boxes");
  QTest::addColumn<QString>("text");
  QTest::newRow("database error") << 0 << 1 << "Table J4Protocol not found.";
  QTest::newRow("conversion error")
      << 1 << 1 << "Could not convert variant of type (Null) into type (String)";
  QTest::newRow("silent abort") << 2 << 0 << "";
  QTest::newRow("standard exception") << 3 << 1 << "out of range.";
}

// The exceptions are handed to HandleException directly, without being thrown, which tests the
// report apart from Guard.
void ApplicationTest::errorBox() {
  QFETCH(int, kind);
  QFETCH(int, boxes);
  QFETCH(QString, text);
  switch (kind) {
    case 0:
      ui::HandleException(db::EDatabaseError(QStringLiteral("Table J4Protocol not found")));
      break;
    case 1:
      ui::HandleException(db::EVariantTypeCastError(
          QStringLiteral("Could not convert variant of type (Null) into type (String)")));
      break;
    case 2:
      ui::HandleException(core::EAbort());
      break;
    default:
      ui::HandleException(std::out_of_range("out of range"));
      break;
  }
  QCOMPARE(Boxes().errors.size(), boxes);
  // For the silent abort the list is empty and has no element 0 to look at.
  if (boxes > 0) {
    QCOMPARE(Boxes().errors[0].caption, ui::Application()->Title());
    QCOMPARE(Boxes().errors[0].text, text);
  }
}

void ApplicationTest::guardStopsTheFailure() {
  QStringList steps;
  // Guard catches what the function throws, reports it and returns false, so a caller can tell an
  // unfinished run from a complete one.
  const bool ran = ui::Guard([&] {
    steps << "before";
    throw db::EConvertError(QStringLiteral("'abc' is not a valid integer value"));
    steps << "after";  // never reached
  });
  QVERIFY(!ran);
  QCOMPARE(steps, QStringList{"before"});
  QCOMPARE(Boxes().errors.size(), 1);
  QCOMPARE(Boxes().errors[0].text, QStringLiteral("'abc' is not a valid integer value."));
  // A function that doesn't throw gives true, and the count of boxes stays at 1.
  QVERIFY(ui::Guard([] {}));
  QCOMPARE(Boxes().errors.size(), 1);
}

// GuardPainting reports later than Guard: right after the three calls no box has been recorded.
// The report comes once events are processed, which QTRY_COMPARE does while it waits, and the
// three failures share a single box.
void ApplicationTest::failureWhilePaintingIsShownAfterwards() {
  for (int i = 0; i < 3; ++i)
    QVERIFY(!ui::GuardPainting([] { throw db::EDatabaseError(QStringLiteral("cell")); }));
  QVERIFY(Boxes().errors.isEmpty());
  QTRY_COMPARE(Boxes().errors.size(), 1);
  QCOMPARE(Boxes().errors[0].text, QStringLiteral("cell."));
  // Gives a second or third box time to arrive; without the wait the last comparison could pass
  // too early.
  QTest::qWait(20);
  QCOMPARE(Boxes().errors.size(), 1);
}

void ApplicationTest::failingHandlerGivesOneBoxEachTime() {
  // A failure in a button's handler: one box, and the event loop goes on.
  support::AuditDatabase db;
  TestForm1 form;
  form.onCreate = [] {};
  form.Load(support::Form1Description());
  // A disabled widget ignores mouse clicks, so the handler would not run.
  form.btnFilter->setEnabled(true);
  form.btnFilter->OnClick = [](QObject*) { throw db::EDatabaseError(QStringLiteral("refused")); };
  form.Show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QTest::mouseClick(form.btnFilter, Qt::LeftButton);
  QCOMPARE(Boxes().errors.size(), 1);
  QCOMPARE(Boxes().errors[0].text, QStringLiteral("refused."));
  // The second click shows that the first failure neither removed the handler nor silenced later
  // reports: each click adds a box of its own.
  QTest::mouseClick(form.btnFilter, Qt::LeftButton);
  QCOMPARE(Boxes().errors.size(), 2);
}

// The description's second component has an unknown class, so CreateForm fails inside the function
// given to Start. Start must turn that into exit code 1 and one box with the caption "Application
// Error", and leave no main form behind.
void ApplicationTest::failedStartUpReportsApplicationError() {
  // Puts j4ptest.udl into the current directory, where the connection string below names it
  // without a path.
  support::AuditDatabase db;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("bad.json"));
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(R"({"name":"Form1","class":"TForm1","events":{"OnCreate":"FormCreate"},
             "components":[{"name":"C1","class":"TADOConnection",
                            "properties":{"Connected":true,"ConnectionString":"FILE NAME=j4ptest.udl"}},
                           {"name":"X1","class":"TNoSuchControl"}]})");
  // Closing writes out what QFile still holds in its buffer, before the path goes to CreateForm.
  f.close();
  ui::TApplication* app = ui::Application();
  const int code = app->Start([&] { app->CreateForm<TestForm1>(path); });
  QCOMPARE(code, 1);
  QCOMPARE(Boxes().errors.size(), 1);
  QCOMPARE(Boxes().errors[0].caption, QStringLiteral("Application Error"));
  const QString text = Boxes().errors[0].text;
  QVERIFY2(text.contains(QStringLiteral("EClassNotFound")), qPrintable(text));
  QVERIFY2(text.contains(QStringLiteral("application_qtest")), qPrintable(text));
  QVERIFY2(text.contains(QStringLiteral("Class TNoSuchControl not found.")), qPrintable(text));
  QVERIFY(app->MainForm() == nullptr);
}

void ApplicationTest::closeAnsweredNoThenYes() {
  support::AuditDatabase db(2);
  ui::TApplication* app = ui::Application();
  // Taken from the front: No for the first close, Yes for the second.
  Boxes().questionAnswers = {ui::IDNO, ui::IDYES};
  TestForm1* form = nullptr;
  // Noted while the form exists; it is already destroyed when Start returns, so the checks below
  // can't ask it.
  bool visibleAfterNo = false, visibleAfterYes = false, openAfterNo = false;
  const int code = app->Start([&] {
    form = app->CreateForm<TestForm1>(support::Form1Description());
    // A timer of 0 ms fires only when the event loop runs, so the window is closed from inside the
    // loop and not during start-up. The captured locals outlive it, as Start returns after the
    // loop.
    QTimer::singleShot(0, form, [&] {
      form->close();  // answered No
      visibleAfterNo = form->isVisible();
      openAfterNo = form->ADOQuery1->Active();
      // From here on the test's own handler asks the question, and on Yes it also closes the
      // query. The first close was still answered through the handler the form came with.
      form->onCloseQuery = [&](bool& canClose) {
        canClose = app->Boxes().Question("Запрос", "Вы хотите выйти из программы?") == ui::IDYES;
        if (canClose) form->ADOQuery1->Close();
      };
      form->close();  // answered Yes: the loop ends, the window stays until then
      visibleAfterYes = form->isVisible();
    });
  });
  QCOMPARE(code, 0);
  QCOMPARE(Boxes().questions.size(), 2);
  // Element 0 is the question from the first close, so its wording comes from the form and not
  // from the handler set above.
  QCOMPARE(Boxes().questions[0].caption, QStringLiteral("Запрос"));
  QCOMPARE(Boxes().questions[0].text, QStringLiteral("Вы хотите выйти из программы?"));
  QVERIFY(visibleAfterNo);
  QVERIFY(openAfterNo);
  QVERIFY(visibleAfterYes);
  QVERIFY(app->MainForm() == nullptr);  // destroyed after the loop
}

// The handler throws before it decides anything. That must count as a refusal: the failure is
// reported in one box and the window stays open.
void ApplicationTest::failingCloseQueryKeepsWindow() {
  support::AuditDatabase db;
  TestForm1 form;
  form.onCreate = [] {};
  form.Load(support::Form1Description());
  form.onCloseQuery = [](bool&) { throw db::EDatabaseError(QStringLiteral("cannot close")); };
  form.Show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.close();
  QVERIFY(form.isVisible());
  QCOMPARE(Boxes().errors.size(), 1);
  QCOMPARE(Boxes().errors[0].text, QStringLiteral("cannot close."));
}

void ApplicationTest::endSessionQuery_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("mayEnd");
  QTest::newRow("yes") << ui::IDYES << true;
  QTest::newRow("no") << ui::IDNO << false;
  // 0 is neither Yes nor No. Only IDYES may let the session end, so a question that could not be
  // shown keeps it going.
  QTest::newRow("box failed") << 0 << false;
}

void ApplicationTest::endSessionQuery() {
  QFETCH(int, answer);
  QFETCH(bool, mayEnd);
  support::AuditDatabase db;
  ui::TApplication* app = ui::Application();
  Boxes().questionAnswers = {answer};
  // Becomes true only after QueryEndSession has given the expected result, because a failed
  // QCOMPARE returns from the lambda before that line.
  bool asked = false;
  const int code = app->Start([&] {
    TestForm1* form = app->CreateForm<TestForm1>(support::Form1Description());
    QTimer::singleShot(0, app, [&, form] {
      QCOMPARE(app->QueryEndSession(), mayEnd);
      asked = true;
      // One question, and the window neither closed nor hidden whatever the answer.
      QVERIFY(form->isVisible());
      // The form's log must hold a single close query, so asking about the session's end doesn't
      // run the handler twice.
      QCOMPARE(form->log.count(QStringLiteral("FormCloseQuery")), 1);
      // The session's end: the platform's quit ends the loop.
      QCoreApplication::postEvent(app, new QEvent(QEvent::Quit));
    });
  });
  QVERIFY(asked);
  QCOMPARE(code, 0);
  QCOMPARE(Boxes().questions.size(), 1);
}

// No form is made here. The timer is set before Start but fires only in its loop, where the posted
// Quit event must end it with code 0.
void ApplicationTest::quitEventEndsLoop() {
  ui::TApplication* app = ui::Application();
  QTimer::singleShot(0, app, [app] { QCoreApplication::postEvent(app, new QEvent(QEvent::Quit)); });
  QCOMPARE(app->Start([] {}), 0);
}

void ApplicationTest::realErrorBoxIsApplicationModal() {
  support::AuditDatabase db;
  TestForm1 form;
  form.onCreate = [] {};
  form.Load(support::Form1Description());
  form.Show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // A failed check returns from the lambda alone, not from the test. The flag is set after the
  // last check, so it tells that the box appeared and passed them all.
  bool checked = false;
  // Must come before the call to Error, which doesn't return while the box is open; the polling
  // timer then fires in the box's own event loop.
  WithBox([&](QMessageBox* box) {
    QCOMPARE(box->windowTitle(), QStringLiteral("Caption"));
    QCOMPARE(box->text(), QStringLiteral("Text."));
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(box->buttons().size(), 1);
    QVERIFY(box->button(QMessageBox::Ok) != nullptr);
    QCOMPARE(box->windowModality(), Qt::ApplicationModal);
    QCOMPARE(QApplication::activeModalWidget(), box);
    // The box has no parent even with a window on screen, so its blocking of that window rests on
    // the application-wide modality checked above.
    QVERIFY(box->parentWidget() == nullptr);
    checked = true;
    // Closes the box and so lets the call to Error below return.
    box->button(QMessageBox::Ok)->click();
  });
  ui::QtMessageBoxes().Error(QStringLiteral("Caption"), QStringLiteral("Text."));
  QVERIFY(checked);
}

void ApplicationTest::realDeleteConfirmation() {
  // The first pass presses Return, which takes the default button OK and gives true; the second
  // presses Escape, which cancels and gives false. Each pass needs its own WithBox, as one serves
  // a single box.
  for (bool ok : {true, false}) {
    bool checked = false;
    WithBox([&](QMessageBox* box) {
      QCOMPARE(box->windowTitle(), QStringLiteral("Confirm"));
      QCOMPARE(box->text(), QStringLiteral("Delete record?"));
      QCOMPARE(box->icon(), QMessageBox::Question);
      QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
      QVERIFY(box->button(QMessageBox::Cancel) != nullptr);
      checked = true;
      if (ok)
        QTest::keyClick(box, Qt::Key_Return);  // the default
      else
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QCOMPARE(ui::QtMessageBoxes().ConfirmDelete(), ok);
    QVERIFY(checked);
  }
}

void ApplicationTest::realQuestionLeavesWindowsUsable() {
  support::AuditDatabase db;
  TestForm1 form;
  form.onCreate = [] {};
  form.Load(support::Form1Description());
  form.Show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // Needed for the click made while the question is open: a disabled button would ignore it and
  // the log would stay empty.
  form.btnFilter->setEnabled(true);
  bool checked = false;
  WithBox([&](QMessageBox* box) {
    QCOMPARE(box->icon(), QMessageBox::Question);
    QCOMPARE(box->windowTitle(), QStringLiteral("Запрос"));
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
    QVERIFY(box->parentWidget() == nullptr);
    // Nothing is blocked: the window's handlers run while the question is open.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // The handler runs inside mouseClick, while Question is still waiting, so the log can be
    // checked right after it.
    QTest::mouseClick(form.btnFilter, Qt::LeftButton);
    QCOMPARE(form.log.count(QStringLiteral("btnFilterClick")), 1);
    checked = true;
    QTest::keyClick(box, Qt::Key_Return);  // Yes, the default
  });
  QCOMPARE(ui::QtMessageBoxes().Question(QStringLiteral("Запрос"),
                                         QStringLiteral("Вы хотите выйти из программы?")),
           ui::IDYES);
  QVERIFY(checked);
}

// Tries Escape and then close() on the open question, and presses No only when the box is still
// visible after both. IDNO therefore comes from the button and not from a dismissed box.
void ApplicationTest::realQuestionIgnoresEscape() {
  bool checked = false;
  WithBox([&](QMessageBox* box) {
    QTest::keyClick(box, Qt::Key_Escape);
    box->close();
    QVERIFY(box->isVisible());  // neither Esc nor closing answers
    checked = true;
    box->button(QMessageBox::No)->click();
  });
  QCOMPARE(ui::QtMessageBoxes().Question(QStringLiteral("Q"), QStringLiteral("T")), ui::IDNO);
  QVERIFY(checked);
}

// Expands to main(), which makes the test object before the application object exists:
// ApplicationTest must not hold widgets or anything else that needs the application when it is
// constructed.
J4_TEST_MAIN(ApplicationTest)
#include "application_qtest.moc"
