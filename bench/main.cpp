// Times our data set against the engine's own step loop and Qt's QSqlQueryModel on one file
// and the same statements. Usage:
//
//   j4p_bench [--rows N] [--db FILE] [--maker PATH] [--repeat K]
//
// Without --db it makes (or reuses) a demo file of N records (default 1000000) beside the
// program, with the demo maker given by --maker or found in the build tree. See README.md.

#include "Competitors.h"
#include "Measure.h"
#include "Pane.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

struct Options {
  long long rows = 1'000'000;
  QString db;
  QString maker;
  int repeat = 5;
  bool startupChild = false;  ///< run one start-up and print its figures, nothing else
};

[[noreturn]] void Usage(const char* problem) {
  std::fprintf(stderr,
               "j4p_bench: %s\nusage: j4p_bench [--rows N] [--db FILE] [--maker PATH] "
               "[--repeat K]\n",
               problem);
  std::exit(2);
}

Options Parse(const QStringList& args) {
  Options o;
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (i + 1 >= args.size()) Usage("a value is missing");
    const QString v = args[++i];
    bool ok = true;
    if (a == QLatin1String("--rows"))
      o.rows = v.toLongLong(&ok);
    else if (a == QLatin1String("--db"))
      o.db = v;
    else if (a == QLatin1String("--maker"))
      o.maker = v;
    else if (a == QLatin1String("--repeat"))
      o.repeat = v.toInt(&ok);
    else if (a == QLatin1String("--startup-child"))
      o.startupChild = v == QLatin1String("1");
    else
      Usage("unknown argument");
    if (!ok || o.rows < 1 || o.repeat < 1) Usage("not a positive number");
  }
  return o;
}

long long CountRows(const QString& file) {
  sqlite3* db = nullptr;
  long long n = -1;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM J4Protocol", -1, &stmt, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      n = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return n;
}

// The demo file of `rows` records beside the program, made once and reused.
QString DemoFile(const Options& o) {
  const QString appDir = QCoreApplication::applicationDirPath();
  const QString dir = QDir(appDir).filePath(QStringLiteral("bench-data-%1").arg(o.rows));
  const QString file = QDir(dir).filePath(QStringLiteral("j4ptest.db"));
  if (QFileInfo::exists(file) && CountRows(file) == o.rows) return file;
  QString maker = o.maker;
  for (const QString& candidate : {QDir(appDir).filePath(QStringLiteral("j4p_makedemo")),
                                   QDir(appDir).filePath(QStringLiteral("../tools/j4p_makedemo"))})
    if (maker.isEmpty() && QFileInfo(candidate).isExecutable()) maker = candidate;
  if (maker.isEmpty()) Usage("no demo maker found; give --maker or --db");
  std::fprintf(stderr, "making %lld records with %s ...\n", o.rows, qPrintable(maker));
  const int rc =
      QProcess::execute(maker, {QStringLiteral("--rows"), QString::number(o.rows),
                                QStringLiteral("--out"), dir, QStringLiteral("--force")});
  if (rc != 0) Usage("the demo maker failed");
  return file;
}

