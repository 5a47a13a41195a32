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

/// The engine's limit: prepare, bind, then step through every row reading each column in its
/// native type, keeping nothing. Its `mb` is the size of the values as the engine hands them
/// over (8 bytes per number, the UTF-8 bytes of a text): the least any client store holds.
/// With `serverLike` the connection gets our LIKE (the server's rules), which the other two
/// competitors use too.
Outcome RunRaw(const QString& file, const Statement& statement, bool serverLike);

/// Qt's QSqlQueryModel over the QSQLITE driver, fetched to the end (fetchMore until done). Its
/// `mb` is the growth of the resident set while the model holds the rows.
Outcome RunQt(const QString& file, const Statement& statement, bool serverLike);

/// Our TADOQuery, set up as the audit window sets it up: the nine persistent fields, the two
/// lookup queries (opened once, beforehand). Its `mb` is the growth of the resident set while
/// the query is open.
class Ours {
 public:
  explicit Ours(const QString& file);
  ~Ours();
  Outcome Open(const Statement& statement);
  /// Opens `statement`, then times a Locate of the key of the record `fromEnd` records before
  /// the last one, starting from the first record.
  double Locate(const Statement& statement, int fromEnd);
  /// Bytes of the open store, for the record.
  size_t StoreBytes() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> p_;
};

}  // namespace bench
