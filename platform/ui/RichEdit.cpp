#include "ui/RichEdit.h"

#include "ui/LineBreaks.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocumentFragment>

#include <algorithm>
#include <limits>

namespace ui {

namespace {

// Qt lays out a block of the document whole, however little of it is visible, and breaking a
// block into wrapped lines costs more than linear time in its length when the text offers few
// break opportunities: a megabyte of hexadecimal digits on one line took over a minute. So a
// longer logical line goes into the document as several blocks, and only the visible ones are
// laid out. The limit keeps every ordinary log text in one block.
constexpr qsizetype kPieceLength = 4096;
// How far back from the limit a cut looks for a blank, so that it falls between words.
constexpr qsizetype kBlankReach = 512;
// The user state of a block that continues the logical line of the block before it.
constexpr int kContinuation = 1;

bool IsBlank(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Where the piece of `line` that begins at `start` (a grapheme boundary) ends: after a run of
// blanks within reach of the limit, else at the limit, and never inside a grapheme (so never
// inside a surrogate pair); a grapheme that reaches over the limit ends the piece.
qsizetype PieceEnd(QStringView line, qsizetype start) {
  const qsizetype rest = line.size() - start;
  if (rest <= kPieceLength) return line.size();
  // Graphemes are found in a window from the piece's start; it grows only for a grapheme
  // longer than the window itself, so that the whole line is never analysed once per piece.
  for (qsizetype reach = kPieceLength + 64;; reach *= 2) {
    const QStringView window = line.sliced(start, std::min(rest, reach));
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, window);
    for (qsizetype i = kPieceLength; i > kPieceLength - kBlankReach; --i) {
      if (!IsBlank(window[i - 1]) || IsBlank(window[i])) continue;
      graphemes.setPosition(i);
      if (graphemes.isAtBoundary()) return start + i;
    }
    graphemes.setPosition(kPieceLength);
    if (graphemes.isAtBoundary()) return start + kPieceLength;
    const qsizetype before = graphemes.toPreviousBoundary();
    if (before > 0) return start + before;
    graphemes.setPosition(kPieceLength);
    const qsizetype after = graphemes.toNextBoundary();
    // The window's own end counts as a boundary only where it is the line's end.
    if (after < window.size() || window.size() == rest) return start + after;
  }
}

}  // namespace

TRichEdit::TRichEdit(QWidget* parent) : QPlainTextEdit(parent), TControl(this) {
  setFocusPolicy(Qt::StrongFocus);
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  SetScrollBars(TScrollStyle::ssNone);
}

void TRichEdit::SetLines(const QStringList& lines) {
  lines_ = lines;
  // A cut shows as a wrap a little before the edge; without wrapping it would show as a break.
  const qsizetype pieceLength = WordWrap() ? kPieceLength : std::numeric_limits<qsizetype>::max();
  QString shown;
  qsizetype size = 0;
  for (const QString& line : lines_) size += line.size() + 1;
  shown.reserve(size + size / kPieceLength);
  // Where the blocks that continue a line begin; the document's positions are the text's.
  QList<qsizetype> continuations;
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    if (i > 0) shown += QLatin1Char('\n');
    const QStringView line = lines_[i];
    qsizetype start = 0;
    while (line.size() - start > pieceLength) {
      const qsizetype end = PieceEnd(line, start);
      shown += line.sliced(start, end - start);
      shown += QLatin1Char('\n');
      continuations.append(shown.size());
      start = end;
    }
    shown += line.sliced(start);
  }
  // One replacement of the whole document: one repaint, however many lines.
  setPlainText(shown);
  QTextDocument* doc = document();
  for (const qsizetype position : continuations)
    doc->findBlock(static_cast<int>(position)).setUserState(kContinuation);
}

void TRichEdit::SetText(const QString& text) {
  SetLines(SplitLines(text));
}

QString TRichEdit::Text() const {
  QString out;
  for (const QString& line : lines_) out += line + QStringLiteral("\r\n");
  return out;
}

void TRichEdit::SetReadOnly(bool value) {
  setReadOnly(value);
  // Read-only text can still be selected and copied from the keyboard.
  if (value) setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFocusPolicy(Qt::StrongFocus);
}

void TRichEdit::SetScrollBars(TScrollStyle style) {
  scrollBars_ = style;
  const bool v = style == TScrollStyle::ssVertical || style == TScrollStyle::ssBoth;
  const bool h = style == TScrollStyle::ssHorizontal || style == TScrollStyle::ssBoth;
  setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TRichEdit::SetWordWrap(bool value) {
  if (value == WordWrap()) return;
  setLineWrapMode(value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  // Long lines are cut into blocks only while lines wrap.
  if (!lines_.isEmpty()) SetLines(lines_);
}

void TRichEdit::SetColor(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::Base, color);
  setPalette(p);
}

void TRichEdit::keyPressEvent(QKeyEvent* event) {
  QPlainTextEdit::keyPressEvent(event);
  // Enter belongs to the box even while it is read-only; it never reaches the window.
  if (WantsKey(*event)) event->accept();
}

QMimeData* TRichEdit::createMimeDataFromSelection() const {
  const QTextCursor selection = textCursor();
  const int from = selection.selectionStart();
  const int to = selection.selectionEnd();
  // The block breaks inside the selection that cut a line, as offsets into the selected text.
  QList<int> cuts;
  for (QTextBlock b = document()->findBlock(from).next(); b.isValid() && b.position() <= to;
       b = b.next())
    if (b.userState() == kContinuation) cuts.append(b.position() - 1 - from);
  if (cuts.isEmpty()) return QPlainTextEdit::createMimeDataFromSelection();
  // The text as a copy without a cut gives it, less the breaks that are none of the line's.
  const QString selected = selection.selection().toPlainText();
  QString text;
  text.reserve(selected.size());
  qsizetype begin = 0;
  for (const int cut : cuts) {
    text += QStringView(selected).sliced(begin, cut - begin);
    begin = cut + 1;
  }
  text += QStringView(selected).sliced(begin);
  auto* data = new QMimeData;
  data->setText(text);
  return data;
}

bool TRichEdit::WantsKey(const QKeyEvent& key) const {
  return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

}  // namespace ui
