#include "db/odbc/OdbcConnectionString.h"

#include "db/Errors.h"

#include <QMap>
#include <QStringList>
#include <cstdlib>
#include <span>

namespace db::odbc {

namespace {

[[noreturn]] void Refuse(const QString& provider, const QString& why) {
  throw EDatabaseError(QStringLiteral("Provider '%1': %2").arg(provider, why));
}

// The value as compared with a keyword: without its edge blanks, in lower case.
QString TrimmedLower(const QString& s) {
  return s.trimmed().toLower();
}

bool IsYes(const QString& v) {
  const QString s = TrimmedLower(v);
  return s == QLatin1String("true") || s == QLatin1String("yes") || s == QLatin1String("1");
}

bool IsNo(const QString& v) {
  const QString s = TrimmedLower(v);
  return s == QLatin1String("false") || s == QLatin1String("no") || s == QLatin1String("0");
}

// A True or False setting's value; raises for any other.
bool Flag(const QString& value, const QString& key, const QString& provider) {
  if (IsYes(value)) return true;
  if (!IsNo(value)) Refuse(provider, QStringLiteral("'%1' takes True or False").arg(key));
  return false;
}

bool IsWholeNumber(const QString& v, int min, int max, int* out) {
  bool ok = false;
  const int n = v.trimmed().toInt(&ok);
  if (!ok || n < min || n > max) return false;
  *out = n;
  return true;
}

/// What one key of a SQL Server init string does.
enum class Use {
  Server,        ///< Data Source: host, host\instance, host,port
  Database,      ///< Initial Catalog
  User,          ///< User ID
  Password,      ///< Password
  Trusted,       ///< Integrated Security=SSPI
  LoginTimeout,  ///< Connect Timeout
  Attribute,     ///< passed on under the driver's own name
  Number,        ///< a whole number passed on under the driver's own name
  Mars,          ///< MARS Connection=True
  Encrypt,       ///< Use Encryption for Data / Encrypt
  TrustCert,     ///< Trust Server Certificate
  NetLib,        ///< Network Library: TCP/IP only
  Auth,          ///< Authentication: SQL Server's own login only
  RefuseIfSet,   ///< asks for something the driver cannot do; only an empty value passes
  Ignore,        ///< harmless here
  Extended,      ///< Extended Properties: the ODBC provider's own connection string
};

struct Rule {
  const char* key;  ///< the init string's key, lower case
  Use use;
  const char* attribute;  ///< the FreeTDS attribute for Attribute and Number
};

// The one table of a SQL Server init string for the FreeTDS driver. Aliases of one setting
// share a Use; giving two of them is refused rather than guessed.
constexpr Rule kSqlServerRules[] = {
    {"provider", Use::Ignore, nullptr},
    {"data source", Use::Server, nullptr},
    {"server", Use::Server, nullptr},
    {"address", Use::Server, nullptr},
    {"addr", Use::Server, nullptr},
    {"network address", Use::Server, nullptr},
    {"initial catalog", Use::Database, nullptr},
    {"database", Use::Database, nullptr},
    {"user id", Use::User, nullptr},
    {"uid", Use::User, nullptr},
    {"password", Use::Password, nullptr},
    {"pwd", Use::Password, nullptr},
    {"integrated security", Use::Trusted, nullptr},
    {"trusted_connection", Use::Trusted, nullptr},
    {"connect timeout", Use::LoginTimeout, nullptr},
    {"connection timeout", Use::LoginTimeout, nullptr},
    {"application name", Use::Attribute, "APP"},
    {"app", Use::Attribute, "APP"},
    {"workstation id", Use::Attribute, "WSID"},
    {"wsid", Use::Attribute, "WSID"},
    {"current language", Use::Attribute, "Language"},
    {"language", Use::Attribute, "Language"},
    {"initial file name", Use::Attribute, "AttachDbFilename"},
    {"attachdbfilename", Use::Attribute, "AttachDbFilename"},
    {"application intent", Use::Attribute, "ApplicationIntent"},
    {"applicationintent", Use::Attribute, "ApplicationIntent"},
    {"packet size", Use::Number, "PacketSize"},
    {"mars connection", Use::Mars, nullptr},
    {"multipleactiveresultsets", Use::Mars, nullptr},
    {"use encryption for data", Use::Encrypt, nullptr},
    {"encrypt", Use::Encrypt, nullptr},
    {"trust server certificate", Use::TrustCert, nullptr},
    {"trustservercertificate", Use::TrustCert, nullptr},
    {"network library", Use::NetLib, nullptr},
    {"network", Use::NetLib, nullptr},
    {"net", Use::NetLib, nullptr},
    {"server spn", Use::Attribute, "ServerSPN"},
    {"serverspn", Use::Attribute, "ServerSPN"},
    {"authentication", Use::Auth, nullptr},
    {"access token", Use::RefuseIfSet, nullptr},
    {"host name in certificate", Use::RefuseIfSet, nullptr},
    {"hostnameincertificate", Use::RefuseIfSet, nullptr},
    {"server certificate", Use::RefuseIfSet, nullptr},
    {"failover partner", Use::RefuseIfSet, nullptr},
    {"column encryption setting", Use::RefuseIfSet, nullptr},
    {"connect retry count", Use::Ignore, nullptr},
    {"connect retry interval", Use::Ignore, nullptr},
    {"persist security info", Use::Ignore, nullptr},
    {"persist sensitive authentication", Use::Ignore, nullptr},
    {"auto translate", Use::Ignore, nullptr},
    {"autotranslate", Use::Ignore, nullptr},
    {"use procedure for prepare", Use::Ignore, nullptr},
    {"tag with column collation when possible", Use::Ignore, nullptr},
    {"locale identifier", Use::Ignore, nullptr},
    {"data typing compatibility", Use::Ignore, nullptr},
    {"datatypecompatibility", Use::Ignore, nullptr},
    {"ole db services", Use::Ignore, nullptr},
    {"prompt", Use::Ignore, nullptr},
};

// The ODBC provider's keys: its ODBC connection string, or a DSN, and the login. Everything
// else is the ODBC driver's own, given in Extended Properties.
constexpr Rule kMsdasqlRules[] = {
    {"provider", Use::Ignore, nullptr},
    {"persist security info", Use::Ignore, nullptr},
    {"prompt", Use::Ignore, nullptr},
    {"ole db services", Use::Ignore, nullptr},
    {"extended properties", Use::Extended, nullptr},
    {"data source", Use::Server, nullptr},
    {"dsn", Use::Server, nullptr},
    {"user id", Use::User, nullptr},
    {"password", Use::Password, nullptr},
    {"connect timeout", Use::LoginTimeout, nullptr},
    {"use encryption for data", Use::Encrypt, nullptr},
    {"encrypt", Use::Encrypt, nullptr},
};

const Rule* FindRule(std::span<const Rule> rules, const QString& key) {
  for (const Rule& r : rules)
    if (key == QLatin1String(r.key)) return &r;
  return nullptr;
}

/// The server part of a Data Source: host, host\instance, host,port, with an optional tcp:.
struct ServerAddress {
  QString host;
  QString instance;
  QString port;
};

ServerAddress ParseDataSource(const QString& provider, const QString& text) {
  QString s = text.trimmed();
  if (s.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) s = s.mid(4).trimmed();
  for (const char* other : {"np:", "lpc:", "admin:", "via:"}) {
    if (s.startsWith(QLatin1String(other), Qt::CaseInsensitive))
      Refuse(provider, QStringLiteral("Data Source '%1' asks for a protocol other than TCP/IP, "
                                      "which the ODBC driver cannot use")
                           .arg(text.trimmed()));
  }
  ServerAddress a;
  const qsizetype comma = s.lastIndexOf(u',');
  if (comma >= 0) {
    a.port = s.mid(comma + 1).trimmed();
    int port = 0;
    if (!IsWholeNumber(a.port, 1, 65535, &port))
      Refuse(
          provider,
          QStringLiteral("Data Source '%1' has no valid port after the comma").arg(text.trimmed()));
    a.port = QString::number(port);
    s = s.left(comma).trimmed();
  }
  const qsizetype slash = s.indexOf(u'\\');
  if (slash >= 0) {
    a.instance = s.mid(slash + 1).trimmed();
    s = s.left(slash).trimmed();
  }
  if (s.startsWith(QLatin1String("(localdb)"), Qt::CaseInsensitive))
    Refuse(provider, QStringLiteral("Data Source '%1' names a LocalDB instance, which only the "
                                    "Windows client can start")
                         .arg(text.trimmed()));
  if (s.isEmpty() || s == QLatin1String(".") ||
      s.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
    s = QStringLiteral("localhost");
  a.host = s;
  return a;
}

}  // namespace

QString SqlServerOdbcDriverName() {
  const char* env = std::getenv("J4P_ODBC_DRIVER");
  if (env != nullptr && *env != '\0') return QString::fromLocal8Bit(env);
  return QStringLiteral("FreeTDS");
}

QString Attribute(const QString& key, const QString& value, BraceRule rule) {
  if (value.contains(QChar(u'\0')))
    throw EDatabaseError(QStringLiteral("The value of '%1' holds a NUL character").arg(key));
  bool needsBraces = value.contains(u';') ||
                     (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
  if (rule == BraceRule::Standard)
    needsBraces =
        needsBraces || value.contains(u'{') || value.contains(u'}') || value.contains(u'=');
  else
    needsBraces = needsBraces || value.startsWith(u'{');
  if (!needsBraces) return key + u'=' + value + u';';
  QString braced = value;
  if (rule == BraceRule::Standard) {
    braced.replace(u'}', QLatin1String("}}"));
  } else if (value.contains(u'}')) {
    // FreeTDS ends a braced value at the first "};" and keeps "}}" as two braces, so a braced
    // value must not hold '}' at all: refuse rather than send something else.
    throw EDatabaseError(
        QStringLiteral("The value of '%1' holds both ';' and '}' (or begins with '{'), which "
                       "the FreeTDS driver cannot read back unchanged")
            .arg(key));
  }
  return key + QStringLiteral("={") + braced + QStringLiteral("};");
}

QList<OdbcPair> SplitOdbcConnectionString(const QString& text) {
  QList<OdbcPair> pairs;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    while (i < n && (text[i] == u';' || text[i].isSpace())) ++i;
    const qsizetype eq = text.indexOf(u'=', i);
    if (i >= n || eq < 0) break;
    const qsizetype semi = text.indexOf(u';', i);
    if (semi >= 0 && semi < eq) {
      i = semi + 1;
      continue;
    }
    OdbcPair p;
    p.key = text.mid(i, eq - i).trimmed().toLower();
    qsizetype j = eq + 1;
    if (j < n && text[j] == u'{') {
      qsizetype k = j + 1;
      while (k < n) {
        if (text[k] == u'}') {
          if (k + 1 < n && text[k + 1] == u'}') {
            p.value += u'}';
            k += 2;
            continue;
          }
          break;
        }
        p.value += text[k++];
      }
      p.closed = k < n;
      p.raw = text.mid(j, std::min(k + 1, n) - j);
      i = std::min(k + 1, n);
      while (i < n && text[i] != u';') ++i;
    } else {
      const qsizetype end = semi < 0 ? n : semi;
      p.raw = text.mid(j, end - j);
      p.value = p.raw;
      i = end;
    }
    pairs << p;
  }
  return pairs;
}

namespace {

/// What a SQL Server init string asks for, read key by key.
struct SqlServerSettings {
  QString server, database, user, password;
  QString attributes;  ///< passed on to the driver as they are
  bool trusted = false, encrypt = false, trustCert = false, mars = false;
  int loginTimeout = OdbcTarget().loginTimeout;
};

/// Refuses a key that gives a setting another key gave already; `seen` holds who gave which,
/// `seenAttributes` the same for the driver's attributes: aliases of one ("Application Name",
/// "App") would give the driver the attribute twice, and it would take one of them.
void CheckGivenOnce(const Rule& rule, const QString& key, const QString& provider,
                    QMap<Use, QString>& seen, QMap<QString, QString>& seenAttributes) {
  if (rule.use == Use::Attribute || rule.use == Use::Number) {
    const QString attribute = QLatin1String(rule.attribute);
    if (seenAttributes.contains(attribute))
      Refuse(provider, QStringLiteral("'%1' and '%2' give the same setting twice")
                           .arg(seenAttributes.value(attribute), key));
    seenAttributes.insert(attribute, key);
    return;
  }
  if (rule.use == Use::Ignore || rule.use == Use::RefuseIfSet) return;
  if (seen.contains(rule.use))
    Refuse(
        provider,
        QStringLiteral("'%1' and '%2' give the same setting twice").arg(seen.value(rule.use), key));
  seen.insert(rule.use, key);
}

/// Reads one key's value into `settings`, refusing a value the driver cannot honour.
void ReadSqlServerValue(const Rule& rule, const QString& key, const QString& value,
                        const QString& provider, SqlServerSettings& settings) {
  switch (rule.use) {
    case Use::Server:
      settings.server = value;
      break;
    case Use::Database:
      settings.database = value;
      break;
    case Use::User:
      settings.user = value;
      break;
    case Use::Password:
      settings.password = value;
      break;
    case Use::Trusted:
      if (TrimmedLower(value) == QLatin1String("sspi") || IsYes(value))
        settings.trusted = true;
      else if (!IsNo(value) && !value.trimmed().isEmpty())
        Refuse(provider, QStringLiteral("'%1' takes SSPI, True or False").arg(key));
      break;
    case Use::LoginTimeout:
      if (!IsWholeNumber(value, 0, 24 * 3600, &settings.loginTimeout))
        Refuse(provider, QStringLiteral("'%1' takes a whole number of seconds").arg(key));
      break;
    case Use::Attribute:
      if (!value.trimmed().isEmpty())
        settings.attributes += Attribute(rule.attribute, value, BraceRule::FreeTds);
      break;
    case Use::Number: {
      int n = 0;
      if (!IsWholeNumber(value, 0, 1 << 20, &n))
        Refuse(provider, QStringLiteral("'%1' takes a whole number").arg(key));
      settings.attributes += Attribute(rule.attribute, QString::number(n), BraceRule::FreeTds);
      break;
    }
    case Use::Mars:
      settings.mars = Flag(value, key, provider);
      break;
    case Use::Encrypt: {
      const QString v = TrimmedLower(value);
      if (v == QLatin1String("strict"))
        Refuse(provider, QStringLiteral("'%1=Strict' (TDS 8) is not supported by the FreeTDS "
                                        "driver")
                             .arg(key));
      if (IsYes(v) || v == QLatin1String("mandatory"))
        settings.encrypt = true;
      else if (!IsNo(v) && v != QLatin1String("optional"))
        Refuse(provider, QStringLiteral("'%1' takes True or False").arg(key));
      break;
    }
    case Use::TrustCert:
      settings.trustCert = Flag(value, key, provider);
      break;
    case Use::NetLib:
      if (TrimmedLower(value) != QLatin1String("dbmssocn"))
        Refuse(provider, QStringLiteral("network library '%1' is not supported; only TCP/IP "
                                        "(dbmssocn) is")
                             .arg(value.trimmed()));
      break;
    case Use::Auth: {
      const QString v = TrimmedLower(value);
      if (!v.isEmpty() && v != QLatin1String("sqlpassword"))
        Refuse(provider, QStringLiteral("Authentication '%1' is not supported; only a SQL "
                                        "Server login (SqlPassword) or Integrated Security")
                             .arg(value.trimmed()));
      break;
    }
    case Use::RefuseIfSet:
      if (!value.trimmed().isEmpty())
        Refuse(provider, QStringLiteral("'%1' is not supported by the FreeTDS driver").arg(key));
      break;
    case Use::Ignore:
    case Use::Extended:  // not a SQL Server key
      break;
  }
}

// The classic client checks the server's certificate whenever it encrypts; FreeTDS checks it
// only when freetds.conf names a CA file, which a connection string cannot demand.
void CheckEncryption(const SqlServerSettings& settings, const QString& provider) {
  if (settings.encrypt && !settings.trustCert)
    Refuse(provider,
           QStringLiteral("an encrypted connection with a checked server certificate cannot be "
                          "asked of the FreeTDS driver here (it checks certificates only when "
                          "freetds.conf names a 'ca file'); add 'Trust Server Certificate=True' "
                          "to accept the server's certificate as it is"));
}

/// The FreeTDS driver's connection string for the settings; a named instance left to be
/// looked up goes to `target`.
QString FreeTdsConnectionString(const SqlServerSettings& settings, const ServerAddress& address,
                                OdbcTarget& target) {
  const QString driver = SqlServerOdbcDriverName();
  if (driver.contains(u'}') || driver.contains(u';'))
    throw EDatabaseError(QStringLiteral("The ODBC driver name in J4P_ODBC_DRIVER is not valid"));
  QString cs = QStringLiteral("Driver={%1};").arg(driver);
  if (!address.port.isEmpty()) {
    cs += Attribute(QStringLiteral("Server"), address.host, BraceRule::FreeTds);
    cs += Attribute(QStringLiteral("Port"), address.port, BraceRule::FreeTds);
  } else if (!address.instance.isEmpty() && settings.loginTimeout == 0) {
    // No time-out to keep: FreeTDS asks the server's browser itself, with its own wait.
    cs += Attribute(QStringLiteral("Server"), address.host + u'\\' + address.instance,
                    BraceRule::FreeTds);
  } else if (!address.instance.isEmpty()) {
    // FreeTDS's own lookup of the port waits 16 s whatever the login time-out: the port is
    // asked within the time-out instead and added to the string (WithInstancePort).
    cs += Attribute(QStringLiteral("Server"), address.host, BraceRule::FreeTds);
    target.instanceHost = address.host;
    target.instance = address.instance;
  } else {
    cs += Attribute(QStringLiteral("Server"), address.host, BraceRule::FreeTds);
  }
  if (!settings.database.trimmed().isEmpty())
    cs += Attribute(QStringLiteral("Database"), settings.database, BraceRule::FreeTds);
  if (settings.trusted) {
    cs += QStringLiteral("Trusted_Connection=Yes;");
  } else {
    if (!settings.user.isEmpty())
      cs += Attribute(QStringLiteral("UID"), settings.user, BraceRule::FreeTds);
    if (!settings.password.isEmpty())
      cs += Attribute(QStringLiteral("PWD"), settings.password, BraceRule::FreeTds);
  }
  cs += settings.attributes;
  if (settings.mars) cs += QStringLiteral("MARS_Connection=Yes;");
  if (settings.encrypt) cs += QStringLiteral("Encryption=require;");
  // A pinned protocol version: with "auto" FreeTDS falls back to the Sybase protocol after a
  // timed-out login and then waits without a limit. $TDSVER, FreeTDS's own, still chooses.
  const char* tdsver = std::getenv("TDSVER");
  if (tdsver == nullptr || *tdsver == '\0') cs += QStringLiteral("TDS_Version=7.4;");
  cs += QStringLiteral("ClientCharset=UTF-8;");
  return cs;
}

}  // namespace

OdbcTarget SqlServerTarget(const InitString& init, const QString& provider) {
  SqlServerSettings settings;
  QMap<Use, QString> seen;  // which key set each setting, to refuse a second one
  QMap<QString, QString> seenAttributes;
  for (auto it = init.Values().cbegin(); it != init.Values().cend(); ++it) {
    const QString& key = it.key();
    const QString& value = it.value();
    const Rule* rule = FindRule(kSqlServerRules, key);
    // The Windows dialog writes keys it has no value for ("Server SPN=\"\""): they ask nothing.
    if (rule == nullptr && value.trimmed().isEmpty()) continue;
    if (rule == nullptr)
      Refuse(provider, QStringLiteral("the connection key '%1' is not supported").arg(key));
    CheckGivenOnce(*rule, key, provider, seen, seenAttributes);
    ReadSqlServerValue(*rule, key, value, provider, settings);
  }
  CheckEncryption(settings, provider);
  OdbcTarget target;
  target.loginTimeout = settings.loginTimeout;
  target.connectionString =
      FreeTdsConnectionString(settings, ParseDataSource(provider, settings.server), target);
  return target;
}

OdbcTarget MsdasqlTarget(const InitString& init, const QString& provider) {
  OdbcTarget target;
  QString extended, dsn, user, password;
  bool hasUser = false, hasPassword = false;
  for (auto it = init.Values().cbegin(); it != init.Values().cend(); ++it) {
    const QString& key = it.key();
    const QString& value = it.value();
    const Rule* rule = FindRule(kMsdasqlRules, key);
    if (rule == nullptr)
      Refuse(provider, QStringLiteral("the connection key '%1' is not supported").arg(key));
    switch (rule->use) {
      case Use::Extended:
        extended = value.trimmed();
        break;
      case Use::Server:
        dsn = value.trimmed();
        break;
      case Use::User:
        user = value;
        hasUser = true;
        break;
      case Use::Password:
        password = value;
        hasPassword = true;
        break;
      case Use::LoginTimeout:
        if (!IsWholeNumber(value, 0, 24 * 3600, &target.loginTimeout))
          Refuse(provider, QStringLiteral("'%1' takes a whole number of seconds").arg(key));
        break;
      case Use::Encrypt:
        // Encryption is the ODBC driver's own setting, given in Extended Properties.
        if (!IsNo(value))
          Refuse(provider, QStringLiteral("'%1' cannot be honoured here; give the ODBC driver's "
                                          "own encryption setting in Extended Properties")
                               .arg(key));
        break;
      default:  // Ignore: the table holds no other use
        break;
    }
  }
  QStringList given;
  for (const OdbcPair& p : SplitOdbcConnectionString(extended)) {
    // Its value would take in the keys added after it, the password among them, where no
    // message masks it.
    if (!p.closed)
      Refuse(
          provider,
          QStringLiteral("Extended Properties: the value of '%1' has no closing brace").arg(p.key));
    given << p.key;
  }
  QString cs = extended;
  if (!cs.isEmpty() && !cs.endsWith(u';')) cs += u';';
  if (!dsn.isEmpty()) {
    if (given.contains(QLatin1String("dsn")) || given.contains(QLatin1String("driver")))
      Refuse(provider, QStringLiteral("both Data Source and Extended Properties name the source"));
    cs = Attribute(QStringLiteral("DSN"), dsn, BraceRule::Standard) + cs;
  }
  if (cs.isEmpty()) Refuse(provider, QStringLiteral("no Data Source or Extended Properties given"));
  if (hasUser) {
    if (given.contains(QLatin1String("uid")))
      Refuse(provider, QStringLiteral("User ID is given twice"));
    cs += Attribute(QStringLiteral("UID"), user, BraceRule::Standard);
  }
  if (hasPassword) {
    if (given.contains(QLatin1String("pwd")))
      Refuse(provider, QStringLiteral("Password is given twice"));
    cs += Attribute(QStringLiteral("PWD"), password, BraceRule::Standard);
  }
  target.connectionString = cs;
  return target;
}

}  // namespace db::odbc
