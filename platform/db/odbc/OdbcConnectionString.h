#pragma once

#include "db/DataLink.h"

#include <QList>
#include <QString>

namespace db::odbc {

/// What an ODBC connection needs: the driver's connection string and the time-outs.
struct OdbcTarget {
  QString connectionString;
  int loginTimeout = 15;    ///< seconds; 0 waits as long as the driver does
  int commandTimeout = 30;  ///< seconds for each statement
  /// A named instance whose port is still to be asked of the server's browser (see
  /// WithInstancePort), and the host to ask; both empty when the connection string is whole.
  QString instanceHost;
  QString instance;
};

/// The ODBC driver for SQL Server: $J4P_ODBC_DRIVER, else "FreeTDS".
QString SqlServerOdbcDriverName();

/// Maps the init string of a SQL Server provider (SQLOLEDB, SQLNCLI*, MSOLEDBSQL*) to the
/// FreeTDS driver's connection attributes. A key the driver cannot honour (named pipes, strict
/// encryption, an unknown key) is refused with an EDatabaseError naming the key, never
/// dropped; messages never show a value that may be a password. A named instance without a
/// port is left to be looked up within the login time-out (to the driver when there is none).
OdbcTarget SqlServerTarget(const InitString& init, const QString& provider);

/// Maps the init string of the ODBC provider (MSDASQL): its Extended Properties (or DSN from
/// Data Source) become the ODBC connection string; User ID and Password are added to it.
OdbcTarget MsdasqlTarget(const InitString& init, const QString& provider);

/// How an ODBC driver reads a value in {braces} back: ODBC's standard rule takes "}}" inside
/// them as one '}'; the FreeTDS driver ends the value at the first "};" and keeps "}}" as two,
/// so a value it reads in braces cannot hold a '}' at all.
enum class BraceRule { Standard, FreeTds };

/// `key=value;` with the value quoted, where it needs it, so that a driver of `rule` reads it
/// back unchanged. Throws EDatabaseError (naming the key only) for a value that no quoting can
/// carry.
QString Attribute(const QString& key, const QString& value, BraceRule rule);

/// One `key=value` of an ODBC connection string: the key in lower case, the value as written
/// (braces included) and as meant (braces removed, "}}" made one). `closed` is false for a
/// braced value whose closing brace never comes: it runs to the end of the text.
struct OdbcPair {
  QString key;
  QString raw;
  QString value;
  bool closed = true;
};
/// Splits an ODBC connection string into its pairs (parts without '=' are passed over).
QList<OdbcPair> SplitOdbcConnectionString(const QString& text);

}  // namespace db::odbc
