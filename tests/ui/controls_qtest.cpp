// The controls of the program's window: keys that press the two buttons, tab order, hints,
// the minimum size and the anchors, the labelled edits, the text pane, the glyphs and what
// accessibility reads.

#include "support/AuditDatabase.h"
#include "support/TestBoxes.h"
#include "support/TestForm.h"

#include "db/Errors.h"
#include "ui/Glyphs.h"
#include "ui/LineBreaks.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QClipboard>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QToolTip>
#include <memory>

using support::Boxes;
using support::TestForm1;

namespace {

// A line of numbered words, so that a character lost, doubled or moved shows.
QString Words(int count) {
  // Twenty thousand items make 268890 UTF-16 units, far above the 50000 beyond which paneLongLines
  // expects cuts. No number repeats, so a piece that holds a few items can be found at only one
  // place in the line, which paneCopiesAcrossCuts relies on.
  QString line;
  for (int i = 0; i < count; ++i) line += QStringLiteral("запись %1; ").arg(i);
  return line;
}

// Where the pane's document breaks a line between blocks: for each line, the offsets of the
// breaks inside it. Fails unless the blocks hold the lines' characters, all and in order.
QList<QList<qsizetype>> BlockBreaks(const QPlainTextEdit& pane, const QStringList& lines) {
  // Walks the blocks once while line and offset say how much of the expected text is used up. The
  // line "abcdef" held in blocks "abcd" and "ef" gives the break list {4}: the first block leaves
  // offset at 4, the second brings it to 6, the line's size, and the walk goes on to the next
  // line.
  QList<QList<qsizetype>> breaks(lines.size());
  qsizetype line = 0;
  qsizetype offset = 0;
  for (QTextBlock b = pane.document()->firstBlock(); b.isValid(); b = b.next()) {
    const QString text = b.text();
    // Even an empty document has one block, so an empty list of lines ends here with a warning.
    // Callers see the failure as a result whose size differs from the number of lines, so they
    // must compare the sizes before they index the result.
    if (line >= lines.size()) {
      qWarning("a block more than the lines hold: %s", qPrintable(text.left(40)));
      return {};
    }
    // An empty block inside a line would be a cut that holds nothing.
    if (QStringView(lines[line]).sliced(offset).left(text.size()) != text ||
        (text.isEmpty() && offset > 0)) {
      qWarning("block %d differs from line %lld at %lld", b.blockNumber(), line, offset);
      return {};
    }
    offset += text.size();
    // An empty line needs an empty block of its own: offset 0 equals size 0 and the line is
    // finished at once. This test also keeps offset below the line's size for the next block, so
    // the slice above stays within the line.
    if (offset == lines[line].size()) {
      ++line;
      offset = 0;
    } else {
      breaks[line].append(offset);
    }
  }
  // Blocks that run out early leave line short of the end, for example when the last line's tail
  // is absent. Without this check the breaks found so far would pass for a full answer.
  if (line != lines.size()) {
    qWarning("the blocks end in line %lld of %lld", line, lines.size());
    return {};
  }
  return breaks;
}

}  // namespace

// Each test drives a loaded, visible form through real key, mouse and help events or through its
// components' setters, then reads back widget state, the form's log of handlers or the clipboard.
// Tests with a _data function run once per row. The pane tests share BlockBreaks, which looks
// beneath the lines the pane reports at the blocks that hold them.
class ControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void enterAndEscape_data();
  void enterAndEscape();
  void escapeOnGridAbandonsEditWhenResetIsDisabled();
  void firstFocusAndTabOrder();
  void hintsAreNeverShown();
  void minimumSize();
  void anchorsFollowTheWindow();
  void labelledEditChanges();
  void labelFollowsEdit();
  void paneLines_data();
  void paneLines();
  void paneReplacesWholeText();
  void paneLongLines_data();
  void paneLongLines();
  void paneCopiesAcrossCuts_data();
  void paneCopiesAcrossCuts();
  void glyphs();
  void accessibleNames();

 private:
  // init() builds both anew before every test function and every data row, so text, focus and
  // button states set in one row do not reach the next.
  std::unique_ptr<support::AuditDatabase> db_;
  std::unique_ptr<TestForm1> form_;
};

