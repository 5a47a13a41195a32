#pragma once

#include "db/Variant.h"

#include <QString>
#include <memory>

namespace bench {

/// One statement every competitor runs on the same file.
struct Statement {
  const char* name;
  QString sql;
  db::Params params;
};

struct Outcome {
  double ms = 0;
  double mb = 0;  ///< see each competitor for what its figure counts
  size_t rows = 0;
};

/// What one re-query of ours costs besides its time.
struct RequeryCost {
  Outcome outcome;
  long faults = 0;     ///< minor page faults during the close and the open
  double peakMb = -1;  ///< the resident set's peak above what it held before; -1 unknown
};

/// The engine's limit: prepare, bind, then step through every row reading each column in its
/// native type, keeping nothing. Its `mb` is the size of the values as the engine hands them
/// over (8 bytes per number, the UTF-8 bytes of a text): the least any client store holds.
/// With `serverLike` the connection gets our LIKE (the server's rules), which the other two
/// competitors use too.
Outcome RunRaw(const QString& file, const Statement& statement, bool serverLike);

/// Qt's QSqlQueryModel over the QSQLITE driver, fetched to the end (fetchMore until done). Its
/// `mb` is the growth of the resident set while the model holds the rows.
Outcome RunQt(const QString& file, const Statement& statement, bool serverLike);

struct StartupCost {
  Outcome startup;
  RequeryCost requery;
};

/// Our TADOQuery, set up as the audit window sets it up: the nine persistent fields, the two
/// lookup queries with the window's batches (opened once, beforehand). Its `mb` is the growth
/// of the resident set while the query is open.
class Ours {
 public:
  explicit Ours(const QString& file);
  ~Ours();
  Outcome Open(const Statement& statement);
  /// What the window's start-up does, on a connection of its own: connect, run both lookup
  /// batches, open the audit query on `statement`, then close and open it again as the first
  /// refresh does, and return to the kept record with Locate; its `mb` is the growth of the
  /// resident set over all of it. Then one more close and open, as the next refresh does.
  /// Meant for a process of its own, as the program's start-up is: the allocator's state
  /// left by other work would change what the reopens cost.
  static StartupCost StartupAndRequery(const QString& file, const Statement& statement);
  /// Opens `statement`, then times a Locate of the key of the record `fromEnd` records before
  /// the last one, starting from the first record.
  double Locate(const Statement& statement, int fromEnd);
  /// Bytes of the open store, for the record.
  size_t StoreBytes() const;

 private:
  struct Parts;
  /// What the window opens before its audit query: the connection and both lookup batches.
  static void OpenConnectionAndLookups(Parts& p);
  void Connect();

  QString file_;
  std::unique_ptr<Parts> p_;
};

}  // namespace bench
