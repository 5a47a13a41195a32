// The filter: the states of its buttons, edits and condition over the user's actions, and what
// the typed texts match (LIKE's own rules, a quote as a quote, letter case ignored, NULL never).

#include "support/AuditDir.h"
#include "support/TestBoxes.h"
#include "support/Window.h"

#include <QTest>
#include <memory>

using support::AuditRow;
using support::Boxes;

namespace {

// The statement as it stands with no condition and no sort order. states() appends to this text
// and compares the result with the form's sQuery, so spacing and letter case count.
const QString kBase = QStringLiteral("select * from J4Protocol");
// The ids of Rows() in record order. A row added there must be added here, to the "%" cases of
// matches_data() and to the count that ends matches().
const QList<int> kAll = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

QList<AuditRow> Rows() {
  // Login and log text pairs; a record's id is its position here plus one, so the id lists below
  // depend on this order. The near-alike logins "a_b", "axb" and "ab" tell the wildcards apart,
  // and the Latin "ivanov" beside the Cyrillic names shows that letter case is ignored but
  // alphabets are not mixed. std::nullopt stands for NULL, which differs from an empty text.
  const QList<std::pair<std::optional<QString>, std::optional<QString>>> values = {
      {"ivanov", "Изменена смета"},
      {"Иванов", "СМЕТА удалена"},
      {"ИВАНОВА", "it's done"},
      {"o'brien", "100% готово"},
      {"a_b", "1000 строк"},
      {"axb", "a_b in text"},
      {"ab", "plain"},
      {std::nullopt, "no login"},
      {" pad ", "padded login"},
      // Last: the one record without a log text.
      {"petrova", std::nullopt}};
  QList<AuditRow> rows;
  // The seconds are padded to two digits, so i = 0 gives 12:00:00 and i = 9 gives 12:00:09. The
  // fourth value, i + 1, is the id that the tests expect to see.
  for (int i = 0; i < values.size(); ++i)
    rows << AuditRow{QStringLiteral("2024-03-01 12:00:%1").arg(i, 2, 10, QLatin1Char('0')),
                     values[i].first,
                     1,
                     i + 1,
                     0,
                     1,
                     values[i].second};
  return rows;
}

// Flattens parameters to strings in their order, so that one QCOMPARE checks both the values and
// which placeholder each one fills.
QStringList Texts(const db::Params& params) {
  QStringList texts;
  for (const db::Variant& v : params) texts << v.ToString();
  return texts;
}

}  // namespace

// Two data-driven tests share one database and get a fresh window for each data row. states()
// replays a list of named actions through Do() and then compares the buttons, the edits, the
// condition, the statement sent and the records shown; matches() types one or two texts, clicks
// apply and looks mainly at which records remain. Neither test may change the records, since the
// rows that follow read the same table.
class FilterTest : public support::WindowTest {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void states_data();
  void states();
  void matches_data();
  void matches();

 private:
  void Do(const QString& action);
};

// Qt Test runs this once before all the tests, while init() and cleanup() run around each data
// row.
void FilterTest::initTestCase() {
  dir_ = std::make_unique<support::AuditDir>();
  dir_->Create(Rows());
}

void FilterTest::init() {
  SetUpWindow();
}

// Drops just the window: dir_ has to last until the final data row, because nothing creates it
// again.
void FilterTest::cleanup() {
  form_.reset();
}

// One user action: the keys below are this test's own; support::Act does the rest.
void FilterTest::Do(const QString& action) {
  // Enter goes to the login edit and Esc to the log text edit, so the keys are tried from the
  // edits themselves and not from the buttons they stand for.
  if (action == "Enter") {
    support::Press(form_->leUser, Qt::Key_Return);
  } else if (action == "Shift+Enter") {
    support::Press(form_->leUser, Qt::Key_Return, Qt::ShiftModifier);
  } else if (action == "Esc") {
    support::Press(form_->leText, Qt::Key_Escape);
  } else if (action == "Ctrl+Esc") {
    support::Press(form_->leText, Qt::Key_Escape, Qt::ControlModifier);
  } else if (action == "Enter in grid") {
    support::Press(form_->DBGrid1, Qt::Key_Return);
  } else if (action == "Esc in grid") {
    support::Press(form_->DBGrid1, Qt::Key_Escape);
  } else if (action == "Backspace") {
    // Deletes the character before the caret, so it undoes the last typed letter when it follows a
    // "user:" action.
    support::Press(form_->leUser, Qt::Key_Backspace);
  } else if (action == "clear user") {
    // Emptied by a key press, as a user would do it, and not by setting the text from code.
    form_->leUser->selectAll();
    support::Press(form_->leUser, Qt::Key_Delete);
  } else {
    support::Act(*form_, action);
  }
}

