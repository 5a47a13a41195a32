// Makes the demo database: a SQLite file with the audit table J4Protocol filled with plausible
// records, and the data link file that names it.
//
//   j4p_makedemo [--rows N] [--out DIR] [--seed S] [--force]
//
// Writes DIR/j4ptest.db and DIR/j4ptest.udl. An existing file is never overwritten unless
// --force is given.

#include <sqlite3.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct Options {
  long long rows = 5000;
  QString out = QStringLiteral(".");
  unsigned seed = 20261218;
  bool force = false;
};

// Leaves through std::exit, so destructors of locals in the callers don't run. A failure after the
// database is opened can leave the .part file behind, which the next run removes.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "j4p_makedemo: %s\n", message.c_str());
  std::exit(1);
}

Options ParseArgs(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Advances the loop's own i, captured by reference, so the value isn't read again as an
    // option. With "--rows 10 --force", i goes from 1 to 2 here, and the loop then moves on to 3.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) Fail("missing value after " + a);
      return argv[++i];
    };
    if (a == "--rows") {
      const std::string v = next();
      char* end = nullptr;
      o.rows = std::strtoll(v.c_str(), &end, 10);
      // strtoll stops at the first character it can't read, so "12x" leaves end at 'x'. An empty
      // value leaves end on the terminator and needs its own test. An overflowing number is
      // clamped to the largest long long and fails the range test.
      if (v.empty() || *end != '\0' || o.rows < 0 || o.rows > 100'000'000)
        Fail("--rows takes a whole number from 0 to 100000000, not '" + v + "'");
    } else if (a == "--out") {
      o.out = QString::fromLocal8Bit(next().c_str());
    } else if (a == "--seed") {
      o.seed = static_cast<unsigned>(std::strtoul(next().c_str(), nullptr, 10));
    } else if (a == "--force") {
      o.force = true;
    } else if (a == "--help" || a == "-h") {
      std::printf("usage: j4p_makedemo [--rows N] [--out DIR] [--seed S] [--force]\n");
      std::exit(0);
    } else {
      Fail("unknown argument '" + a + "' (try --help)");
    }
  }
  return o;
}

// Accepts DONE and ROW besides OK because it serves sqlite3_step as well as exec and prepare. Call
// it before any other call on db, since sqlite3_errmsg describes the most recent one.
void Check(sqlite3* db, int rc, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    Fail(std::string(what) + ": " + sqlite3_errmsg(db));
}

const std::array<const char*, 16> kLogins = {
    "ivanov",  "petrova", "sidorov", "admin",   "kuznetsov", "smirnova", "popov",  "volkova",
    "sokolov", "lebedev", "kozlova", "novikov", "morozov",   "egorova",  "pavlov", "semenov"};

// One text per operation code 1..23, and a few shared details appended at random.
const std::array<const char*, 23> kOperTexts = {"Изменены данные сметы",
                                                "Удалены данные сметы",
                                                "Выгрузка сметы в файл обмена",
                                                "Загрузка сметы из файла обмена",
                                                "Переключен бизнес-этап сметы",
                                                "Группе предоставлен доступ к объекту",
                                                "Группе запрещён доступ к объекту",
                                                "Сменён собственник объекта",
                                                "Включено разделение доступа",
                                                "Выключено разделение доступа",
                                                "Создан пользователь",
                                                "Удалён пользователь",
                                                "Пользователь включён в группу",
                                                "Пользователь исключён из группы",
                                                "Пользователю назначена роль",
                                                "С пользователя снята роль",
                                                "Изменены права роли",
                                                "Протокол очищен вручную",
                                                "Изменён список протоколируемых операций",
                                                "Выгружены данные административного доступа",
                                                "Загружены данные административного доступа",
                                                "Добавлена подчинённая группа",
                                                "Удалена подчинённая группа"};

