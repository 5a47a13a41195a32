// What the grid of the program's window shows: the date column wide enough for every
// date-time of the locale, line breaks inside a cell, numbers against the right edge.
// CTest runs this program under several locales (tests/CMakeLists.txt).

#include "support/AuditDir.h"
#include "support/TestBoxes.h"
#include "support/Window.h"

#include "db/DateTime.h"
#include "db/DateTimeText.h"

#include "ProgramIcon.h"
#include "ui/GridModel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLocale>
#include <QStyle>
#include <QTest>
#include <memory>

using support::AuditRow;
using support::Boxes;

namespace {

constexpr qsizetype kCell = ui::GridModel::kCellChars;

// A text of `n` characters: words, and at the cell's limit a character of two UTF-16 units.
QString LongText(qsizetype n, bool pairAtTheCut) {
  QString text;
  while (text.size() < n) text += QStringLiteral("слово ");
  text.truncate(n);
  if (pairAtTheCut) text.replace(kCell - 1, 2, QString::fromUcs4(U"\U0001F600"));
  return text;
}

const QList<std::optional<QString>> kTexts = {"a\rb",
                                              "a\nb",
                                              "a\r\nb",
                                              "a\n\rb",
                                              "one line",
                                              LongText(kCell, false),
                                              LongText(1 << 20, false),
                                              LongText(kCell + 10, true)};

// The text's room in a cell: the text and the margins the style keeps on either side of it.
int RoomFor(const QWidget* grid, const QString& text) {
  const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
  return QFontMetrics(grid->font()).horizontalAdvance(text) + 2 * margin;
}

// The widest two-digit number below `limit` in the font, and the widest year of two centuries.
int WidestBelow(const QFontMetrics& fm, int limit) {
  int best = 0;
  for (int v = 0; v < limit; ++v)
    if (fm.horizontalAdvance(QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'))) >
        fm.horizontalAdvance(QStringLiteral("%1").arg(best, 2, 10, QLatin1Char('0'))))
      best = v;
  return best;
}

// The date-time the locale writes widest in the grid's font: every day of a leap year at
// every hour, with the widest minute, second and year.
QString WidestDateTime(const QWidget* grid) {
  const QFontMetrics fm(grid->font());
  const int ms = WidestBelow(fm, 60);
  auto text = [&](QDate d, int h) {
    return db::FormatDateTime(db::DateTime::FromParts(d.year(), d.month(), d.day(), h, ms, ms));
  };
  int year = 1900;
  for (int y = 1900; y < 2100; ++y)
    if (fm.horizontalAdvance(text(QDate(y, 12, 28), 23)) >
        fm.horizontalAdvance(text(QDate(year, 12, 28), 23)))
      year = y;
  QString widest;
  for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1))
    for (int h = 0; h < 24; ++h) {
      const QString t = text(d, h);
      if (fm.horizontalAdvance(t) > fm.horizontalAdvance(widest)) widest = t;
    }
  return widest;
}

// The columns of the pixels that differ from the cell's background, within the cell.
std::pair<int, int> InkSpan(const QImage& cell) {
  const QRgb background = cell.pixel(cell.width() / 2, 1);
  int first = -1, last = -1;
  for (int x = 0; x < cell.width(); ++x)
    for (int y = 2; y < cell.height() - 2; ++y)
      if (qGray(cell.pixel(x, y)) + 60 < qGray(background)) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

}  // namespace

class LookTest : public support::WindowTest {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void dateColumnHoldsTheWidestDateTime();
  void lineBreaksInCells_data();
  void lineBreaksInCells();
  void longTextsShowTheirStart_data();
  void longTextsShowTheirStart();
  void numbersStandRight_data();
  void numbersStandRight();
  void lookupListShowsWholeNames_data();
  void lookupListShowsWholeNames();
  void altArrowAcceptsTheHighlightedEntry_data();
  void altArrowAcceptsTheHighlightedEntry();
  void programIcon();

 private:
  QImage CellImage(int row, const QString& fieldName);
  /// Opens the list of the first record's `fieldName` cell with Alt+Down; `combo` is then the
  /// cell's editor, or nullptr when the list did not show.
  void OpenList(const QString& fieldName, QComboBox*& combo);
};

void LookTest::init() {
  SetUpDir();
  QList<AuditRow> rows;
  for (int i = 0; i < kTexts.size(); ++i)
    rows << AuditRow{QStringLiteral("2026-03-01 10:00:%1").arg(i, 2, 10, QLatin1Char('0')),
                     QStringLiteral("u%1").arg(i + 1),
                     1,
                     i + 1,
                     7,
                     1,
                     kTexts[i]};
  dir_->Create(rows);
  SetUpWindow();
}

