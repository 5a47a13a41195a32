#include "db/DateTime.h"

#include <cmath>
#include <cstdio>

namespace db {

namespace {

constexpr int64_t kMsPerDay = 86'400'000;
// Days from 1970-01-01 back to the zero date 1899-12-30.
constexpr int64_t kZeroDateFromUnixDays = -25'569;

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool IsLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                             int msec) {
  const int64_t days = DaysFromCivil(year, month, day) - kZeroDateFromUnixDays;
  return DateTime{days * kMsPerDay + ((hour * 60LL + minute) * 60 + second) * 1000 + msec};
}

DateTime DateTime::FromDays(double days) {
  // The classic encoding: the whole part counts days (negative before the zero date), the
  // fraction is always the time of day forward from that day's midnight.
  if (!std::isfinite(days)) return DateTime{};
  const double whole = std::trunc(days);
  const double fraction = std::fabs(days - whole);
  return DateTime{static_cast<int64_t>(whole) * kMsPerDay +
                  static_cast<int64_t>(std::llround(fraction * kMsPerDay))};
}

double DateTime::ToDays() const {
  const int64_t day = FloorDiv(msecs, kMsPerDay);
  const double time = static_cast<double>(msecs - day * kMsPerDay) / kMsPerDay;
  return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

DateTime DateTime::TruncatedToSecond() const {
  return DateTime{FloorDiv(msecs, 1000) * 1000};
}

DateTime::Parts DateTime::ToParts() const {
  const int64_t day = FloorDiv(msecs, kMsPerDay);
  int64_t rest = msecs - day * kMsPerDay;
  Parts p{};
  CivilFromDays(day + kZeroDateFromUnixDays, p.year, p.month, p.day);
  p.msec = static_cast<int>(rest % 1000);
  rest /= 1000;
  p.second = static_cast<int>(rest % 60);
  rest /= 60;
  p.minute = static_cast<int>(rest % 60);
  p.hour = static_cast<int>(rest / 60);
  return p;
}

QString DateTime::ToIsoText() const {
  const Parts p = ToParts();
  char buf[40];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day,
                        p.hour, p.minute, p.second);
  if (p.msec != 0) n += std::snprintf(buf + n, sizeof buf - n, ".%03d", p.msec);
  return QString::fromLatin1(buf, n);
}

namespace {

// Milliseconds since the zero date of "YYYY-MM-DD[( |T)HH:MM[:SS[.fff...]]]"; false for any
// other text. Hand-written and branch-light: this runs once per cell when a million rows are
// read.
bool ParseIsoMs(const unsigned char* t, size_t length, int64_t& ms) {
  const auto digit = [t](size_t i) { return static_cast<unsigned>(t[i]) - '0'; };
  // Each "d > 9" on its own: or-ing the digits first would make 2 | 9 = 11 look like no digit.
  const auto bad = [](auto... d) { return ((d > 9) | ...); };
  if (length < 10) return false;
  const unsigned y0 = digit(0), y1 = digit(1), y2 = digit(2), y3 = digit(3);
  const unsigned m0 = digit(5), m1 = digit(6), d0 = digit(8), d1 = digit(9);
  if (bad(y0, y1, y2, y3, m0, m1, d0, d1) || t[4] != '-' || t[7] != '-') return false;
  const int year = static_cast<int>(y0 * 1000 + y1 * 100 + y2 * 10 + y3);
  const int month = static_cast<int>(m0 * 10 + m1);
  const int day = static_cast<int>(d0 * 10 + d1);
  // Rows of one day come together in an audit log: the last valid day's number is kept at
  // hand, and a day equal to it needs no second check.
  thread_local int lastYmd = -1;
  thread_local int64_t lastDays = 0;
  const int ymd = (year * 100 + month) * 100 + day;
  if (ymd != lastYmd) {
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
    lastDays = DaysFromCivil(year, month, day) - kZeroDateFromUnixDays;
    lastYmd = ymd;
  }

  int64_t timeMs = 0;
  if (length > 10) {
    if ((t[10] != ' ' && t[10] != 'T') || length < 16 || t[13] != ':') return false;
    const unsigned h0 = digit(11), h1 = digit(12), n0 = digit(14), n1 = digit(15);
    unsigned s0 = 0, s1 = 0;
    if (bad(h0, h1, n0, n1)) return false;
    if (length > 16) {
      if (t[16] != ':' || length < 19) return false;
      s0 = digit(17);
      s1 = digit(18);
      if (bad(s0, s1)) return false;
    }
    const unsigned hour = h0 * 10 + h1, minute = n0 * 10 + n1, second = s0 * 10 + s1;
    if (hour > 23 || minute > 59 || second > 59) return false;
    unsigned msec = 0;
    if (length > 19) {
      if (t[19] != '.' || length == 20) return false;
      // Milliseconds from the first three digits; further digits are cut off, not rounded.
      static constexpr unsigned kScale[] = {100, 10, 1};
      for (size_t i = 20; i < length; ++i) {
        const unsigned d = digit(i);
        if (d > 9) return false;
        if (i < 23) msec += d * kScale[i - 20];
      }
    }
    timeMs = ((hour * 60 + minute) * 60 + second) * 1000LL + msec;
  }
  ms = lastDays * kMsPerDay + timeMs;
  return true;
}

}  // namespace

std::optional<DateTime> DateTime::ParseIso(const char* text, size_t length) {
  int64_t ms = 0;
  if (!ParseIsoMs(reinterpret_cast<const unsigned char*>(text), length, ms)) return std::nullopt;
  return DateTime{ms};
}

std::optional<DateTime> DateTime::ParseIso(const QString& text) {
  // Without a QByteArray for the usual short text; a character beyond Latin-1 is no date's.
  char buffer[64];
  const qsizetype length = text.size();
  if (length > qsizetype{sizeof buffer}) {
    const QByteArray latin = text.toLatin1();
    return ParseIso(latin.constData(), static_cast<size_t>(latin.size()));
  }
  const QChar* chars = text.constData();
  for (qsizetype i = 0; i < length; ++i) {
    const char16_t c = chars[i].unicode();
    buffer[i] = c < 0x100 ? static_cast<char>(c) : '?';
  }
  return ParseIso(buffer, static_cast<size_t>(length));
}

}  // namespace db
