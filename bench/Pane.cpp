#include "Pane.h"

#include "Measure.h"
#include "ui/RichEdit.h"

#include <QApplication>
#include <QImage>
#include <QString>

#include <algorithm>

namespace bench {

namespace {

constexpr qsizetype kMegabyte = 1024 * 1024;

enum class Kind { Words, NoBlanks, ShortLines };

// A log text of words, as the audit records hold them, with or without line breaks; or one
// without a blank, as a dump of binary data in hexadecimal would be.
QString LogText(Kind kind, qsizetype size) {
  QString text;
  text.reserve(size + 64);
  if (kind == Kind::NoBlanks) {
    const char digits[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < size; ++i) text += QLatin1Char(digits[(i * 7 + i / 16) % 16]);
    return text;
  }
  const QString words = QStringLiteral("Изменены данные сметы: позиция 12, коэффициент 1.15; ");
  int n = 0;
  while (text.size() < size) {
    text += words;
    if (kind == Kind::ShortLines && ++n % 2 == 0) text += QLatin1Char('\n');
  }
  text.truncate(size);
  return text;
}

double Show(const QString& text) {
  ui::TRichEdit pane;
  pane.SetReadOnly(true);
  pane.SetScrollBars(ui::TScrollStyle::ssVertical);
  pane.resize(853, 63);
  pane.show();
  QApplication::processEvents();
  QImage surface(pane.size(), QImage::Format_ARGB32_Premultiplied);
  const Stopwatch watch;
  pane.SetText(text);
  // What the text brings about before the user sees it (the scroll bar that appears narrows
  // the text), then the painting.
  QApplication::processEvents();
  pane.render(&surface);
  return watch.Ms();
}

double Best(Kind kind, qsizetype size, int repeat) {
  const QString text = LogText(kind, size);
  double best = -1;
  for (int r = 0; r < repeat; ++r) KeepLeast(best, Show(text));
  return best;
}

}  // namespace

PaneTimes TimePane(int repeat) {
  PaneTimes t;
  t.oneLine = Best(Kind::Words, kMegabyte, repeat);
  t.noBlanks = Best(Kind::NoBlanks, kMegabyte, repeat);
  t.shortLines = Best(Kind::ShortLines, kMegabyte, repeat);
  t.oneLine4mb = Best(Kind::Words, 4 * kMegabyte, repeat);
  t.noBlanks4mb = Best(Kind::NoBlanks, 4 * kMegabyte, repeat);
  return t;
}

}  // namespace bench
