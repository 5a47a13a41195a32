// A date-time as the user's locale writes it, and read back. The locale is read once per
// process, so CTest runs this program once more under each locale of the table.
#include "db/DateTimeText.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <gtest/gtest.h>

#include <map>

namespace {

// The time part each locale shows: its long time format without the time zone, which a stored
// value does not have.
const std::map<QString, QString> kTimeFormats = {
    {QStringLiteral("C"), QStringLiteral("HH:mm:ss")},
    {QStringLiteral("en_US"), QStringLiteral("h:mm:ss AP")},
    {QStringLiteral("ja_JP"), QStringLiteral("H時mm分ss秒")},
    {QStringLiteral("zh_CN"), QStringLiteral("HH:mm:ss")},  // the zone comes first
    {QStringLiteral("fa_IR"), QStringLiteral("H:mm:ss")},   // the zone in brackets
};

TEST(DateTimeText, TheTimeShowsWithoutTheTimeZone) {
  const QLocale locale = QLocale::system();
  const auto format = kTimeFormats.find(locale.name());
  if (format == kTimeFormats.end()) GTEST_SKIP() << "no expected format for this locale";

  const db::DateTime value = db::DateTime::FromParts(2024, 1, 9, 8, 0, 15);
  const QString expected = locale.toString(QDate(2024, 1, 9), QLocale::ShortFormat) +
                           QLatin1Char(' ') + locale.toString(QTime(8, 0, 15), format->second);
  const QString text = db::FormatDateTime(value);
  EXPECT_EQ(text.toStdString(), expected.toStdString());
  const auto back = db::ParseDateTime(text);
  ASSERT_TRUE(back.has_value()) << text.toStdString();
  EXPECT_EQ(back->ToIsoText().toStdString(), value.ToIsoText().toStdString());
}

}  // namespace