void ControlsTest::init() {
  // The boxes are shared by the whole program, so errors left by an earlier test have to go before
  // the form loads. The last check below then speaks only of this form's start.
  Boxes().Reset();
  db_ = std::make_unique<support::AuditDatabase>(5);
  form_ = std::make_unique<TestForm1>();
  form_->Load(support::Form1Description());
  form_->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  // Exposure is not enough for the key tests: QApplication::focusWidget() gives a widget only
  // while one of the program's windows is active.
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  QVERIFY2(Boxes().errors.isEmpty(), qPrintable(Boxes().errors.value(0).text));
}

void ControlsTest::cleanup() {
  form_.reset();
  db_.reset();
}

void ControlsTest::enterAndEscape_data() {
  QTest::addColumn<QString>("focus");
  QTest::addColumn<bool>("editorOpen");
  QTest::addColumn<int>("key");
  // Key and modifiers travel as plain ints and are cast back to Qt's types where the key is sent.
  // Qt's test table needs each value to match its column's type exactly, hence the int(...) around
  // the enumerators below.
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("applyEnabled");
  QTest::addColumn<bool>("resetEnabled");
  QTest::addColumn<QString>("pressed");  // the handler that ran, or "" for none

  const int none = Qt::NoModifier;
  const int enter = Qt::Key_Return, esc = Qt::Key_Escape;
  QTest::newRow("edit, Enter, apply enabled")
      << "leUser" << false << enter << none << true << true << "btnFilterClick";
  // The keypad's Enter is a different key code from Return and arrives with the keypad modifier
  // set. It must still count as an unmodified Enter, unlike the Shift and Ctrl rows below, which
  // press nothing.
  QTest::newRow("edit, keypad Enter")
      << "leText" << false << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << false
      << "btnFilterClick";
  QTest::newRow("edit, Enter, apply disabled")
      << "leUser" << false << enter << none << false << true << "";
  QTest::newRow("edit, Esc, reset enabled")
      << "leText" << false << esc << none << true << true << "btnCancelFilterClick";
  QTest::newRow("edit, Esc, reset disabled")
      << "leUser" << false << esc << none << true << false << "";
  QTest::newRow("edit, Shift+Enter")
      << "leUser" << false << enter << int(Qt::ShiftModifier) << true << true << "";
  QTest::newRow("edit, Ctrl+Enter")
      << "leUser" << false << enter << int(Qt::ControlModifier) << true << true << "";
  QTest::newRow("edit, Alt+Esc") << "leUser" << false << esc << int(Qt::AltModifier) << true << true
                                 << "";
  QTest::newRow("edit, Shift+Esc")
      << "leText" << false << esc << int(Qt::ShiftModifier) << true << true << "";
  QTest::newRow("apply focused, Enter")
      << "btnFilter" << false << enter << none << true << true << "btnFilterClick";
  QTest::newRow("reset focused, Enter")
      << "btnCancelFilter" << false << enter << none << true << true << "btnCancelFilterClick";
  QTest::newRow("apply focused, Esc")
      << "btnFilter" << false << esc << none << true << true << "btnCancelFilterClick";
  QTest::newRow("grid, Enter") << "DBGrid1" << false << enter << none << true << true << "";
  QTest::newRow("grid, Esc, reset enabled")
      << "DBGrid1" << false << esc << none << true << true << "btnCancelFilterClick";
  QTest::newRow("grid, Esc, reset disabled")
      << "DBGrid1" << false << esc << none << true << false << "";
  // With the cell editor open, both keys belong to the editor: neither button's handler runs
  // although both buttons are enabled. Compare the grid rows above, where Esc with no editor open
  // reaches the reset button.
  QTest::newRow("grid editor, Enter") << "DBGrid1" << true << enter << none << true << true << "";
  QTest::newRow("grid editor, Esc") << "DBGrid1" << true << esc << none << true << true << "";
  QTest::newRow("pane, Esc") << "RichEdit1" << false << esc << none << true << true
                             << "btnCancelFilterClick";
  QTest::newRow("pane, Enter") << "RichEdit1" << false << enter << none << true << true << "";
}