// Each row gives the actions, then the state expected after the last of them: both buttons, the
// applied condition with its parameters, the texts left in the edits, and the ids shown.
void FilterTest::states_data() {
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<bool>("applyOn");
  QTest::addColumn<bool>("resetOn");
  QTest::addColumn<QString>("where");
  QTest::addColumn<QStringList>("params");
  QTest::addColumn<QString>("user");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QList<int>>("ids");

  // The condition holds a placeholder and never the typed text; typing "iv" puts "%iv%" in the
  // parameters.
  const QString onLogin = "Login like ?";
  QTest::newRow("opens") << QStringList{} << false << false << "" << QStringList{} << ""
                         << "" << kAll;
  QTest::newRow("typing enables apply")
      << QStringList{"user:iv"} << true << false << "" << QStringList{} << "iv"
      << "" << kAll;
  QTest::newRow("apply by click") << QStringList{"user:iv", "apply"} << false << true << onLogin
                                  << QStringList{"%iv%"} << "iv"
                                  << "" << QList<int>{1};
  QTest::newRow("apply by Enter") << QStringList{"user:iv", "Enter"} << false << true << onLogin
                                  << QStringList{"%iv%"} << "iv"
                                  << "" << QList<int>{1};
  QTest::newRow("log text alone") << QStringList{"text:смет", "apply"} << false << true
                                  << "LogText like ?" << QStringList{"%смет%"} << ""
                                  << "смет" << QList<int>{1, 2};
  // The log text is typed first, yet the login leads the condition, and the parameters must follow
  // the same order. Record 1 has the log text but a Latin login, record 3 has the login but
  // another text, so 2 alone is left.
  QTest::newRow("both, the login first")
      << QStringList{"text:смет", "user:иван", "apply"} << false << true
      << "Login like ? and LogText like ?" << QStringList{"%иван%", "%смет%"} << "иван"
      << "смет" << QList<int>{2};
  // A blank is not trimmed away as empty: "% %" finds " pad ", the one login with a blank in it.
  QTest::newRow("blanks alone are a text")
      << QStringList{"user: ", "apply"} << false << true << onLogin << QStringList{"% %"} << " "
      << "" << QList<int>{9};
  // Applying empty edits yields no condition, yet it still counts as applied: reset becomes
  // enabled although all records are shown.
  QTest::newRow("emptied by hand, then applied")
      << QStringList{"user:x", "Backspace", "apply"} << false << true << "" << QStringList{} << ""
      << "" << kAll;
  QTest::newRow("reset after applying nothing")
      << QStringList{"user:x", "Backspace", "apply", "reset"} << false << false << ""
      << QStringList{} << ""
      << "" << kAll;
  QTest::newRow("reset by click") << QStringList{"user:iv", "text:o", "apply", "reset"} << false
                                  << false << "" << QStringList{} << ""
                                  << "" << kAll;
  QTest::newRow("reset by Esc") << QStringList{"user:iv", "text:o", "apply", "Esc"} << false
                                << false << "" << QStringList{} << ""
                                << "" << kAll;
  // Esc works from the grid as well, unlike Enter, which a later row shows does not apply the
  // filter from there.
  QTest::newRow("reset by Esc in the grid") << QStringList{"user:iv", "apply", "Esc in grid"}
                                            << false << false << "" << QStringList{} << ""
                                            << "" << kAll;
  // Reset empties both edits, including "zz", which had not reached the condition.
  QTest::newRow("reset drops text never applied")
      << QStringList{"user:iv", "apply", "text:zz", "reset"} << false << false << ""
      << QStringList{} << ""
      << "" << kAll;
  QTest::newRow("Enter while apply is disabled")
      << QStringList{"Enter"} << false << false << "" << QStringList{} << ""
      << "" << kAll;
  QTest::newRow("Enter in the grid is the grid's")
      << QStringList{"user:iv", "Enter in grid"} << true << false << "" << QStringList{} << "iv"
      << "" << kAll;
  // With nothing applied, Esc must not wipe what the user has typed so far.
  QTest::newRow("Esc while reset is disabled")
      << QStringList{"user:iv", "Esc"} << true << false << "" << QStringList{} << "iv"
      << "" << kAll;
  QTest::newRow("Shift+Enter presses nothing")
      << QStringList{"user:iv", "Shift+Enter"} << true << false << "" << QStringList{} << "iv"
      << "" << kAll;
  QTest::newRow("Ctrl+Esc presses nothing") << QStringList{"user:iv", "apply", "Ctrl+Esc"} << false
                                            << true << onLogin << QStringList{"%iv%"} << "iv"
                                            << "" << QList<int>{1};
  // Apply is enabled by the act of editing, not by a difference from the applied text: the edit
  // reads "iv" again, the same as the condition, and the button stays on.
  QTest::newRow("typing and deleting enables apply")
      << QStringList{"user:iv", "apply", "user:x", "Backspace"} << true << true << onLogin
      << QStringList{"%iv%"} << "iv"
      << "" << QList<int>{1};
  // The login condition is not kept beside the new one; the second apply builds the condition
  // afresh from what the edits hold.
  QTest::newRow("a new apply replaces the condition")
      << QStringList{"user:iv", "apply", "clear user", "text:смет", "apply"} << false << true
      << "LogText like ?" << QStringList{"%смет%"} << ""
      << "смет" << QList<int>{1, 2};
  // The edit reads "iva" while the query still uses "%iv%". Record 1 would match either text, so
  // it is the parameters column, not the ids, that proves the unapplied letter was left out.
  QTest::newRow("a title click filters by the applied text")
      << QStringList{"user:iv", "apply", "user:a", "title:Login"} << true << true << onLogin
      << QStringList{"%iv%"} << "iva"
      << "" << QList<int>{1};
}