std::string Figure(double v, int decimals = 1) {
  if (v < 0) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

struct Line {
  std::string name;
  double ours = -1, raw = -1, qt = -1, oursMb = -1, rawMb = -1, qtMb = -1;
};

void Print(const Line& l) {
  const std::string ratio = (l.ours >= 0 && l.raw > 0) ? Figure(l.ours / l.raw, 2) : "-";
  std::printf("%-9s %9s %9s %9s %9s %9s %9s %9s\n", l.name.c_str(), Figure(l.ours, 2).c_str(),
              Figure(l.raw, 2).c_str(), Figure(l.qt, 2).c_str(), ratio.c_str(),
              Figure(l.oursMb).c_str(), Figure(l.rawMb).c_str(), Figure(l.qtMb).c_str());
}

const bench::Statement kOpen = {"open", QStringLiteral("select * from J4Protocol"), {}};

// One start-up and the refresh after it, in this process, printed as one line for the
// process that started it.
int RunStartupChild(const QString& file) {
  const bench::StartupCost c = bench::Ours::StartupAndRequery(file, kOpen);
  std::printf("%.3f %.3f %zu %.3f %ld %.3f\n", c.startup.ms, c.startup.mb, c.startup.rows,
              c.requery.outcome.ms, c.requery.faults, c.requery.peakMb);
  return 0;
}

// The same in a process of its own, as the program starts: what the allocator keeps from
// earlier work would make the reopens cheaper than they are for the user.
bench::StartupCost StartupInOwnProcess(const QString& file) {
  QProcess child;
  child.start(
      QCoreApplication::applicationFilePath(),
      {QStringLiteral("--db"), file, QStringLiteral("--startup-child"), QStringLiteral("1")});
  if (!child.waitForFinished(-1) || child.exitCode() != 0)
    throw std::runtime_error("startup: the measuring process failed: " +
                             child.readAllStandardError().toStdString());
  const QStringList f = QString::fromLatin1(child.readAllStandardOutput()).split(u' ');
  if (f.size() != 6) throw std::runtime_error("startup: the measuring process printed no figures");
  bench::StartupCost c;
  c.startup.ms = f[0].toDouble();
  c.startup.mb = f[1].toDouble();
  c.startup.rows = f[2].toULongLong();
  c.requery.outcome.ms = f[3].toDouble();
  c.requery.outcome.rows = c.startup.rows;
  c.requery.faults = f[4].toLong();
  c.requery.peakMb = f[5].trimmed().toDouble();
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  // The pane is a widget: without a display, Qt's offscreen platform draws it.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const Options o = Parse(app.arguments());
  try {
    const QString file = o.db.isEmpty() ? DemoFile(o) : o.db;
    if (o.startupChild) return RunStartupChild(file);
    const long long records = CountRows(file);
    if (records < 0) Usage("the file holds no J4Protocol table");
    std::fprintf(stderr, "file %s: %lld records, best of %d runs\n", qPrintable(file), records,
                 o.repeat);

    const bench::Statement statements[] = {
        kOpen,
        {"sorted", QStringLiteral("select * from J4Protocol Order By Login,SmType DESC"), {}},
        {"filtered",
         QStringLiteral("select * from J4Protocol Where LogText LIKE ?"),
         {db::Variant("%успешно%")}},
    };
    bench::Ours ours(file);
    // Once untimed, so that every competitor finds the file in the page cache.
    bench::RunRaw(file, statements[0], false);

    std::printf("%-9s %9s %9s %9s %9s %9s %9s %9s\n", "case", "ours_ms", "raw_ms", "qt_ms",
                "ours/raw", "ours_MB", "raw_MB", "qt_MB");
    Line lines[7];
    double storeMb = 0;
    for (int s = 0; s < 3; ++s) {
      const bench::Statement& st = statements[s];
      const bool like = !st.params.empty();
      Line& l = lines[s];
      l.name = st.name;
      for (int r = 0; r < o.repeat; ++r) {
        const bench::Outcome raw = bench::RunRaw(file, st, like);
        const bench::Outcome our = ours.Open(st);
        if (s == 0) storeMb = static_cast<double>(ours.StoreBytes()) / bench::kMB;
        const bench::Outcome qt = bench::RunQt(file, st, like);
        if (our.rows != raw.rows || qt.rows != raw.rows)
          throw std::runtime_error(std::string(st.name) + ": the competitors read different rows");
        bench::KeepLeast(l.raw, raw.ms);
        bench::KeepLeast(l.ours, our.ms);
        bench::KeepLeast(l.qt, qt.ms);
        l.rawMb = raw.mb;
        bench::KeepLeast(l.oursMb, our.mb);
        bench::KeepLeast(l.qtMb, qt.mb);
      }
      Print(l);
    }
    Line& locate = lines[3];
    locate.name = "locate";
    for (int r = 0; r < std::max(o.repeat, 5); ++r) {
      bench::KeepLeast(locate.ours, ours.Locate(statements[0], 5));
    }
    Print(locate);
    const bench::PaneTimes pane = bench::TimePane(o.repeat);
    Line paneLine;
    paneLine.name = "pane_1mb";
    paneLine.ours = std::max({pane.oneLine, pane.noBlanks, pane.shortLines});
    Print(paneLine);

    // The start-up reads the table twice (the open, then the first refresh): two raw reads.
    // Every later refresh is one close and open: one raw read.
    Line& startup = lines[4];
    Line& requery = lines[5];
    startup.name = "startup";
    requery.name = "requery";
    long faults = -1;
    double peakMb = -1;
    for (int r = 0; r < o.repeat; ++r) {
      const bench::Outcome first = bench::RunRaw(file, statements[0], false);
      const bench::Outcome second = bench::RunRaw(file, statements[0], false);
      const bench::StartupCost our = StartupInOwnProcess(file);
      if (our.startup.rows != first.rows)
        throw std::runtime_error("startup: the competitors read different rows");
      bench::KeepLeast(startup.raw, first.ms + second.ms);
      bench::KeepLeast(startup.ours, our.startup.ms);
      startup.rawMb = first.mb;
      bench::KeepLeast(startup.oursMb, our.startup.mb);
      bench::KeepLeast(requery.raw, std::min(first.ms, second.ms));
      bench::KeepLeast(requery.ours, our.requery.outcome.ms);
      bench::KeepLeast(faults, our.requery.faults);
      peakMb = std::max(peakMb, our.requery.peakMb);
    }
    Print(startup);
    Print(requery);

    // The filter as the window sends it, with a typed text of 99,998 '[' (each opens a set
    // that never closes: the pattern compiler's worst case), against the same statement with
    // one '[': what the long pattern adds to the statement, the scan of the table taken out.
    // Neither matches a row.
    Line& likeLong = lines[6];
    likeLong.name = "like_long";
    const auto filter = [&](int brackets) {
      return bench::Statement{
          "like_long",
          statements[2].sql,
          {db::Variant(QStringLiteral("%") + QString(brackets, u'[') + QStringLiteral("%"))}};
    };
    const bench::Statement longPattern = filter(99998), shortPattern = filter(1);
    double longMs = -1, shortMs = -1;
    for (int r = 0; r < o.repeat; ++r) {
      bench::KeepLeast(longMs, ours.Open(longPattern).ms);
      bench::KeepLeast(shortMs, ours.Open(shortPattern).ms);
    }
    likeLong.ours = std::max(0.0, longMs - shortMs);
    Print(likeLong);

    const Line& open = lines[0];
    std::printf(
        "# pane_1mb: one line %.1f ms, one line without blanks %.1f ms, short lines %.1f ms "
        "(target <= 50 ms %s); 4 MB on one line %.1f ms, without blanks %.1f ms\n",
        pane.oneLine, pane.noBlanks, pane.shortLines, paneLine.ours <= 50 ? "ok" : "MISSED",
        pane.oneLine4mb, pane.noBlanks4mb);
    std::printf("# store bytes of the open: %.1f MB; locate is %.2f%% of the open\n", storeMb,
                100.0 * locate.ours / open.ours);
    std::printf(
        "# like_long: the statement took %.2f ms with the long pattern, %.2f ms with "
        "one '['\n",
        longMs, shortMs);
    std::printf(
        "# requery after a start-up in a process of its own: %ld page faults, resident peak %s MB "
        "above the open store\n",
        faults, Figure(peakMb).c_str());
    const auto verdict = [](bool ok) { return ok ? "ok" : "MISSED"; };
    std::printf(
        "# targets: open <=1.2x raw %s, sorted <=0.85x %s, filtered <=1.5x %s, "
        "startup <=1.25x %s, requery <=1.15x %s, locate <2%% of open %s, "
        "memory <1.3x raw+30MB %s and <half of Qt %s, like_long <=50 ms %s\n",
        verdict(open.ours <= 1.2 * open.raw), verdict(lines[1].ours <= 0.85 * lines[1].raw),
        verdict(lines[2].ours <= 1.5 * lines[2].raw), verdict(startup.ours <= 1.25 * startup.raw),
        verdict(requery.ours <= 1.15 * requery.raw), verdict(locate.ours < 0.02 * open.ours),
        verdict(open.oursMb < 1.3 * open.rawMb + 30), verdict(open.oursMb < open.qtMb / 2),
        verdict(likeLong.ours <= 50));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "j4p_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