void ControlsTest::enterAndEscape() {
  QFETCH(QString, focus);
  QFETCH(bool, editorOpen);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(bool, applyEnabled);
  QFETCH(bool, resetEnabled);
  QFETCH(QString, pressed);
  TestForm1& f = *form_;
  // Button states come before the focus, because a disabled widget cannot take it and the rows
  // that start on a button would wait in vain. They are set on every row rather than left as the
  // form's own start made them.
  f.btnFilter->setEnabled(applyEnabled);
  f.btnCancelFilter->setEnabled(resetEnabled);
  auto* target = qobject_cast<QWidget*>(f.FindComponent(focus));
  QVERIFY(target != nullptr);
  target->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), target);
  if (editorOpen) {
    // F2 opens the editor without typing anything, so the Enter or Esc that follows meets an
    // editor with unchanged text.
    QTest::keyClick(f.DBGrid1, Qt::Key_F2);
    QVERIFY(f.DBGrid1->EditorMode());
  }
  // Kept to show that the key neither types into the edit nor clears it. The log is emptied after
  // this point, so handlers that ran during the set-up do not count.
  const QString userText = f.leUser->Text();
  f.log.clear();
  // The key goes to whatever has the focus now, not to target: an open cell editor is a widget of
  // its own inside the grid, and a key sent to the grid would bypass it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  // The log also holds change handlers such as leUserChange, so only names with "Click" are kept.
  // The comparison is with the whole list, so a handler that ran twice, or the other button's
  // handler, fails the row too.
  const QStringList clicks = f.log.filter(QStringLiteral("Click"));
  QCOMPARE(clicks, pressed.isEmpty() ? QStringList() : QStringList{pressed});
  QCOMPARE(f.leUser->Text(), userText);
  if (focus == QLatin1String("DBGrid1") && key == Qt::Key_Return)
    QCOMPARE(f.DBGrid1->EditorMode(), !editorOpen);  // Enter opens or closes the editor
  if (editorOpen && key == Qt::Key_Escape) QVERIFY(!f.DBGrid1->EditorMode());
  QVERIFY(f.isVisible());  // no button closes the window
}

// The same key has two meanings on the grid, settled by whether the reset button is enabled. The
// test puts an unposted change in the record and presses Esc under both states, so the first press
// has something it must leave alone.
void ControlsTest::escapeOnGridAbandonsEditWhenResetIsDisabled() {
  TestForm1& f = *form_;
  f.DBGrid1->setFocus();
  // The change is made through the data set and not by typing, so no cell editor is open to take
  // the Esc for itself.
  f.ADOQuery1->Edit();
  f.ADOQuery1->FieldByName("Login")->SetText(QStringLiteral("changed"));
  f.btnCancelFilter->setEnabled(true);
  QTest::keyClick(f.DBGrid1, Qt::Key_Escape);  // presses "Сброс"; the edit stays
  QCOMPARE(f.ADOQuery1->State(), db::TDataSetState::dsEdit);
  f.btnCancelFilter->setEnabled(false);
  QTest::keyClick(f.DBGrid1, Qt::Key_Escape);  // the grid's own: the change is abandoned
  QCOMPARE(f.ADOQuery1->State(), db::TDataSetState::dsBrowse);
  QCOMPARE(f.ADOQuery1->FieldByName("Login")->AsString(), QStringLiteral("user0"));
}

void ControlsTest::firstFocusAndTabOrder() {
  TestForm1& f = *form_;
  QCOMPARE(QApplication::focusWidget(), f.DBGrid1);
  // The declared order includes both buttons even while they are disabled. Skipping them is left
  // to the moment Tab is pressed, as the steps further down show.
  const QList<QWidget*> order = f.TabOrderControls();
  QCOMPARE(order, (QList<QWidget*>{f.DBGrid1, f.leUser, f.leText, f.btnFilter, f.btnCancelFilter,
                                   f.RichEdit1}));
  // Tab stays in the grid and moves between its cells.
  const int column = f.DBGrid1->SelectedIndex();
  QTest::keyClick(f.DBGrid1, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), f.DBGrid1);
  QVERIFY(f.DBGrid1->SelectedIndex() != column);
  // Elsewhere Tab follows the order, passing over disabled buttons.
  f.leUser->setFocus();
  QTest::keyClick(f.leUser, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), f.leText);
  // Both buttons are disabled at this point, so Tab goes from the text edit straight to the pane
  // and Backtab returns the same way. Once the apply button is enabled below, the same Tab stops
  // there instead.
  QTest::keyClick(f.leText, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), f.RichEdit1);
  QTest::keyClick(f.RichEdit1, Qt::Key_Backtab);
  QCOMPARE(QApplication::focusWidget(), f.leText);
  f.btnFilter->setEnabled(true);
  QTest::keyClick(f.leText, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), f.btnFilter);
  QTest::keyClick(f.btnFilter, Qt::Key_Backtab);
  QCOMPARE(QApplication::focusWidget(), f.leText);
}