void FilterTest::states() {
  QFETCH(QStringList, actions);
  QFETCH(bool, applyOn);
  QFETCH(bool, resetOn);
  QFETCH(QString, where);
  QFETCH(QStringList, params);
  QFETCH(QString, user);
  QFETCH(QString, text);
  QFETCH(QList<int>, ids);
  for (const QString& action : actions) {
    Do(action);
    // A failed check inside a helper returns from that helper alone, so the loop has to stop here
    // itself or later actions would run on a wrong state.
    if (QTest::currentTestFailed()) return;
  }
  QCOMPARE(form_->btnFilter->isEnabled(), applyOn);
  QCOMPARE(form_->btnCancelFilter->isEnabled(), resetOn);
  QCOMPARE(form_->sWhere, where);
  QCOMPARE(Texts(form_->sWhereParams), params);
  QCOMPARE(form_->leUser->Text(), user);
  QCOMPARE(form_->leText->Text(), text);
  // What the grid shows comes from the statement and the parameters last sent.
  QString statement = kBase;
  // Rebuilds the statement from its parts. After the title click it reads "select * from
  // J4Protocol Where Login like ? Order By Login"; the sort part is taken from the form, since the
  // data has no column for it.
  if (!where.isEmpty()) statement += " Where " + where;
  if (!form_->sOrderBy.isEmpty()) statement += " Order By " + form_->sOrderBy;
  QCOMPARE(form_->sQuery, statement);
  // sWhereParams above is what the form keeps; these are the parameters the query itself holds,
  // and the two must agree.
  QCOMPARE(Texts(form_->ADOQuery1->Parameters()), params);
  QCOMPARE(support::ShownIds(*form_), ids);
  QCOMPARE(form_->lCntRecord->Caption(), QStringLiteral("Записей - %1").arg(ids.size()));
  QCOMPARE(support::ErrorTexts(), QStringList());
}

