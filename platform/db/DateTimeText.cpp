#include "db/DateTimeText.h"

#include <QCalendar>
#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QTime>
#include <algorithm>

namespace db {

namespace {

// Qt's long time formats carry a time-zone token ('t'); stored values have no zone, so the
// token goes, with the blanks that separated it and the brackets that held it alone ("H:mm:ss
// (t)" in Persian). Quoted literal text is kept as it stands.
QString WithoutTimeZone(const QString& format) {
  QString out;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (!quoted && c == QLatin1Char('t')) {
      while (i + 1 < format.size() && format[i + 1] == QLatin1Char('t')) ++i;
      if (out.endsWith(QLatin1Char('(')) && i + 1 < format.size() &&
          format[i + 1] == QLatin1Char(')')) {
        out.chop(1);
        ++i;
      }
      while (!out.isEmpty() && out.back() == QLatin1Char(' ')) out.chop(1);
      continue;
    }
    out += c;
  }
  return out.trimmed();
}

// Whether a date format writes the year with two digits ("yy", not "yyyy").
bool HasTwoDigitYear(const QString& format) {
  bool quoted = false;
  qsizetype run = 0;
  qsizetype longest = 0;
  for (const QChar c : format) {
    if (c == QLatin1Char('\'')) quoted = !quoted;
    run = !quoted && c == QLatin1Char('y') ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest == 2;
}

// The year that two digits stand for: the one among the hundred years from fifty before the
// current year, as the platform's own conversion reads them. A date written with two digits
// and read back is then the same date whenever it lies in those years.
int InCenturyWindow(int twoDigits) {
  const int first = QDate::currentDate().year() - 50;
  int year = first - first % 100 + twoDigits;
  if (year < first) year += 100;
  return year;
}

// The system locale and its formats, read once: the grid formats many cells per repaint.
struct LocaleFormats {
  QLocale locale = QLocale::system();
  QString shortDate = locale.dateFormat(QLocale::ShortFormat);
  QString longTime = WithoutTimeZone(locale.timeFormat(QLocale::LongFormat));
  QString shortTime = WithoutTimeZone(locale.timeFormat(QLocale::ShortFormat));
  bool twoDigitYear = HasTwoDigitYear(shortDate);
};

const LocaleFormats& Formats() {
  static const LocaleFormats formats;
  return formats;
}

}  // namespace

QString FormatDateTime(DateTime value) {
  const DateTime::Parts p = value.ToParts();
  const LocaleFormats& f = Formats();
  QString text = f.locale.toString(QDate(p.year, p.month, p.day), f.shortDate);
  if (p.hour != 0 || p.minute != 0 || p.second != 0 || p.msec != 0) {
    text += QLatin1Char(' ');
    text += f.locale.toString(QTime(p.hour, p.minute, p.second, p.msec), f.longTime);
  }
  return text;
}

std::optional<DateTime> ParseDateTime(const QString& text) {
  const QString t = text.trimmed();
  if (auto iso = DateTime::ParseIso(t)) return iso;
  // Date and time are read apart, so that no time zone (and no daylight-saving gap) enters.
  const LocaleFormats& f = Formats();
  const QStringList words = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const qsizetype dateWords = f.shortDate.count(QLatin1Char(' ')) + 1;
  if (words.size() < dateWords) return std::nullopt;
  const QString dateText = words.mid(0, dateWords).join(QLatin1Char(' '));
  // Qt puts a two-digit year in the 1900s and checks the day there, so 29 February of a year
  // ending in 00 (2/29/00) is no date to it: 1900 was no leap year. The Julian calendar has the
  // same months and a leap day in every fourth year, 1900 among them, so it reads the day and
  // month as written; the century window then gives the year.
  const QCalendar calendar = f.twoDigitYear && !f.locale.toDate(dateText, f.shortDate).isValid()
                                 ? QCalendar(QCalendar::System::Julian)
                                 : QCalendar();
  const QDate d = f.locale.toDate(dateText, f.shortDate, calendar);
  if (!d.isValid()) return std::nullopt;
  const int month = d.month(calendar);
  const int day = d.day(calendar);
  const int year = f.twoDigitYear ? InCenturyWindow(d.year(calendar) % 100) : d.year(calendar);
  if (!QDate(year, month, day).isValid()) return std::nullopt;
  if (words.size() == dateWords) return DateTime::FromParts(year, month, day);
  const QString timeText = words.mid(dateWords).join(QLatin1Char(' '));
  for (const QString& timeFormat : {f.longTime, f.shortTime}) {
    const QTime tm = f.locale.toTime(timeText, timeFormat);
    if (tm.isValid())
      return DateTime::FromParts(year, month, day, tm.hour(), tm.minute(), tm.second(), tm.msec());
  }
  return std::nullopt;
}

}  // namespace db