// The hint text exists on the component, but it must not reach Qt's tooltip property or the
// screen. The last check reads that text, since the test would prove little for a button that has
// no hint.
void ControlsTest::hintsAreNeverShown() {
  TestForm1& f = *form_;
  f.btnFilter->setEnabled(true);
  for (QWidget* w :
       {static_cast<QWidget*>(f.btnFilter), static_cast<QWidget*>(f.btnCancelFilter)}) {
    QVERIFY(w->toolTip().isEmpty());
    const QPoint at = w->rect().center();
    // The event is built and sent by hand, which skips the wait of a resting pointer. sendEvent
    // handles it before returning, so the visibility check needs no delay.
    QHelpEvent help(QEvent::ToolTip, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &help);
    QVERIFY(!QToolTip::isVisible());
  }
  QVERIFY(!f.btnCancelFilter->Hint().isEmpty());
}

// The smallest height is the sum of the stacked parts: 89 for the top panel, 500 for the grid, 5
// for the bevel and 65 for the bottom panel make 659. Width and height are limited apart from each
// other: 849 by 2000 becomes 850 by 2000.
void ControlsTest::minimumSize() {
  TestForm1& f = *form_;
  f.resize(500, 300);
  // The window system may deliver a resize later, so sizes are polled until they match or time
  // runs out. Geometry of the children is read only after that.
  QTRY_COMPARE(f.size(), QSize(850, 659));
  QCOMPARE(f.DBGrid1->size(), QSize(850, 500));
  f.resize(849, 2000);
  QTRY_COMPARE(f.size(), QSize(850, 2000));
}

void ControlsTest::anchorsFollowTheWindow() {
  TestForm1& f = *form_;
  // Geometry is noted before the resize so that the checks can speak of differences. The new size
  // is 100 pixels wider than the 855 that the end of the test goes back to.
  const QRect text = f.leText->geometry(), user = f.leUser->geometry();
  const QRect apply = f.btnFilter->geometry(), reset = f.btnCancelFilter->geometry();
  const QRect label = f.leText->EditLabel()->geometry();
  const QPoint count = f.lCntRecord->pos();
  const int widthOfLogText = f.DBGrid1->columnWidth(8);
  f.resize(955, 776);
  QTRY_COMPARE(f.size(), QSize(955, 776));
  QCOMPARE(f.Panel1->geometry(), QRect(0, 0, 955, 89));
  // Only the right edge moves by 100, so the edit stretches. The buttons are shifted whole with
  // their size kept, and the user edit, the label and the record count stay where they were.
  QCOMPARE(f.leText->geometry(), text.adjusted(0, 0, 100, 0));
  QCOMPARE(f.btnFilter->geometry(), apply.translated(100, 0));
  QCOMPARE(f.btnCancelFilter->geometry(), reset.translated(100, 0));
  QCOMPARE(f.leUser->geometry(), user);
  QCOMPARE(f.leText->EditLabel()->geometry(), label);
  QCOMPARE(f.lCntRecord->pos(), count);
  // Every extra pixel of height goes to the grid.
  QCOMPARE(f.DBGrid1->geometry(), QRect(0, 89, 955, 617));
  // The parts stack without gaps: the grid ends at 89 + 617 = 706, the bevel at 706 + 5 = 711 and
  // the panel at 711 + 65 = 776. The pane lies one pixel inside its panel on each side, hence 953
  // by 63.
  QCOMPARE(f.Component<QWidget>("Bevel2")->geometry(), QRect(0, 706, 955, 5));
  QCOMPARE(f.Panel2->geometry(), QRect(0, 711, 955, 65));
  QCOMPARE(f.RichEdit1->geometry(), QRect(1, 1, 953, 63));
  // A wider grid shows more of the log text column and does not stretch it.
  QCOMPARE(f.DBGrid1->columnWidth(8), widthOfLogText);
  // Going back must restore the first positions exactly. Anchors that gathered rounding or drift
  // with each resize would show here.
  f.resize(855, 676);
  QTRY_COMPARE(f.leText->geometry(), text);
  QCOMPARE(f.btnFilter->geometry(), apply);
}