// The texts are given as typed; the form puts "%" around them, so each one matches anywhere in the
// value.
void FilterTest::matches_data() {
  QTest::addColumn<QString>("user");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QList<int>>("ids");

  QTest::newRow("part of a login") << "van"
                                   << "" << QList<int>{1};
  QTest::newRow("Latin letter case ignored") << "IVAN"
                                             << "" << QList<int>{1};
  QTest::newRow("Cyrillic letter case ignored") << "иван"
                                                << "" << QList<int>{2, 3};
  QTest::newRow("Cyrillic capitals") << "ВАНОВ"
                                     << "" << QList<int>{2, 3};
  QTest::newRow("a quote is a quote") << "o'b"
                                      << "" << QList<int>{4};
  QTest::newRow("SQL in the text is text") << "x'; drop table J4Protocol; --"
                                           << "" << QList<int>{};
  // "%" also matches an empty run, which brings in "ab"; "_" in the next row needs exactly one
  // character and leaves it out.
  QTest::newRow("% any run of characters") << "a%b"
                                           << "" << QList<int>{5, 6, 7};
  QTest::newRow("_ any one character") << "a_b"
                                       << "" << QList<int>{5, 6};
  QTest::newRow("[x] a set") << "a[x]b"
                             << "" << QList<int>{6};
  // The set still takes up one character, so "ab" fails here too, and "axb" fails on its x.
  QTest::newRow("[^x] not in the set") << "a[^x]b"
                                       << "" << QList<int>{5};
  QTest::newRow("% alone: every login but NULL") << "%"
                                                 << "" << QList<int>{1, 2, 3, 4, 5, 6, 7, 9, 10};
  // The blank after "pad" is part of the pattern and " pad " has one there. The next row asks for
  // two and finds nothing.
  QTest::newRow("blanks kept") << "pad "
                               << "" << QList<int>{9};
  QTest::newRow("blanks kept, too many") << " pad  "
                                         << "" << QList<int>{};
  QTest::newRow("log text") << ""
                            << "смет" << QList<int>{1, 2};
  QTest::newRow("log text, quote") << ""
                                   << "it's" << QList<int>{3};
  // The typed "%" acts as a wildcard, so "1000 строк" matches along with "100% готово".
  QTest::newRow("log text, % is no percent sign") << ""
                                                  << "100%" << QList<int>{4, 5};
  QTest::newRow("log text % alone: every text but NULL")
      << ""
      << "%" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
  QTest::newRow("both must match") << "иван"
                                   << "смет" << QList<int>{2};
  QTest::newRow("nothing matches") << "zzz"
                                   << "" << QList<int>{};
}

void FilterTest::matches() {
  QFETCH(QString, user);
  QFETCH(QString, text);
  QFETCH(QList<int>, ids);
  // An empty column means that edit is not touched. At least one must be filled, because apply
  // starts disabled and the click below would do nothing.
  if (!user.isEmpty()) support::Type(form_->leUser, user);
  if (!text.isEmpty()) support::Type(form_->leText, text);
  QCOMPARE(form_->leUser->Text(), user);
  QCOMPARE(form_->leText->Text(), text);
  QTest::mouseClick(form_->btnFilter, Qt::LeftButton);

  QCOMPARE(support::ErrorTexts(), QStringList());
  QCOMPARE(support::ShownIds(*form_), ids);
  QCOMPARE(form_->DBGrid1->model()->rowCount(), ids.size());
  QCOMPARE(form_->lCntRecord->Caption(), QStringLiteral("Записей - %1").arg(ids.size()));
  QCOMPARE(support::PaneLines(*form_), QStringList());
  // The typed texts travel as parameters only; the table is untouched.
  QVERIFY(!form_->sQuery.contains(user.isEmpty() ? text : user));
  // The row with "drop table" in its text relies on this count, and so do the rows after it, which
  // use the same table.
  QCOMPARE(dir_->Value("SELECT COUNT(*) FROM J4Protocol"), QStringLiteral("10"));
}

J4_TEST_MAIN(FilterTest)
#include "app_filter_qtest.moc"
