// The date-time text writer and reader of the user's locale (set by LC_ALL or LANG; script/fuzz
// runs this target under several): what the writer makes the reader must read back as the same
// value, as far as the text shows it, and writing that again must give the same text.
//
// Input: the first byte chooses what the rest is: eight bytes of a value between the years 1
// and 9999, or a text for the reader, whose value then goes round the same way.

#include "db/DateTime.h"
#include "db/DateTimeText.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

[[noreturn]] void Fail(const char* what, db::DateTime value, const QString& text,
                       std::optional<db::DateTime> back) {
  std::fprintf(stderr, "%s (locale %s)\nvalue: %s\ntext: '%s'\nread back: %s\n", what,
               QLocale::system().name().toUtf8().constData(),
               value.ToIsoText().toUtf8().constData(), text.toUtf8().constData(),
               back ? back->ToIsoText().toUtf8().constData() : "nothing");
  std::abort();
}

// What the locale's formats show: milliseconds only with a 'z', the century only with a
// four-digit year.
struct Shown {
  bool msecs;
  bool century;
};

Shown WhatIsShown() {
  const QLocale locale = QLocale::system();
  const QString date = locale.dateFormat(QLocale::ShortFormat);
  return Shown{locale.timeFormat(QLocale::LongFormat).contains(u'z'),
               date.contains(QLatin1String("yyyy"))};
}

// Two digits stand for a year among the hundred from fifty before the current one.
bool InCenturyWindow(int year) {
  const int now = QDate::currentDate().year();
  return year >= now - 50 && year <= now + 49;
}

void RoundTrip(db::DateTime value) {
  static const Shown shown = WhatIsShown();
  const QString text = db::FormatDateTime(value);
  const std::optional<db::DateTime> back = db::ParseDateTime(text);
  const db::DateTime::Parts a = value.ToParts();
  // A two-digit year comes back in the hundred years around the current one; only the year
  // within the century can come back for one outside them.
  if (!back) Fail("the reader cannot read what the writer wrote", value, text, back);
  const db::DateTime::Parts b = back->ToParts();
  const bool year =
      shown.century || InCenturyWindow(a.year) ? a.year == b.year : a.year % 100 == b.year % 100;
  if (!year || a.month != b.month || a.day != b.day || a.hour != b.hour || a.minute != b.minute ||
      a.second != b.second || (shown.msecs && a.msec != b.msec))
    Fail("the reader gives another value than the writer wrote", value, text, back);
  // Without milliseconds on show, 00:00:00.001 is written with its time but read back as
  // midnight, which is written without one: the text to compare is that of the value as shown.
  const db::DateTime asShown = shown.msecs ? value : value.TruncatedToSecond();
  if (db::FormatDateTime(*back) != db::FormatDateTime(asShown))
    Fail("the value read back is written otherwise", value, text, back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (data[0] & 1) {
    uint64_t bits = 0;
    std::memcpy(&bits, data + 1, std::min<size_t>(size - 1, sizeof bits));
    const int64_t first = db::DateTime::FromParts(1, 1, 1).msecs;
    const int64_t last = db::DateTime::FromParts(9999, 12, 31, 23, 59, 59, 999).msecs;
    RoundTrip(db::DateTime{first + static_cast<int64_t>(bits % uint64_t(last - first + 1))});
    return 0;
  }
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const std::optional<db::DateTime> value = db::ParseDateTime(text);
  if (value && value->ToParts().year >= 1 && value->ToParts().year <= 9999) RoundTrip(*value);
  return 0;
}