// The log's size counts the change notices: one for the first SetText, none for the repeated text,
// one for each of the two typed characters and one for the Backspace, four in all.
void ControlsTest::labelledEditChanges() {
  TestForm1& f = *form_;
  f.log.clear();
  f.leUser->SetText(QStringLiteral("iv"));
  QCOMPARE(f.log, QStringList{"leUserChange"});
  f.leUser->SetText(QStringLiteral("iv"));  // the same text: no change
  QCOMPARE(f.log.size(), 1);
  f.leUser->setFocus();
  // The caret goes to the end with nothing selected, so typing adds to "iv" and does not replace
  // it. The result "ivan" less one character is the "iva" checked below.
  f.leUser->end(false);
  QTest::keyClicks(f.leUser, QStringLiteral("an"));
  QCOMPARE(f.log.size(), 3);
  QTest::keyClick(f.leUser, Qt::Key_Backspace);
  QCOMPARE(f.log.size(), 4);
  QCOMPARE(f.leUser->Text(), QStringLiteral("iva"));
  f.leText->SetText(QStringLiteral("x"));
  QCOMPARE(f.log.back(), QStringLiteral("leTextChange"));
  // A failing OnChange reaches the code that set the text.
  f.leText->OnChange = [](QObject*) { throw db::EDatabaseError(QStringLiteral("stop")); };
  // The exception has to pass through SetText to its caller. The check after it shows that it was
  // not also turned into an error box on the way.
  QVERIFY_THROWS_EXCEPTION(db::EDatabaseError, f.leText->SetText(QStringLiteral("y")));
  QVERIFY(Boxes().errors.isEmpty());
}

void ControlsTest::labelFollowsEdit() {
  TestForm1& f = *form_;
  f.leUser->SetBounds(200, 30, 150, 31);
  const QRect l = f.leUser->EditLabel()->geometry();
  // QRect::right() is the last pixel inside the rectangle, so one is added to get the edge and
  // three more for the gap: the label's last pixel is at 196 when the edit starts at 200.
  QCOMPARE(l.right() + 1 + 3, 200);
  // The label is centred on the edit's height with whole-number division: a label 16 pixels high
  // would start at 30 + 15 / 2 = 37.
  QCOMPARE(l.top(), 30 + (31 - l.height()) / 2);
  QCOMPARE(l.size(), f.leUser->EditLabel()->sizeHint());
  f.leUser->setEnabled(false);
  QVERIFY(!f.leUser->EditLabel()->isEnabled());
}

// CR LF together, a lone LF and a lone CR each make one break, while LF CR makes two. A break ends
// a line and does not begin one, so "one\r\n" is one line, and "one\n\r" is "one" followed by an
// empty line that the CR ends.
void ControlsTest::paneLines_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("lines");
  QTest::newRow("CR LF") << "one\r\ntwo" << QStringList{"one", "two"};
  QTest::newRow("LF") << "one\ntwo" << QStringList{"one", "two"};
  QTest::newRow("CR") << "one\rtwo" << QStringList{"one", "two"};
  QTest::newRow("LF CR is two breaks") << "one\n\rtwo" << QStringList{"one", "", "two"};
  QTest::newRow("two breaks") << "one\r\n\r\ntwo" << QStringList{"one", "", "two"};
  QTest::newRow("break at the start") << "\ntwo" << QStringList{"", "two"};
  QTest::newRow("break at the end") << "one\r\n" << QStringList{"one"};
  QTest::newRow("LF CR at the end") << "one\n\r" << QStringList{"one", ""};
  QTest::newRow("empty") << "" << QStringList{};
  QTest::newRow("only a break") << "\n" << QStringList{""};
  // The LF CR after the heading gives an empty line and each lone CR a single break. The LF CR at
  // the end closes the last name and then one more empty line.
  QTest::newRow("sort description")
      << QStringLiteral(
             "Установлена сортировка по колонкам:\n\rПользователь,\rТип объекта по "
             "убыванию,\rВремя\n\r")
      << QStringList{"Установлена сортировка по колонкам:",
                     "",
                     "Пользователь,",
                     "Тип объекта по убыванию,",
                     "Время",
                     ""};
  QTest::newRow("other characters unchanged") << "\ta  b\x01" << QStringList{"\ta  b\x01"};
}