const std::array<const char*, 8> kDetails = {"раздел \"Общестроительные работы\"",
                                             "позиция 12, расценка ФЕР06-01-001-01",
                                             "коэффициент 1,15 к оплате труда",
                                             "объект \"Жилой дом, корпус 2\"",
                                             "группа \"Сметный отдел\"",
                                             "роль \"Ведущий инженер\"",
                                             "файл smeta_2026.xml",
                                             "индексы на IV квартал"};

const std::array<const char*, 3> kBreaks = {"\r\n", "\n", "\r"};

// Takes a varying number of draws from the caller's generator: three for the one-line shape, four
// for several lines, eight for the long one, not counting redraws inside the distribution. A
// change here therefore shifts the later records made from the same seed.
std::string MakeLogText(std::mt19937& rng, int oper) {
  // Code 1 maps to index 0 and code 23 to index 22. The range test matters because main also
  // passes 0 and 24.
  std::string text = (oper >= 1 && oper <= 23) ? kOperTexts[oper - 1] : "Неизвестная операция";
  std::uniform_int_distribution<int> pick(0, 99);
  const int shape = pick(rng);
  // A draw of 0 to 99 modulo 8 favours the first four details slightly: 13 chances in 100 each
  // against 12 for the rest.
  const char* detail = kDetails[pick(rng) % kDetails.size()];
  if (shape < 60) {  // one line
    text += ": ";
    text += detail;
  } else if (shape < 95) {  // several lines, with each kind of break
    // Drawn once, so both breaks in a text are of the same kind.
    const char* br = kBreaks[pick(rng) % kBreaks.size()];
    text += br;
    text += detail;
    text += br;
    text += "выполнено успешно";
  } else {  // a long text
    for (int i = 0; i < 6; ++i) {
      text += " ";
      text += kDetails[(static_cast<size_t>(i) + pick(rng)) % kDetails.size()];
    }
  }
  return text;
}

