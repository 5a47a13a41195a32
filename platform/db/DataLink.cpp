/*
 * Turns a connection string into an open driver. A "file name" key makes OpenDriver find and read
 * a data link file, whose init string is then the base that the other given keys override. The
 * provider, or the default when none is named, selects ODBC for SQL Server and MSDASQL or the
 * embedded SQLite engine. A file's bytes are decoded to text, reduced to their one init string
 * line and parsed into keys. Failures found here are thrown as EDatabaseError, and the outer steps
 * add the file's name to the message.
 */
#include "db/DataLink.h"

#include "db/Driver.h"
#include "db/Errors.h"
#include "db/odbc/OdbcConnectionString.h"
#include "db/odbc/OdbcDriver.h"
#include "db/odbc/ServerBrowser.h"
#include "db/sqlite/SqliteDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

namespace db {

namespace {

// A data link file is a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxFileBytes = 1 << 20;

[[noreturn]] void ParseError(const QString& what) {
  throw EDatabaseError(QStringLiteral("Invalid connection string: %1").arg(what));
}

bool IsBlank(QChar c) {
  return c == u' ' || c == u'\t';
}

// ---- reading the file

[[noreturn]] void NotADataLink(const QString& path, const char* reason) {
  throw EDatabaseError(QStringLiteral("'%1' is not a data link file: %2")
                           .arg(QDir::toNativeSeparators(path), QLatin1String(reason)));
}

bool StartsWith(const QByteArray& bytes, const char* prefix, int length) {
  return bytes.size() >= length && std::equal(prefix, prefix + length, bytes.constData());
}

QString DecodeStrict(const QByteArray& bytes, QStringConverter::Encoding encoding, bool* ok) {
  // Stateless makes a sequence cut off at the end count as an error instead of being held back for
  // a next call.
  QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
  // The decoder's result is lazy; storing it in a QString does the decoding, which must happen
  // before hasError() is asked.
  QString text = decoder(bytes);
  *ok = !decoder.hasError();
  return text;
}

// UTF-16LE after its byte-order mark (what Windows writes), UTF-8 with or without its mark, or
// 8-bit text in the Cyrillic Windows code page the program's own texts use.
QString DecodeText(const QString& path, const QByteArray& bytes) {
  bool ok = true;
  QString text;
  if (StartsWith(bytes, "\xFF\xFE", 2)) {
    const QByteArray payload = bytes.mid(2);
    // UTF-16 units are two bytes, so an odd count means that the last one is cut.
    if (payload.size() % 2 != 0) NotADataLink(path, "its UTF-16 text is truncated");
    text = DecodeStrict(payload, QStringConverter::Utf16LE, &ok);
    if (!ok) NotADataLink(path, "its UTF-16 text is truncated or damaged");
  } else if (StartsWith(bytes, "\xEF\xBB\xBF", 3)) {
    text = DecodeStrict(bytes.mid(3), QStringConverter::Utf8, &ok);
    if (!ok) NotADataLink(path, "its UTF-8 text is damaged");
  } else {
    // Strict UTF-8 goes first because 8-bit Cyrillic text rarely forms valid UTF-8, while the
    // 8-bit code page accepts nearly any bytes and would hide a wrong guess. Plain ASCII reads the
    // same either way.
    text = DecodeStrict(bytes, QStringConverter::Utf8, &ok);
    if (!ok) {
      QStringDecoder cp1251("windows-1251");
      // Qt may lack this code page; Latin-1 then still keeps the ASCII keys readable.
      text = cp1251.isValid() ? cp1251(bytes) : QString::fromLatin1(bytes);
    }
  }
  // Catches binary files that happen to decode. UTF-16 text without its mark also ends here: its
  // ASCII letters come with zero bytes, which are valid UTF-8 but control characters.
  for (QChar c : text) {
    if (c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n')
      NotADataLink(path, "it is not text");
  }
  return text;
}

QString InitStringLine(const QString& path, const QString& text) {
  bool sawHeader = false;
  QString init;
  bool sawInit = false;
  for (QString line : text.split(u'\n')) {
    // Trimming also removes the CR that splitting at LF leaves on Windows line ends.
    line = line.trimmed();
    if (line.isEmpty()) continue;
    // The header must be the first line that is not blank; a comment is accepted only after it.
    if (!sawHeader) {
      if (line.compare(QLatin1String("[oledb]"), Qt::CaseInsensitive) != 0)
        NotADataLink(path, "it has no [oledb] line");
      sawHeader = true;
      continue;
    }
    if (line.startsWith(u';')) continue;
    if (sawInit) NotADataLink(path, "it holds more than one connection string");
    init = line;
    sawInit = true;
  }
  if (!sawHeader) NotADataLink(path, "it is empty");
  if (!sawInit) NotADataLink(path, "it holds no connection string");
  return init;
}

// ---- where the file is looked for

QString ProgramDir() {
  // applicationDirPath() needs an application object. Without one, the Linux link to the running
  // executable gives the folder.
  if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath();
  return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

// ---- providers

bool IsSqlServerProvider(const QString& provider) {
  // The provider's name, optionally with its version suffix (SQLNCLI11.1, MSOLEDBSQL.1).
  static const QStringList kNames = {QStringLiteral("sqloledb"),   QStringLiteral("sqlncli"),
                                     QStringLiteral("sqlncli10"),  QStringLiteral("sqlncli11"),
                                     QStringLiteral("msoledbsql"), QStringLiteral("msoledbsql19")};
  QString name = provider.toLower();
  // "sqlncli11.1" is cut to "sqlncli11". An empty suffix ("sqlncli11.") or one with a second dot
  // ("sqlncli11.1.2") is not numeric and is refused.
  const qsizetype dot = name.indexOf(u'.');
  if (dot >= 0) {
    const QString version = name.mid(dot + 1);
    bool numeric = !version.isEmpty();
    for (QChar c : version) numeric = numeric && c.isDigit();
    if (!numeric) return false;
    name.truncate(dot);
  }
  return kNames.contains(name);
}

bool IsMsdasql(const QString& provider) {
  const QString p = provider.toLower();
  return p == QLatin1String("msdasql") || p == QLatin1String("msdasql.1");
}

// "mandatory" and "strict" are values SQL Server drivers accept for Encrypt, so they count as
// asking for encryption too.
bool IsTrue(const QString& value) {
  const QString v = value.trimmed().toLower();
  return v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("1") ||
         v == QLatin1String("mandatory") || v == QLatin1String("strict");
}

// The embedded engine's keys: the file, and what it must refuse because it cannot give it.
std::unique_ptr<Driver> OpenEmbedded(const InitString& init, const QString& baseDir) {
  enum class Use { File, Ignore, RefuseIfTrue, RefuseIfSet };
  struct Rule {
    const char* key;
    Use use;
  };
  // Keys are in lower case because InitString stores them so. A key without a rule is refused, so
  // that a setting is not dropped silently.
  static constexpr Rule kRules[] = {
      {"provider", Use::Ignore},
      {"data source", Use::File},
      {"persist security info", Use::Ignore},
      {"ole db services", Use::Ignore},
      {"prompt", Use::Ignore},
      {"user id", Use::Ignore},
      {"connect timeout", Use::Ignore},
      {"password", Use::RefuseIfSet},
      {"use encryption for data", Use::RefuseIfTrue},
      {"encrypt", Use::RefuseIfTrue},
  };
  QString file;
  for (auto it = init.Values().cbegin(); it != init.Values().cend(); ++it) {
    const Rule* rule = nullptr;
    for (const Rule& r : kRules)
      if (it.key() == QLatin1String(r.key)) rule = &r;
    if (rule == nullptr)
      throw EDatabaseError(
          QStringLiteral("The connection key '%1' is not supported by provider 'SQLite'")
              .arg(it.key()));
    switch (rule->use) {
      case Use::File:
        file = it.value().trimmed();
        break;
      case Use::Ignore:
        break;
      case Use::RefuseIfTrue:
        // "Encrypt=no" asks for nothing this engine lacks and passes.
        if (IsTrue(it.value()))
          throw EDatabaseError(
              QStringLiteral("Provider 'SQLite' cannot encrypt the connection ('%1' asks for it)")
                  .arg(it.key()));
        break;
      case Use::RefuseIfSet:
        if (!it.value().isEmpty())
          throw EDatabaseError(
              QStringLiteral("Provider 'SQLite' cannot protect a database with a password"));
        break;
    }
  }
  if (file.isEmpty())
    throw EDatabaseError(
        QStringLiteral("Provider 'SQLite' needs a Data Source: the database file"));
  // An absolute file stays as it is; a relative one starts from baseDir, so "../data/a.db" with
  // baseDir "/srv/cfg" opens "/srv/data/a.db".
  return OpenSqlite(QDir::cleanPath(QDir(baseDir).absoluteFilePath(file)));
}

std::unique_ptr<Driver> OpenProvider(const QString& provider, const InitString& init,
                                     const QString& baseDir) {
  if (IsSqlServerProvider(provider)) {
    const odbc::OdbcTarget target =
        odbc::WithInstancePort(odbc::SqlServerTarget(init, provider), provider);
    return OpenOdbc(target.connectionString, target.loginTimeout, target.commandTimeout);
  }
  if (IsMsdasql(provider)) {
    const odbc::OdbcTarget target = odbc::MsdasqlTarget(init, provider);
    return OpenOdbc(target.connectionString, target.loginTimeout, target.commandTimeout);
  }
  if (provider.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0)
    return OpenEmbedded(init, baseDir);
  throw EDatabaseError(
      QStringLiteral("Provider '%1' is not supported (known: SQLOLEDB, SQLNCLI, MSOLEDBSQL, "
                     "MSDASQL, SQLite)")
          .arg(provider));
}

}  // namespace

// ---- InitString

InitString InitString::Parse(const QString& text) {
  // Each round of the loop reads one pair. For example, Data Source="a;b"; User ID=x gives "data
  // source" the value a;b and "user id" the value x.
  InitString result;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    while (i < n && (IsBlank(text[i]) || text[i] == u';')) ++i;
    if (i >= n) break;
    const qsizetype eq = text.indexOf(u'=', i);
    // Found before quotes are considered, so it may lie inside a quoted value. It serves the '='
    // check and the unquoted branch; the quoted branch finds its own end.
    const qsizetype semi = text.indexOf(u';', i);
    // The part's text is never shown: it may be a piece of a password.
    if (eq < 0 || (semi >= 0 && semi < eq)) ParseError(QStringLiteral("a part has no '=' sign"));
    const QString key = text.mid(i, eq - i).trimmed().toLower();
    if (key.isEmpty()) ParseError(QStringLiteral("a value has no key"));
    i = eq + 1;
    while (i < n && IsBlank(text[i])) ++i;
    QString value;
    if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
      const QChar quote = text[i++];
      bool closed = false;
      while (i < n) {
        if (text[i] == quote) {
          // A doubled quote stands for one quote character and does not close the value: 'it''s'
          // gives it's.
          if (i + 1 < n && text[i + 1] == quote) {
            value += quote;
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        value += text[i++];
      }
      if (!closed) ParseError(QStringLiteral("the value of '%1' has no closing quote").arg(key));
      while (i < n && IsBlank(text[i])) ++i;
      if (i < n && text[i] != u';')
        ParseError(QStringLiteral("text follows the quoted value of '%1'").arg(key));
    } else {
      // Only ';' ends an unquoted value, so "a=b=c" gives key "a" the value "b=c", and "a=" gives
      // an empty value.
      const qsizetype end = semi < 0 ? n : semi;
      value = text.mid(i, end - i).trimmed();
      i = end;
    }
    // A repeated key replaces the earlier value, so the last one wins.
    result.values_.insert(key, value);
  }
  return result;
}

// ---- DataLink

DataLink DataLink::Read(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  const QString shown = QDir::toNativeSeparators(absolute);
  QFile file(absolute);
  if (!file.exists())
    throw EDatabaseError(QStringLiteral("Data link file '%1' not found").arg(shown));
  if (!file.open(QIODevice::ReadOnly))
    throw EDatabaseError(
        QStringLiteral("Cannot read data link file '%1': %2").arg(shown, file.errorString()));
  // Tested before reading, so that a huge file is not loaded into memory.
  if (file.size() > kMaxFileBytes) NotADataLink(absolute, "it is too large");
  const QByteArray bytes = file.readAll();
  // readAll() returns whatever it got and cannot report a failure itself, so a short read shows up
  // only here.
  if (file.error() != QFileDevice::NoError)
    throw EDatabaseError(
        QStringLiteral("Cannot read data link file '%1': %2").arg(shown, file.errorString()));
  if (bytes.isEmpty()) NotADataLink(absolute, "it is empty");

  const QString line = InitStringLine(absolute, DecodeText(absolute, bytes));
  DataLink link;
  link.path = absolute;
  try {
    link.init = InitString::Parse(line);
  } catch (const EDatabaseError& e) {
    // The parser does not know the file, so its message gets the path here.
    throw EDatabaseError(QStringLiteral("Data link file '%1': %2").arg(shown, e.Message()));
  }
  return link;
}

DataLink DataLink::Find(const QString& fileName) {
  if (QFileInfo(fileName).isAbsolute()) return Read(fileName);
  QStringList dirs = {QDir::currentPath()};
  const QString programDir = ProgramDir();
  // Skips the program's folder when it is the current one, which would otherwise be searched and
  // listed twice.
  if (!programDir.isEmpty() && QDir(programDir) != QDir(dirs.front())) dirs << programDir;
  for (const QString& dir : dirs) {
    const QString candidate = QDir(dir).absoluteFilePath(fileName);
    // The first file that exists decides: if it is malformed, its error goes out and the next
    // folder is not tried.
    if (QFileInfo::exists(candidate)) return Read(candidate);
  }
  QStringList shown;
  for (const QString& dir : dirs) shown << u'\'' + QDir::toNativeSeparators(dir) + u'\'';
  throw EDatabaseError(QStringLiteral("Data link file '%1' not found (looked in %2)")
                           .arg(fileName, shown.join(QLatin1String(" and "))));
}

// ---- OpenDriver

std::unique_ptr<Driver> OpenDriver(const QString& connectionString,
                                   const QString& defaultProvider) {
  const InitString given = InitString::Parse(connectionString);
  InitString init = given;
  QString baseDir = QDir::currentPath();
  QString source;
  if (given.Has(QStringLiteral("file name"))) {
    const DataLink link = DataLink::Find(given.Value(QStringLiteral("file name")));
    init = link.init;
    // Relative database paths now start at the link file's folder instead of the current
    // directory.
    baseDir = QFileInfo(link.path).absolutePath();
    source = link.path;
    // Keys given beside the file name add to the file's own or take their place.
    for (auto it = given.Values().cbegin(); it != given.Values().cend(); ++it)
      if (it.key() != QLatin1String("file name")) init.Set(it.key(), it.value());
  }
  QString provider = init.Value(QStringLiteral("provider")).trimmed();
  // The default also steps in when the key is present but blank.
  if (provider.isEmpty()) provider = defaultProvider.trimmed();
  try {
    return OpenProvider(provider, init, baseDir);
  } catch (const EDatabaseError& e) {
    // With no file involved, the bare throw passes the same exception on. Otherwise the new one
    // carries over the SQL state and native code, so callers can still read them.
    if (source.isEmpty()) throw;
    // Say which file the settings came from; the driver's own text follows unchanged.
    throw EDatabaseError(QStringLiteral("%1\n(data link file '%2')")
                             .arg(e.Message(), QDir::toNativeSeparators(source)),
                         e.SqlState(), e.NativeCode());
  }
}

}  // namespace db