void ControlsTest::paneLines() {
  QFETCH(QString, text);
  QFETCH(QStringList, lines);
  // The splitting function is checked by itself before the pane, so a failure tells which of the
  // two is wrong.
  QCOMPARE(ui::SplitLines(text), lines);
  form_->RichEdit1->SetText(text);
  QCOMPARE(form_->RichEdit1->Lines(), lines);
  // An empty text and a lone break both read as "" here, yet Lines() must give no line for one and
  // one empty line for the other. The plain text alone is therefore not enough to rebuild the
  // lines.
  QCOMPARE(form_->RichEdit1->toPlainText(), lines.join(QLatin1Char('\n')));
}

void ControlsTest::paneReplacesWholeText() {
  ui::TRichEdit* pane = form_->RichEdit1;
  pane->SetText(QStringLiteral("old"));
  // The spy starts after "old" is set, so its count of one belongs to the 200-line text alone: the
  // whole text is replaced in one change, not line by line.
  QSignalSpy changes(pane, &QPlainTextEdit::textChanged);
  QString many;
  for (int i = 0; i < 200; ++i) many += QStringLiteral("line %1\r\n").arg(i);
  pane->SetText(many);
  QCOMPARE(changes.count(), 1);
  QCOMPARE(pane->Lines().size(), 200);
  QTRY_VERIFY(pane->verticalScrollBar()->isVisible());  // shown once the text does not fit
  pane->SetText(QStringLiteral("short"));
  QTRY_VERIFY(!pane->verticalScrollBar()->isVisible());
  QCOMPARE(pane->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QVERIFY(pane->isReadOnly());
  // Keys sent to a read-only pane must leave its text alone, which the next line checks.
  QTest::keyClicks(pane, QStringLiteral("typed"));
  QCOMPARE(pane->Lines(), QStringList{"short"});
}

void ControlsTest::paneLongLines_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<bool>("breaksAfterBlanks");  // the text has a blank wherever it is cut
  const QString words = Words(20000);
  QString hex;
  // Seven and sixteen share no factor, so every run of sixteen characters from a multiple of
  // sixteen holds each digit once, and i / 16 shifts the next run: the first starts 0, 7, E, 5 and
  // the second starts with 1. A moved piece would therefore differ, and there is no blank to cut
  // at.
  for (int i = 0; i < 200000; ++i) hex += QLatin1Char("0123456789ABCDEF"[(i * 7 + i / 16) % 16]);
  // After one character, so that a cut at an even offset would fall inside a cluster.
  const QString pairs = QStringLiteral("x") + QStringLiteral("😀").repeated(50000);
  // The leading x puts cluster starts at odd offsets 1, 3, 5 and so on. A cut at any even offset
  // above zero would part an e from its accent. The flags below take four units each, so their
  // starts are 1, 5, 9.
  const QString marks = QStringLiteral("x") + QStringLiteral("e\u0301").repeated(50000);
  const QString flags = QStringLiteral("x") + QStringLiteral("🇷🇺").repeated(25000);
  // Each blank here forms one cluster with the mark after it. Cutting right behind the blank, as
  // suits plain words, would leave the mark at the head of the next block.
  const QString markedBlanks = QStringLiteral("abcdef \u0301").repeated(20000);
  QTest::newRow("words on one line") << words << QStringList{words} << true;
  QTest::newRow("hexadecimal digits") << hex << QStringList{hex} << false;
  QTest::newRow("surrogate pairs") << pairs << QStringList{pairs} << false;
  QTest::newRow("combining marks") << marks << QStringList{marks} << false;
  QTest::newRow("regional indicator pairs") << flags << QStringList{flags} << false;
  QTest::newRow("blanks that carry a mark") << markedBlanks << QStringList{markedBlanks} << false;
  // The flag is false because it holds for the whole row and the hexadecimal line has no blanks.
  // The row also shows that short and empty lines beside the long ones keep their places.
  QTest::newRow("among short lines")
      << QStringLiteral("first\r\n") + words + QStringLiteral("\n\r") + hex +
             QStringLiteral("\rlast\r\n")
      << QStringList{"first", words, "", hex, "last"} << false;
}

