/*
 * Gives SQLite connections a LIKE and an object_id that behave as the server's do.
 * RegisterFunctions installs the callbacks, and SQLite then calls them while it runs statements.
 * Like compiles its pattern once and leaves it with the statement for later rows; ObjectId queries
 * the schema tables through the connection that called it. Exceptions are caught in both callbacks
 * and turned into SQL errors, as they must not pass through SQLite's C code.
 */
#include "db/sqlite/SqliteFunctions.h"

#include "db/sqlite/LikePattern.h"
#include "db/sqlite/SqliteStatement.h"

#include <sqlite3.h>

#include <QString>
#include <QStringList>
#include <memory>

namespace db::sqlite {

namespace {

// SQLite calls this when it discards the stored pattern, which it owns from sqlite3_set_auxdata
// on.
void DeletePattern(void* p) {
  delete static_cast<LikePattern*>(p);
}

// SQLite passes the pattern first: "a LIKE b" arrives as like(b, a).
void Like(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // A NULL pattern, value or escape makes the result NULL, not false.
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  try {
    char32_t escape = 0;
    if (argc == 3) {
      const QString e = QString::fromUtf8(
          reinterpret_cast<const char*>(sqlite3_value_text(argv[2])), sqlite3_value_bytes(argv[2]));
      // Counted in code points, so a character that takes two UTF-16 units still passes as one.
      const QList<uint> ucs4 = e.toUcs4();
      if (ucs4.size() != 1)
        return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
      escape = ucs4.front();
    }
    // The compiled pattern lives as long as the statement keeps the same pattern argument.
    auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    // Frees a pattern that SQLite did not keep, once the value has been matched.
    std::unique_ptr<LikePattern> local;
    if (pattern == nullptr || pattern->Escape() != escape) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
      local = std::make_unique<LikePattern>(text, static_cast<size_t>(sqlite3_value_bytes(argv[0])),
                                            escape);
      pattern = local.get();
      // Ownership passes to SQLite here, which may delete the pattern before returning; until the
      // check below, the pointer may only be compared, not followed.
      sqlite3_set_auxdata(ctx, 0, local.release(), DeletePattern);
      // set_auxdata may have dropped it at once; then the pattern serves this call only.
      if (sqlite3_get_auxdata(ctx, 0) != pattern) {
        local = std::make_unique<LikePattern>(
            text, static_cast<size_t>(sqlite3_value_bytes(argv[0])), escape);
        pattern = local.get();
      }
    }
    const auto* value = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    sqlite3_result_int(ctx,
                       pattern->Matches(value, static_cast<size_t>(sqlite3_value_bytes(argv[1]))));
  } catch (...) {
    sqlite3_result_error_nomem(ctx);
  }
}

QString Unquoted(QString part) {
  if (part.size() >= 2 && ((part.front() == u'[' && part.back() == u']') ||
                           (part.front() == u'"' && part.back() == u'"')))
    part = part.mid(1, part.size() - 2);
  return part;
}

void ObjectId(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  try {
    // "tempdb..#Work" splits into "tempdb", "" and "#Work": the last part is the name, the first
    // the database. In "dbo.Orders" the first part is "dbo", so the main schema is searched.
    const QStringList parts =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])))
            .trimmed()
            .split(u'.');
    const QString name = Unquoted(parts.back());
    const QString database = parts.size() > 1 ? Unquoted(parts.front()) : QString();
    const bool temporary = name.startsWith(u'#') ||
                           database.compare(QLatin1String("tempdb"), Qt::CaseInsensitive) == 0;
    // Temporary tables are kept under their folded names (see TsqlBatch).
    SqliteStatement find(
        sqlite3_context_db_handle(ctx),
        temporary ? "SELECT rowid FROM temp.sqlite_master WHERE type IN ('table', 'view') AND "
                    "name = ?1"
                  : "SELECT rowid FROM main.sqlite_master WHERE type IN ('table', 'view') AND "
                    "name = ?1 COLLATE NOCASE");
    // The temporary lookup compares exactly, so "#Work" is bound as "#work"; the main one leaves
    // letter case to NOCASE.
    find.Bind(1, name.startsWith(u'#') ? name.toCaseFolded() : name);
    if (find.Step())
      sqlite3_result_int64(ctx, sqlite3_column_int64(find.Handle(), 0));
    else
      sqlite3_result_null(ctx);
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

}  // namespace

// SQLite runs its LIKE operator through the function "like", so replacing it changes the operator
// too. Both argument counts are needed, as the form with ESCAPE calls the one with three.
void RegisterFunctions(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  if (sqlite3_create_function(db, "like", 2, flags, nullptr, Like, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_create_function(db, "like", 3, flags, nullptr, Like, nullptr, nullptr) != SQLITE_OK ||
      // Not deterministic: its answer changes as tables come and go.
      sqlite3_create_function(db, "object_id", 1, SQLITE_UTF8, nullptr, ObjectId, nullptr,
                              nullptr) != SQLITE_OK)
    SqliteStatement::Fail(db);
}

}  // namespace db::sqlite
