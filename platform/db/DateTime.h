#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace db {

/// A point in time as a whole number of milliseconds since 30 December 1899 00:00:00, the zero
/// of the date-time values the program works with. Kept integral so that equal values compare
/// equal and a comparison "to the second" is exact.
struct DateTime {
  int64_t msecs = 0;

  friend bool operator==(DateTime, DateTime) = default;
  friend auto operator<=>(DateTime, DateTime) = default;

  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0, int msec = 0);
  /// Days since the zero date, the time of day as the fraction (the classic TDateTime double).
  static DateTime FromDays(double days);
  double ToDays() const;
  /// The value without its fraction of a second.
  DateTime TruncatedToSecond() const;

  struct Parts {
    int year, month, day, hour, minute, second, msec;
  };
  Parts ToParts() const;

  /// "YYYY-MM-DD HH:MM:SS" followed by ".zzz" when the milliseconds are not zero.
  QString ToIsoText() const;
  /// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" (a 'T' may stand for the blank).
  static std::optional<DateTime> ParseIso(const char* text, size_t length);
  static std::optional<DateTime> ParseIso(const QString& text);
};

}  // namespace db
