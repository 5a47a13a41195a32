#pragma once

#include "db/odbc/OdbcConnectionString.h"

#include <QString>

namespace db::odbc {

/// The UDP port of the SQL Server Browser: $J4P_SQL_BROWSER_PORT, else 1434 (tests run their
/// own browser on a free port).
int ServerBrowserPort();

/// Asks the SQL Server Browser on `host` for the TCP port of `instance`, waiting at most
/// `timeoutMs` in all. Throws EDatabaseError naming the provider, host and instance when no
/// answer comes in time or the instance takes no TCP connections.
int LookUpInstancePort(const QString& host, const QString& instance, int timeoutMs,
                       const QString& provider);

/// For a target with a named instance whose port is not known: looks the port up within the
/// login time-out, gives it to the driver, and leaves the driver the rest of the time-out,
/// so that the time-out bounds the whole attempt.
OdbcTarget WithInstancePort(OdbcTarget target, const QString& provider);

}  // namespace db::odbc
