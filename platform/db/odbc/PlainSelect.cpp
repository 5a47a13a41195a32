#include "db/odbc/PlainSelect.h"

#include "db/Errors.h"
#include "db/sql/SqlTokenizer.h"

#include <QByteArray>
#include <QSet>

namespace db::odbc {

namespace {

using sql::TokenKind;

struct Tok {
  TokenKind kind;
  QByteArray text;
  QByteArray upper;  ///< of a Word
};

// Words that begin a statement or a clause: none of them may be an alias, and after the
// table none but WHERE and ORDER BY may follow outside parentheses.
const QSet<QByteArray>& Keywords() {
  static const QSet<QByteArray> words = {
      "ALTER",       "AS",      "BACKUP",   "BEGIN",     "BULK",        "CHECKPOINT", "CLOSE",
      "COMMIT",      "COMPUTE", "CREATE",   "CROSS",     "DBCC",        "DEALLOCATE", "DECLARE",
      "DELETE",      "DENY",    "DROP",     "ELSE",      "END",         "EXCEPT",     "EXEC",
      "EXECUTE",     "FETCH",   "FOR",      "FROM",      "FULL",        "GOTO",       "GRANT",
      "GROUP",       "HAVING",  "IF",       "INNER",     "INSERT",      "INTERSECT",  "INTO",
      "JOIN",        "KILL",    "LEFT",     "MERGE",     "OPEN",        "OPTION",     "ORDER",
      "OUTER",       "PIVOT",   "PRINT",    "RAISERROR", "RECONFIGURE", "RESTORE",    "RETURN",
      "REVOKE",      "RIGHT",   "ROLLBACK", "SAVE",      "SELECT",      "SET",        "SHUTDOWN",
      "TABLESAMPLE", "THROW",   "TRUNCATE", "UNION",     "UNPIVOT",     "UPDATE",     "USE",
      "WAITFOR",     "WHERE",   "WHILE",    "WITH",      "APPLY",       "OFFSET"};
  return words;
}

// Of those, what may stand outside parentheses after WHERE or ORDER BY began.
bool AllowedInTail(const QByteArray& upper) {
  return upper == "ORDER" || upper == "END" || upper == "ELSE" || upper == "AS";
}

bool IsName(const Tok& t) {
  return (t.kind == TokenKind::Word && !Keywords().contains(t.upper) && !t.text.startsWith('@')) ||
         t.kind == TokenKind::QuotedName;
}

bool IsPunct(const Tok& t, char c) {
  return t.kind == TokenKind::Punct && t.text.size() == 1 && t.text[0] == c;
}

bool IsWord(const Tok& t, const char* w) {
  return t.kind == TokenKind::Word && t.upper == w;
}

QString NameOf(const Tok& t) {
  if (t.kind != TokenKind::QuotedName) return QString::fromUtf8(t.text);
  sql::Token token{t.kind, 0, static_cast<int>(t.text.size())};
  return QString::fromUtf8(sql::UnquotedName(t.text, token));
}

// One item of the select list: the column it reads ("" for an expression) and its name.
void ReadItem(const std::vector<Tok>& item, PlainSelect& out, bool& hasStar) {
  const size_t n = item.size();
  hasStar = (n == 1 && IsPunct(item[0], '*')) ||
            (n == 3 && IsName(item[0]) && IsPunct(item[1], '.') && IsPunct(item[2], '*'));
  QString column;
  size_t used = 0;
  if (!hasStar && n >= 3 && IsName(item[0]) && IsPunct(item[1], '.') && IsName(item[2])) {
    column = NameOf(item[2]);
    used = 3;
  } else if (!hasStar && n >= 1 && IsName(item[0])) {
    column = NameOf(item[0]);
    used = 1;
  }
  QString name = column;
  if (used == 0 || n == used) {
    // a bare column, or no column at all
  } else if (n == used + 2 && IsWord(item[used], "AS") && IsName(item[used + 1])) {
    name = NameOf(item[used + 1]);
  } else if (n == used + 1 && IsName(item[used])) {
    name = NameOf(item[used]);
  } else {
    column.clear();  // an expression that begins with a name
    name.clear();
  }
  out.columns.push_back(column);
  out.names.push_back(name);
}

}  // namespace

std::optional<PlainSelect> ParsePlainSelect(const QString& sql) {
  std::vector<Tok> t;
  try {
    const QByteArray utf8 = sql.toUtf8();
    for (const sql::Token& token : sql::Tokenize(utf8)) {
      if (token.kind == TokenKind::Space || token.kind == TokenKind::Comment) continue;
      const QByteArray text = utf8.mid(token.begin, token.length);
      t.push_back(
          Tok{token.kind, text, token.kind == TokenKind::Word ? text.toUpper() : QByteArray()});
    }
  } catch (const EDatabaseError&) {
    return std::nullopt;  // the server will say what is wrong with it
  }
  // A statement ends at its last token, or at a ';' that nothing follows.
  while (!t.empty() && t.back().kind == TokenKind::Semicolon) t.pop_back();
  const size_t n = t.size();
  size_t p = 0;
  if (p >= n || !IsWord(t[p], "SELECT")) return std::nullopt;
  ++p;
  if (p < n && IsWord(t[p], "ALL")) ++p;
  if (p < n && (IsWord(t[p], "DISTINCT") || IsWord(t[p], "TOP"))) return std::nullopt;

  PlainSelect result;
  std::vector<std::vector<Tok>> items(1);
  int depth = 0;
  for (; p < n; ++p) {
    const Tok& tok = t[p];
    if (tok.kind == TokenKind::Semicolon) return std::nullopt;
    if (IsPunct(tok, '(')) ++depth;
    if (IsPunct(tok, ')')) --depth;
    if (depth == 0) {
      if (IsWord(tok, "FROM")) break;
      if (IsWord(tok, "INTO") || IsWord(tok, "SELECT")) return std::nullopt;
      if (IsPunct(tok, ',')) {
        items.emplace_back();
        continue;
      }
    }
    items.back().push_back(tok);
  }
  if (p >= n || depth != 0) return std::nullopt;
  ++p;  // FROM

  if (p >= n || !IsName(t[p])) return std::nullopt;
  result.table = NameOf(t[p]);
  ++p;
  if (p < n && IsPunct(t[p], '.')) return std::nullopt;
  QString alias;
  if (p + 1 < n && IsWord(t[p], "AS") && IsName(t[p + 1])) {
    alias = NameOf(t[p + 1]);
    p += 2;
  } else if (p < n && IsName(t[p])) {
    alias = NameOf(t[p]);
    ++p;
  }
  if (p < n) {
    if (!IsWord(t[p], "WHERE") && !IsWord(t[p], "ORDER")) return std::nullopt;
    for (++p; p < n; ++p) {
      const Tok& tok = t[p];
      if (tok.kind == TokenKind::Semicolon) return std::nullopt;
      if (IsPunct(tok, '(')) ++depth;
      if (IsPunct(tok, ')')) --depth;
      if (depth < 0) return std::nullopt;
      if (depth == 0 && tok.kind == TokenKind::Word && Keywords().contains(tok.upper) &&
          !AllowedInTail(tok.upper))
        return std::nullopt;
    }
    if (depth != 0) return std::nullopt;
  }

  bool anyStar = false;
  for (const std::vector<Tok>& item : items) {
    bool star = false;
    ReadItem(item, result, star);
    anyStar = anyStar || star;
  }
  if (anyStar) {
    // A star beside other items gives columns this cannot count; only a lone one is used.
    if (items.size() != 1) return std::nullopt;
    result.star = true;
    result.columns.clear();
    result.names.clear();
  }
  (void)alias;  // columns qualified by it or by the table both read this one table
  return result;
}

}  // namespace db::odbc