void ControlsTest::paneLongLines() {
  QFETCH(QString, text);
  QFETCH(QStringList, lines);
  QFETCH(bool, breaksAfterBlanks);
  ui::TRichEdit* pane = form_->RichEdit1;
  pane->SetText(text);
  QCOMPARE(pane->Lines(), lines);
  QString crlf;
  // Text() ends every line with CR LF, whatever break the source used and even where the last line
  // had none.
  for (const QString& line : lines) crlf += line + QStringLiteral("\r\n");
  QCOMPARE(pane->Text(), crlf);

  const QList<QList<qsizetype>> breaks = BlockBreaks(*pane, lines);
  // BlockBreaks returns an empty list when the blocks do not match the lines, so this check has to
  // come before breaks[i] is read.
  QCOMPARE(breaks.size(), lines.size());
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    // A long line lies in several blocks, so that Qt lays out only the ones in view.
    if (line.size() > 50000) QVERIFY2(breaks[i].size() > 1, qPrintable(QString::number(i)));
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    for (const qsizetype at : breaks[i]) {
      graphemes.setPosition(at);
      QVERIFY2(graphemes.isAtBoundary(),
               qPrintable(QStringLiteral("line %1 at %2").arg(i).arg(at)));
      // The cut comes after a blank and before something else, so the blank stays at the end of
      // its block and the next block begins with a word.
      if (breaksAfterBlanks && line.size() > 50000) {
        QCOMPARE(line[at - 1], QLatin1Char(' '));
        QVERIFY(line[at] != QLatin1Char(' '));
      }
    }
  }

  // Copying the whole text gives the lines and no break that is not in the text.
  QApplication::clipboard()->clear();
  pane->setFocus();
  QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), lines.join(QLatin1Char('\n')));

  // Without wrapping a cut would show as a break: each line is one block again.
  pane->SetWordWrap(false);
  // The same text is now expected with no break list holding an entry. The pane must join its
  // blocks when wrapping goes off, without being given the text again and without losing a
  // character.
  const QList<QList<qsizetype>> unwrapped = BlockBreaks(*pane, lines);
  QCOMPARE(unwrapped.size(), lines.size());
  for (const QList<qsizetype>& cuts : unwrapped) QVERIFY(cuts.isEmpty());
  QCOMPARE(pane->Lines(), lines);
}

void ControlsTest::paneCopiesAcrossCuts_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("keyboard") << "keyboard";
  QTest::newRow("context menu") << "context menu";
  QTest::newRow("mouse") << "mouse";
}

