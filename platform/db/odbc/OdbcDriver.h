#pragma once

#include "db/Driver.h"

#include <QString>
#include <memory>

namespace db {

/// Connects through the ODBC driver manager (unixODBC) with a driver's own connection string.
/// The login waits at most `loginTimeoutSeconds` (0: as long as the driver does) and every
/// statement at most `commandTimeoutSeconds`. Failures are EDatabaseError with the driver's
/// diagnostic text (SQLSTATE included), and the SQLSTATE and native code of its first error
/// record; a password in the connection string never shows in one.
std::unique_ptr<Driver> OpenOdbc(const QString& odbcConnectionString, int loginTimeoutSeconds,
                                 int commandTimeoutSeconds);

}  // namespace db
