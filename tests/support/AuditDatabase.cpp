/*
 * Fills the audit table with rows computed from their index alone, so a test can work out what any
 * record holds.
 */
#include "support/AuditDatabase.h"

#include <QLatin1Char>
#include <QList>

namespace support {

namespace {

QList<AuditRow> GeneratedRows(int count) {
  QList<AuditRow> rows;
  rows.reserve(count);
  for (int i = 0; i < count; ++i) {
    AuditRow row;
    // i = 3661 gives 09:01:01 (8 + 1 hours, 61 % 60 minutes, 3661 % 60 seconds). The date is
    // fixed, so the hour stays within 23 for up to 57600 rows.
    row.EvDate = QStringLiteral("2024-01-09 %1:%2:%3")
                     .arg(8 + i / 3600, 2, 10, QLatin1Char('0'))
                     .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                     .arg(i % 60, 2, 10, QLatin1Char('0'));
    row.Login = QStringLiteral("user%1").arg(i);
    // Oper runs from 1 to 23 and SmType from 1 to 13: i = 23 gives Oper 1 again but SmType 11.
    row.Oper = 1 + i % 23;
    row.ProjID = 100 + i;
    row.SmObjID = 1000 + i;
    row.SmType = 1 + i % 13;
    row.LogText = QStringLiteral("text %1").arg(i);
    rows << row;
  }
  return rows;
}

}  // namespace

AuditDatabase::AuditDatabase(int rows) {
  Create(GeneratedRows(rows));
}

}  // namespace support