void LookTest::cleanup() {
  TearDown();
}

QImage LookTest::CellImage(int row, const QString& fieldName) {
  ui::TDBGrid* grid = form_->DBGrid1;
  const QModelIndex cell = grid->model()->index(row, support::ColumnIndex(*form_, fieldName));
  grid->scrollTo(cell);
  // Not the current cell, whose selection colour would stand behind the text.
  return grid->viewport()->grab(grid->visualRect(cell)).toImage();
}

void LookTest::dateColumnHoldsTheWidestDateTime() {
  ui::TDBGrid* grid = form_->DBGrid1;
  const int column = support::ColumnIndex(*form_, "EvDate");
  QVERIFY(!support::ColumnOf(*form_, "EvDate")->HasStoredWidth());
  const QString widest = WidestDateTime(grid);
  QVERIFY2(widest.size() >= 17, qPrintable(widest));  // a date and a time with seconds
  const int width = grid->horizontalHeader()->sectionSize(column);
  QVERIFY2(width >= RoomFor(grid, widest),
           qPrintable(QStringLiteral("%1 px for \"%2\", which needs %3 px")
                          .arg(width)
                          .arg(widest)
                          .arg(RoomFor(grid, widest))));
  // The records' own date-times show whole.
  const QString shown = grid->model()->index(1, column).data().toString();
  QVERIFY2(shown.contains(QStringLiteral("01")) && width >= RoomFor(grid, shown),
           qPrintable(shown));
}

void LookTest::lineBreaksInCells_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("shown");
  QTest::newRow("CR") << 0 << "a b";
  QTest::newRow("LF") << 1 << "a b";
  QTest::newRow("CR LF is one break") << 2 << "a b";
  QTest::newRow("LF CR is two breaks") << 3 << "a  b";
  QTest::newRow("no break") << 4 << "one line";
}

void LookTest::lineBreaksInCells() {
  QFETCH(int, row);
  QFETCH(QString, shown);
  const QModelIndex cell =
      form_->DBGrid1->model()->index(row, support::ColumnIndex(*form_, "LogText"));
  QCOMPARE(cell.data(Qt::DisplayRole).toString(), shown);
  // The record keeps its text as it is.
  QCOMPARE(form_->ADOQuery1->FieldByName("LogText")->ValueAt(row + 1).ToString(), *kTexts[row]);
}

void LookTest::longTextsShowTheirStart_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<qsizetype>("shownChars");
  QTest::newRow("at the limit: whole") << 5 << kCell;
  QTest::newRow("a megabyte: its start and an ellipsis") << 6 << kCell + 1;
  QTest::newRow("a pair at the cut stays whole") << 7 << kCell;
}

void LookTest::longTextsShowTheirStart() {
  QFETCH(int, row);
  QFETCH(qsizetype, shownChars);
  const QString text = *kTexts[row];
  const QModelIndex cell =
      form_->DBGrid1->model()->index(row, support::ColumnIndex(*form_, "LogText"));
  const QString shown = cell.data(Qt::DisplayRole).toString();
  QCOMPARE(shown.size(), shownChars);
  if (shown.size() == text.size()) {
    QCOMPARE(shown, text);
  } else {
    QCOMPARE(shown.back(), QChar(0x2026));
    QVERIFY(text.startsWith(shown.chopped(1)));
    QVERIFY(!shown.at(shown.size() - 2).isHighSurrogate());
  }
  // The record keeps its whole text.
  QCOMPARE(form_->ADOQuery1->FieldByName("LogText")->ValueAt(row + 1).ToString(), text);
}

void LookTest::numbersStandRight_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<bool>("right");
  QTest::newRow("Проект") << "ProjID" << true;
  QTest::newRow("ИД объекта") << "SmObjID" << true;
  QTest::newRow("Пользователь") << "Login" << false;
}

void LookTest::numbersStandRight() {
  QFETCH(QString, field);
  QFETCH(bool, right);
  const QModelIndex cell = form_->DBGrid1->model()->index(2, support::ColumnIndex(*form_, field));
  const auto alignment = cell.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
  QCOMPARE(bool(alignment & Qt::AlignRight), right);
  QCOMPARE(bool(alignment & Qt::AlignLeft), !right);
  // What is drawn: the ink sits against the one edge, far from the other.
  const QImage image = CellImage(2, field);
  const auto [first, last] = InkSpan(image);
  QVERIFY2(first >= 0, "nothing drawn in the cell");
  const int toLeft = first, toRight = image.width() - 1 - last;
  QVERIFY2(
      right ? toRight < toLeft : toLeft < toRight,
      qPrintable(
          QStringLiteral("ink from %1 to %2 in %3 px").arg(first).arg(last).arg(image.width())));
}

