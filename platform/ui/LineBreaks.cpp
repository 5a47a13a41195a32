/*
 * Both functions walk the text once by index and keep no state between calls. SplitLines copies
 * each line out into a list, while BreaksAsBlanks rewrites its own copy of the text in place and
 * then shortens it.
 */
#include "ui/LineBreaks.h"

namespace ui {

QStringList SplitLines(const QString& text) {
  QStringList lines;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    const qsizetype start = i;
    while (i < n && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n')) ++i;
    lines.append(text.mid(start, i - start));
    // After a line, one carriage return is passed over, then one line feed.
    if (i < n && text[i] == QLatin1Char('\r')) ++i;
    if (i < n && text[i] == QLatin1Char('\n')) ++i;
  }
  return lines;
}

QString BreaksAsBlanks(QString text) {
  if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) return text;
  // The write index never overtakes the read index, since a break of one or two characters becomes
  // one blank: "a\r\nb" ends with out at 3 of 4.
  qsizetype out = 0;
  const qsizetype n = text.size();
  QChar* d = text.data();
  for (qsizetype i = 0; i < n; ++i) {
    if (d[i] == QLatin1Char('\r')) {
      d[out++] = QLatin1Char(' ');
      if (i + 1 < n && d[i + 1] == QLatin1Char('\n')) ++i;
    } else if (d[i] == QLatin1Char('\n')) {
      d[out++] = QLatin1Char(' ');
    } else {
      d[out++] = d[i];
    }
  }
  text.truncate(out);
  return text;
}

}  // namespace ui
