#include "Pane.h"

#include "Measure.h"
#include "ui/RichEdit.h"

#include <QImage>
#include <QString>

namespace bench {

namespace {

constexpr qsizetype kBytes = 1024 * 1024;

// A log text of words, as the audit records hold them, with or without line breaks.
QString LogText(bool lines) {
  const QString words = QStringLiteral("Изменены данные сметы: позиция 12, коэффициент 1.15; ");
  QString text;
  text.reserve(kBytes + words.size() + 1);
  int n = 0;
  while (text.size() < kBytes) {
    text += words;
    if (lines && ++n % 2 == 0) text += QLatin1Char('\n');
  }
  text.truncate(kBytes);
  return text;
}

double Show(const QString& text) {
  ui::TRichEdit pane;
  pane.SetReadOnly(true);
  pane.SetScrollBars(ui::TScrollStyle::ssVertical);
  pane.resize(853, 63);
  pane.show();
  QImage surface(pane.size(), QImage::Format_ARGB32_Premultiplied);
  const Stopwatch watch;
  pane.SetText(text);
  pane.render(&surface);
  return watch.Ms();
}

}  // namespace

PaneTimes TimePane() {
  PaneTimes t;
  t.oneLine = Show(LogText(false));
  t.shortLines = Show(LogText(true));
  return t;
}

}  // namespace bench
