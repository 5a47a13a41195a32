#pragma once

#include "support/AuditDir.h"

#include <QString>

namespace support {

/// An audit directory whose table holds generated rows.
class AuditDatabase : public AuditDir {
 public:
  /// `rows` audit records: EvDate a second apart from 2024-01-09 08:00:00, Login "user<i>",
  /// Oper and SmType cycling through their codes, ProjID 100 + i, SmObjID 1000 + i,
  /// LogText "text <i>".
  explicit AuditDatabase(int rows = 0);
};

}  // namespace support