// Writes UTF-16 low byte first by shifting, whatever the byte order of the host: '[' becomes 5B
// 00. The database name in the text has to match the one main builds.
void WriteDataLink(const QString& path) {
  const QString text = QStringLiteral(
      "[oledb]\r\n"
      "; Everything after this line is an OLE DB initstring\r\n"
      "Provider=SQLite;Data Source=j4ptest.db\r\n");
  QByteArray bytes("\xFF\xFE", 2);  // UTF-16LE byte-order mark
  for (QChar c : text) {
    const char16_t u = c.unicode();
    bytes.append(static_cast<char>(u & 0xFF));
    bytes.append(static_cast<char>(u >> 8));
  }
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
    Fail("cannot write " + path.toStdString());
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseArgs(argc, argv);
  QDir dir(o.out);
  if (!dir.exists() && !QDir().mkpath(o.out)) Fail("cannot make folder " + o.out.toStdString());
  const QString dbPath = dir.absoluteFilePath(QStringLiteral("j4ptest.db"));
  const QString udlPath = dir.absoluteFilePath(QStringLiteral("j4ptest.udl"));
  // Both targets are tested before either is touched, so a refusal leaves an existing pair as it
  // was.
  for (const QString& p : {dbPath, udlPath}) {
    if (QFile::exists(p) && !o.force)
      Fail(p.toStdString() + " exists already (give --force to replace it)");
  }
  // Build into a side file and move it into place, so a failed run leaves no half a database.
  const QString tmpPath = dbPath + QStringLiteral(".part");
  // A leftover side file would be opened as an existing database, and CREATE TABLE could then fail
  // on a table already there.
  QFile::remove(tmpPath);

  sqlite3* db = nullptr;
  // SQLite takes file names in UTF-8, unlike the --out argument, which is decoded from the local
  // encoding.
  if (sqlite3_open_v2(tmpPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK)
    Fail("cannot create " + tmpPath.toStdString());
  // Gives up crash recovery for speed, which costs little while the data is only in the side file.
  // Without a journal ROLLBACK is not usable, so errors end the run instead. This comes before
  // BEGIN because synchronous can't be changed inside a transaction.
  Check(db,
        sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr,
                     nullptr),
        "pragma");
  // The transaction opened here stays open until COMMIT after the loop; otherwise each insert
  // would be a transaction of its own. SQLite doesn't enforce the varchar lengths.
  Check(db,
        sqlite3_exec(db,
                     "CREATE TABLE J4Protocol (EvDate datetime, Login varchar(32), Oper int, "
                     "ProjID int, SmObjID int, SmType int, LogText varchar(1024));"
                     "BEGIN;",
                     nullptr, nullptr, nullptr),
        "create table");
  // Prepared once and reused for each row. The INSERT names no columns, so the bind positions
  // below must follow the order in CREATE TABLE.
  sqlite3_stmt* ins = nullptr;
  Check(db,
        sqlite3_prepare_v2(db, "INSERT INTO J4Protocol VALUES (?,?,?,?,?,?,?)", -1, &ins, nullptr),
        "prepare");

  std::mt19937 rng(o.seed);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> gap(0, 240);  // seconds between events
  long long t = 0;                                 // seconds since 2024-01-09 08:00:00
  const long long base = 1704787200LL;             // 2024-01-09 08:00:00 UTC as Unix time
  for (long long i = 0; i < o.rows; ++i) {
    // Times never go backwards, but a gap of 0 gives equal ones. The mean gap is 120 seconds, so
    // 5000 rows cover about a week.
    t += gap(rng);
    // One draw decides both kinds of odd code: 0 and 1 affect oper, 2 and 3 affect smType. No
    // record has both out of range.
    const int p = percent(rng);
    // Codes outside the tables for about one record in a hundred.
    const int oper = p == 0 ? 0 : p == 1 ? 24 : 1 + static_cast<int>(rng() % 23);
    const int smType = p == 2 ? 0 : p == 3 ? 14 : 1 + static_cast<int>(rng() % 13);

    const time_t secs = static_cast<time_t>(base + t);
    std::tm tm{};
    // UTC keeps the stored times independent of the machine's time zone.
    gmtime_r(&secs, &tm);
    // Most events are stored to the second; some carry milliseconds, as the server's clock gives.
    char date[64];
    const int ms = (percent(rng) < 10) ? 1 + static_cast<int>(rng() % 999) : 0;
    int n = std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                          tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    // Writes over the terminator left by the first call: n is 19, and 7 ms adds ".007" for 23
    // characters.
    if (ms != 0) std::snprintf(date + n, sizeof date - static_cast<size_t>(n), ".%03d", ms);
    const std::string log = MakeLogText(rng, oper);

    // Bindings survive sqlite3_reset, while date and log end with this pass, so SQLite is told to
    // copy them. The logins are string literals and need no copy.
    sqlite3_bind_text(ins, 1, date, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, kLogins[rng() % kLogins.size()], -1, SQLITE_STATIC);
    sqlite3_bind_int(ins, 3, oper);
    sqlite3_bind_int(ins, 4, 1 + static_cast<int>(rng() % 250));
    sqlite3_bind_int(ins, 5, 1000 + static_cast<int>(rng() % 90000));
    sqlite3_bind_int(ins, 6, smType);
    sqlite3_bind_text(ins, 7, log.data(), static_cast<int>(log.size()), SQLITE_TRANSIENT);
    Check(db, sqlite3_step(ins), "insert");
    // A statement that has been stepped must be reset before it can be bound again.
    sqlite3_reset(ins);
  }
  // sqlite3_close returns SQLITE_BUSY while a statement is still unfinalized.
  sqlite3_finalize(ins);
  Check(db, sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), "commit");
  if (sqlite3_close(db) != SQLITE_OK) Fail("cannot close " + tmpPath.toStdString());

  // QFile::rename won't replace an existing file, so the old database goes first. The data link is
  // written last, once the database it names is in place.
  QFile::remove(dbPath);
  if (!QFile::rename(tmpPath, dbPath))
    Fail("cannot move the database into " + dbPath.toStdString());
  WriteDataLink(udlPath);
  std::printf("%s: %lld records\n%s\n", dbPath.toLocal8Bit().constData(), o.rows,
              udlPath.toLocal8Bit().constData());
  return 0;
}
