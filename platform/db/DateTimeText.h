#pragma once

#include "db/DateTime.h"

#include <QString>
#include <optional>

namespace db {

/// A date-time as the user's locale writes it: the short date format, a blank and the long
/// time format (without a time zone, which a stored value does not have); the time is left out
/// when the value is exactly midnight.
QString FormatDateTime(DateTime value);

/// Reads a date-time written as FormatDateTime writes it, with the locale's short time, as a
/// date alone, or in ISO form ("YYYY-MM-DD HH:MM:SS"); nullopt when none of them fits.
std::optional<DateTime> ParseDateTime(const QString& text);

}  // namespace db
