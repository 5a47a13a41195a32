// A date-time edited in the grid and read back in the user's locale: a date shown with a
// two-digit year and read back unchanged is the same date, whatever the century.

#include "support/AuditDir.h"
#include "support/TestBoxes.h"
#include "support/Window.h"

#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QTest>
#include <memory>

using support::Boxes;

namespace {

// The locale is read once per process, so each locale runs in a child of this program; the
// child finds the locale, the date and what the locale's short date writes of the year in these
// variables.
const char* const kLocaleVariable = "J4_DATES_LOCALE";
const char* const kYearVariable = "J4_DATES_YEAR";
const char* const kDayVariable = "J4_DATES_DAY";               // month and day, "MM-DD"
const char* const kTwoDigitsVariable = "J4_DATES_TWO_DIGITS";  // 1: a two-digit year, 0: four

}  // namespace

// Runs in the child: changes only the seconds of a date-time cell and moves off the row.
class InLocaleTest : public QObject {
  Q_OBJECT

 private slots:
  void secondsChangedOnly();
};

void InLocaleTest::secondsChangedOnly() {
  const QString locale = qEnvironmentVariable(kLocaleVariable);
  const int year = qEnvironmentVariableIntValue(kYearVariable);
  bool known = false;
  const bool twoDigits = qEnvironmentVariableIntValue(kTwoDigitsVariable, &known) != 0;
  QVERIFY(known);
  QCOMPARE(QLocale::system().name(), locale);
  Boxes().Reset();
  support::AuditDir dir;
  const QString stored = QStringLiteral("%1-%2 10:00:00")
                             .arg(year, 4, 10, QLatin1Char('0'))
                             .arg(qEnvironmentVariable(kDayVariable));
  dir.Create({{stored, "u1", 1, 1, 0, 1, "one"}, {"2024-05-01 08:00:00", "u2", 1, 2, 0, 1, "two"}});
  std::unique_ptr<TForm1> form = support::OpenWindow();
  QVERIFY(form);

  ui::TDBGrid* grid = form->DBGrid1;
  const QModelIndex cell = grid->model()->index(0, support::ColumnIndex(*form, "EvDate"));
  const QString shown = cell.data().toString();
  QLineEdit* editor = support::EditCell(*form, cell);
  QCOMPARE(grid->currentIndex(), cell);
  QVERIFY(editor != nullptr);
  const QString text = editor->text();
  QCOMPARE(text, shown);
  // The seconds are the last "00" of the text: the time follows the date, and every locale's
  // long time ends with them ("10:00:00", "10:00:00 AM", "10時00分00秒"). Only they are typed
  // over.
  const qsizetype seconds = text.lastIndexOf(QStringLiteral("00"));
  QVERIFY2(seconds > 0, qPrintable(text));
  editor->setSelection(static_cast<int>(seconds), 2);
  QTest::keyClicks(editor, "07");
  QCOMPARE(editor->text(), QString(text).replace(seconds, 2, QStringLiteral("07")));
  QTest::keyClick(editor, Qt::Key_Return);
  support::Press(grid, Qt::Key_Down);

  QCOMPARE(support::ErrorTexts(), QStringList());
  QCOMPARE(form->ADOQuery1->State(), db::TDataSetState::dsBrowse);
  QCOMPARE(dir.Value("SELECT EvDate FROM J4Protocol WHERE ProjID = 1"),
           QString(stored).replace(QStringLiteral(":00:00"), QStringLiteral(":00:07")));
  // What the cell shows is printed for the parent's log.
  qInfo("%s: shown \"%s\"", qPrintable(locale), qPrintable(shown));
  // The cell showed the year as the locale writes it.
  const QString yearText = QString::number(year);
  QCOMPARE(shown.contains(yearText), !twoDigits);
  if (twoDigits) QVERIFY2(shown.contains(yearText.right(2)), qPrintable(shown));
}

class DatesTest : public QObject {
  Q_OBJECT

 private slots:
  void roundTrip_data();
  void roundTrip();
};

void DatesTest::roundTrip_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<int>("year");
  QTest::addColumn<QString>("day");
  QTest::addColumn<bool>("twoDigits");  // whether the locale's short date has a two-digit year

  const int now = QDate::currentDate().year();
  // Years that two digits write alike in different centuries: this one and the first and the
  // last of the hundred years that two digits stand for, from fifty before this one.
  const QList<std::pair<const char*, int>> years = {
      {"this year", now}, {"50 years ago", now - 50}, {"49 years ahead", now + 49}};
  const QList<std::pair<const char*, bool>> locales = {
      {"en_US", true}, {"de_DE", true}, {"ru_RU", false}, {"en_GB", false}, {"ja_JP", false}};
  for (const auto& [locale, twoDigits] : locales) {
    for (const auto& [name, year] : years)
      QTest::addRow("%s, %s", locale, name)
          << QString::fromLatin1(locale) << year << QStringLiteral("03-01") << twoDigits;
    // A leap day of a year ending in 00, which two digits also write for 1900, no leap year.
    QTest::addRow("%s, 29 February 2000", locale)
        << QString::fromLatin1(locale) << 2000 << QStringLiteral("02-29") << twoDigits;
  }
}

void DatesTest::roundTrip() {
  QFETCH(QString, locale);
  QFETCH(int, year);
  QFETCH(QString, day);
  QFETCH(bool, twoDigits);

  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), locale + QStringLiteral(".UTF-8"));
  env.insert(QStringLiteral("LANG"), locale + QStringLiteral(".UTF-8"));
  env.insert(QString::fromLatin1(kLocaleVariable), locale);
  env.insert(QString::fromLatin1(kYearVariable), QString::number(year));
  env.insert(QString::fromLatin1(kDayVariable), day);
  env.insert(QString::fromLatin1(kTwoDigitsVariable),
             twoDigits ? QStringLiteral("1") : QStringLiteral("0"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {});
  QVERIFY(child.waitForFinished(120000));
  const QString output = QString::fromLocal8Bit(child.readAll());
  QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
}

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsSet(kLocaleVariable)) {
    InLocaleTest test;
    return support::RunTests(argc, argv, test);
  }
  DatesTest test;
  return support::RunTests(argc, argv, test);
}

#include "app_dates_qtest.moc"