void LookTest::OpenList(const QString& fieldName, QComboBox*& combo) {
  combo = nullptr;
  ui::TDBGrid* grid = form_->DBGrid1;
  const QModelIndex cell = grid->model()->index(0, support::ColumnIndex(*form_, fieldName));
  support::SelectCell(*form_, cell);
  QCOMPARE(grid->SelectedIndex(), cell.column());
  support::Press(grid, Qt::Key_Down, Qt::AltModifier);
  auto* editor = qobject_cast<QComboBox*>(grid->CellEditor());
  QVERIFY(editor != nullptr);
  QTRY_VERIFY(editor->view()->isVisible());
  combo = editor;
}

void LookTest::lookupListShowsWholeNames_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<int>("names");
  QTest::newRow("Операция") << "luOper" << 23;
  QTest::newRow("Тип Объекта") << "luSmType" << 13;
}

void LookTest::lookupListShowsWholeNames() {
  QFETCH(QString, field);
  QFETCH(int, names);
  QComboBox* combo = nullptr;
  OpenList(field, combo);
  if (QTest::currentTestFailed()) return;
  QAbstractItemView* list = combo->view();
  QCOMPARE(combo->count(), names);
  const int column = form_->DBGrid1->columnWidth(support::ColumnIndex(*form_, field));
  QVERIFY2(
      list->window()->width() >= column,
      qPrintable(
          QStringLiteral("%1 px for a column of %2").arg(list->window()->width()).arg(column)));
  QCOMPARE(list->textElideMode(), Qt::ElideNone);
  int widest = 0;
  for (int row = 0; row < names; ++row) {
    const QModelIndex entry = list->model()->index(row, 0);
    const int needs = list->sizeHintForIndex(entry).width();
    widest = std::max(widest, needs);
    QVERIFY2(list->visualRect(entry).width() >= needs,
             qPrintable(QStringLiteral("\"%1\" needs %2 px, has %3")
                            .arg(entry.data().toString())
                            .arg(needs)
                            .arg(list->visualRect(entry).width())));
  }
  // The names are the lookup's own, leading blank included.
  QCOMPARE(list->model()->index(1, 0).data().toString().left(3), QStringLiteral(" 2 "));
  QVERIFY(widest > column);  // the widest name would not fit the column
  combo->hidePopup();
  QTRY_VERIFY(!list->isVisible());
}

void LookTest::altArrowAcceptsTheHighlightedEntry_data() {
  QTest::addColumn<int>("key");
  QTest::newRow("Alt+Down") << int(Qt::Key_Down);
  QTest::newRow("Alt+Up") << int(Qt::Key_Up);
}

void LookTest::altArrowAcceptsTheHighlightedEntry() {
  QFETCH(int, key);
  QComboBox* combo = nullptr;
  OpenList("luOper", combo);
  if (QTest::currentTestFailed()) return;
  QAbstractItemView* list = combo->view();
  QCOMPARE(list->currentIndex().row(), 0);  // the record's own operation, 1
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Down);
  QCOMPARE(list->currentIndex().row(), 2);
  QTest::keyClick(list, static_cast<Qt::Key>(key), Qt::AltModifier);
  QTRY_VERIFY(!list->isVisible());
  QCOMPARE(form_->ADOQuery1->State(), db::TDataSetState::dsEdit);
  QCOMPARE(form_->ADOQuery1->FieldByName("Oper")->AsInteger(), 3);
  const QModelIndex cell =
      form_->DBGrid1->model()->index(0, support::ColumnIndex(*form_, "luOper"));
  QCOMPARE(cell.data().toString(), QStringLiteral(" 3 Экспорт (выгрузка) сметных данных"));
  QCOMPARE(support::ErrorTexts(), QStringList());
}

void LookTest::programIcon() {
  // As the program block sets it: the window shows the program's own icon.
  const QIcon icon = ProgramIcon();
  QCOMPARE(icon.availableSizes().size(), 7);
  QApplication::setWindowIcon(icon);
  const QImage shown = form_->windowIcon().pixmap(32, 32).toImage();
  QCOMPARE(shown.size(), QSize(32, 32));
  QCOMPARE(
      shown.convertToFormat(QImage::Format_ARGB32),
      QImage(QStringLiteral(":/program/J4Prot-32.png")).convertToFormat(QImage::Format_ARGB32));
  // Drawn, not blank: opaque pixels of more than one colour.
  QSet<QRgb> colours;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if (qAlpha(shown.pixel(x, y)) == 255) colours.insert(shown.pixel(x, y));
  QVERIFY(colours.size() > 3);
  QApplication::setWindowIcon(QIcon());
}

J4_TEST_MAIN(LookTest)
#include "app_look_qtest.moc"