// The long line is the document's second, so positions in the document and offsets in the line
// differ by first.position(). Each way of copying starts from a selection that spans the first
// cut, and the clipboard text must then be one unbroken piece of the line.
void ControlsTest::paneCopiesAcrossCuts() {
  QFETCH(QString, how);
  ui::TRichEdit* pane = form_->RichEdit1;
  const QString line = Words(20000);
  pane->SetText(QStringLiteral("before\r\n") + line);
  const QTextBlock first = pane->document()->findBlockByNumber(1);
  QVERIFY(first.next().isValid());
  // A block's length counts its separator, so one is taken off to get the position after its last
  // character. The next block starts at firstEnd + 1, which is why selections are tested against
  // that number: going beyond it takes in at least one character from the other side.
  const int firstEnd = first.position() + first.length() - 1;  // where the first cut lies
  QApplication::clipboard()->clear();
  pane->setFocus();
  QTextCursor cursor(pane->document());
  if (how == QLatin1String("mouse")) {
    // From a little before the cut to a little after it, both in view.
    cursor.setPosition(firstEnd + 30);
    // Scrolling comes before the points are measured, because cursorRect gives viewport
    // coordinates that change with every scroll.
    pane->setTextCursor(cursor);
    pane->ensureCursorVisible();
    cursor.setPosition(firstEnd - 30);
    const QPoint from = pane->cursorRect(cursor).center();
    cursor.setPosition(firstEnd + 30);
    const QPoint to = pane->cursorRect(cursor).center();
    QVERIFY(pane->viewport()->rect().contains(from));
    QTest::mousePress(pane->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(pane->viewport(), to);
    QTest::mouseRelease(pane->viewport(), Qt::LeftButton, {}, to);
    QVERIFY(pane->textCursor().selectionStart() < firstEnd);
    QVERIFY(pane->textCursor().selectionEnd() > firstEnd + 1);
  } else {
    cursor.setPosition(first.position() + 100);
    pane->setTextCursor(cursor);
    // Each Shift+Down extends the selection by one displayed row. The check that follows makes
    // sure a hundred of them were enough to pass the cut.
    for (int i = 0; i < 100; ++i) QTest::keyClick(pane, Qt::Key_Down, Qt::ShiftModifier);
    QVERIFY(pane->textCursor().selectionEnd() > firstEnd + 1);
  }
  if (how == QLatin1String("context menu")) {
    // createStandardContextMenu hands the menu to its caller, so the pointer deletes it. The
    // action is found by its object name, which does not depend on the language of its text.
    std::unique_ptr<QMenu> menu(pane->createStandardContextMenu());
    QAction* copy = menu->findChild<QAction*>(QStringLiteral("edit-copy"));
    QVERIFY(copy != nullptr);
    QVERIFY(copy->isEnabled());
    copy->trigger();
  } else {
    QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
  }
  const QString copied = QApplication::clipboard()->text();
  QVERIFY2(copied.size() > 50, qPrintable(copied));
  // A break left at the cut would make the copied text differ from the line, and the search would
  // give -1.
  const qsizetype at = line.indexOf(copied);
  QVERIFY2(at >= 0, qPrintable(copied.left(200)));
  // Within the line: the selection began in the line's first block (after "before" and its
  // break) and ended past the cut.
  QVERIFY(at < firstEnd - first.position());
  QVERIFY(at + copied.size() > firstEnd - first.position());
  // Keyboard selection starts at exactly the hundredth character. The mouse points fall near
  // characters, so that way only the range is checked.
  if (how != QLatin1String("mouse")) QCOMPARE(at, 100);
}

void ControlsTest::glyphs() {
  // Looks for one nearly opaque pixel that meets the test. Faint pixels along smoothed edges are
  // passed over, since their colour says little.
  auto colourful = [](const QImage& image, auto test) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.alpha() > 200 && test(c)) return true;
      }
    return false;
  };
  auto green = [](const QColor& c) { return c.green() > 100 && c.red() < 60 && c.blue() < 60; };
  auto red = [](const QColor& c) { return c.red() > 150 && c.green() < 60 && c.blue() < 60; };
  // Grey has a saturation near zero whatever its brightness, so the disabled pictures may be light
  // or dark but must not hold a clearly coloured pixel.
  auto saturated = [](const QColor& c) { return c.hsvSaturation() > 60; };
  const QImage check = ui::GlyphImage(ui::Glyph::CheckMark, true);
  const QImage noEntry = ui::GlyphImage(ui::Glyph::NoEntry, true);
  QCOMPARE(check.size(), QSize(18, 18));
  QVERIFY(colourful(check, green));
  QVERIFY(colourful(noEntry, red));
  QVERIFY(!colourful(ui::GlyphImage(ui::Glyph::CheckMark, false), saturated));
  QVERIFY(!colourful(ui::GlyphImage(ui::Glyph::NoEntry, false), saturated));
  QCOMPARE(form_->btnFilter->iconSize(), QSize(18, 18));
  const QIcon icon = form_->btnFilter->icon();
  // The button's icon must carry a separate picture for the disabled state. Both are asked for at
  // the icon's own size so that scaling plays no part.
  QVERIFY(icon.pixmap(18, 18, QIcon::Normal).toImage() !=
          icon.pixmap(18, 18, QIcon::Disabled).toImage());
}

void ControlsTest::accessibleNames() {
  TestForm1& f = *form_;
  // An object without an accessible interface gives an empty name, so the comparison fails with a
  // message instead of a null pointer being followed.
  auto name = [](QObject* o) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(o);
    return i != nullptr ? i->text(QAccessible::Name) : QString();
  };
  QCOMPARE(name(&f), QStringLiteral("Протокол J4"));
  QCOMPARE(name(f.btnFilter), QStringLiteral("Применить"));
  QCOMPARE(name(f.btnCancelFilter), QStringLiteral("Сброс"));
  // The two edits are read out under the text of their labels, not under their content, which a
  // reader gets separately.
  QCOMPARE(name(f.leUser), QStringLiteral("Пользователь"));
  QCOMPARE(name(f.leText), QStringLiteral("Текст"));
  QCOMPARE(name(f.lCntRecord), QStringLiteral("Записей"));
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(f.DBGrid1);
  QVERIFY(grid != nullptr && grid->tableInterface() != nullptr);
  QAccessibleTableInterface* table = grid->tableInterface();
  QCOMPARE(table->rowCount(), 5);
  QCOMPARE(table->columnDescription(1), QStringLiteral("Пользователь"));
  // Row and column count from zero, so this is the third record's login. The row count above
  // matches the five records that init() asks for.
  QAccessibleInterface* cell = table->cellAt(2, 1);
  QVERIFY(cell != nullptr);
  QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("user2"));
}

J4_TEST_MAIN(ControlsTest)
#include "controls_qtest.moc"
