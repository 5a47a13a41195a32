#pragma once

struct sqlite3;

namespace db::sqlite {

/// Puts the server's functions on a connection: like(pattern, value[, escape]) with the
/// server's LIKE rules (see LikePattern) and OBJECT_ID(name), which gives an object's id or
/// NULL; "#name" and "tempdb.." names are looked up among the session's temporary tables.
void RegisterFunctions(sqlite3* db);

}  // namespace db::sqlite
