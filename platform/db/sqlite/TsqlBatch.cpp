/*
 * Turns a batch of SQL text into a list of statements SQLite can prepare one by one. ParseBatch
 * tokenizes the UTF-8 bytes, cuts the tokens into ranges at outer-level keywords and semicolons,
 * and passes each range to Translate, which rewrites names, strings and comments and counts the
 * markers. An "if" range yields no statement of its own but a condition on the next one. Tokens
 * hold offsets into the byte array, so text and tokens have to be passed on together.
 */
#include "db/sqlite/TsqlBatch.h"

#include "db/Errors.h"
#include "db/sql/SqlTokenizer.h"

#include <cstring>

namespace db::sqlite {

namespace {

using sql::Token;
using sql::TokenKind;

// Matches whole unquoted words without regard to case. The length test keeps a longer word that
// merely starts with the keyword from matching, and the kind test does the same for a quoted name
// such as [select].
bool WordIs(const QByteArray& text, const Token& t, const char* word) {
  const int n = static_cast<int>(std::strlen(word));
  return t.kind == TokenKind::Word && t.length == n &&
         qstrnicmp(text.constData() + t.begin, word, static_cast<size_t>(n)) == 0;
}

bool IsStatementKeyword(const QByteArray& text, const Token& t) {
  static const char* const kKeywords[] = {"select", "insert", "update", "delete",
                                          "create", "drop",   "if"};
  for (const char* k : kKeywords)
    if (WordIs(text, t, k)) return true;
  return false;
}

// Whether a statement keyword belongs to the statement before it rather than starting one:
// "insert ... select", "union select", "create view v as select", "drop table if exists".
bool ContinuesStatement(const QByteArray& text, const std::vector<Token>& tokens,
                        const std::vector<int>& statement, const Token& keyword) {
  // Nothing precedes the keyword, so there is nothing to close; blanks and comments before it stay
  // in its range.
  if (statement.empty()) return true;
  const Token& prev = tokens[static_cast<size_t>(statement.back())];
  if (WordIs(text, keyword, "select")) {
    for (const char* w : {"union", "all", "except", "intersect", "as"})
      if (WordIs(text, prev, w)) return true;
    // "insert ... select" until the insert has its values or its select.
    if (WordIs(text, tokens[static_cast<size_t>(statement.front())], "insert")) {
      // In "insert into t select 1 select 2" the first select finds neither word and belongs to
      // the insert; the second finds the first and starts a new statement.
      for (int index : statement) {
        const Token& t = tokens[static_cast<size_t>(index)];
        if (WordIs(text, t, "values") || WordIs(text, t, "select")) return false;
      }
      return true;
    }
    return false;
  }
  if (WordIs(text, keyword, "if"))
    for (const char* w : {"table", "index", "view", "trigger"})
      if (WordIs(text, prev, w)) return true;
  return false;
}

QByteArray TempTableName(const QByteArray& name) {
  if (name.startsWith("##"))
    throw EDatabaseError(QStringLiteral("Global temporary tables are not supported: %1")
                             .arg(QString::fromUtf8(name)));
  // Temporary table names are compared without regard to case: keep them folded.
  QByteArray folded = QString::fromUtf8(name).toCaseFolded().toUtf8();
  // A quote inside the name is doubled so that it cannot end the quoted name early. #Tmp and
  // [#TMP] both come out as temp."#tmp".
  folded.replace("\"", "\"\"");
  return "temp.\"" + folded + '"';
}

// The SQLite text of tokens[from, to) of the statement.
SqlText Translate(const QByteArray& text, const std::vector<Token>& tokens, int from, int to) {
  SqlText out;
  for (int i = from; i < to; ++i) {
    const Token& t = tokens[static_cast<size_t>(i)];
    const QByteArray raw = text.mid(t.begin, t.length);
    switch (t.kind) {
      case TokenKind::Comment:
        out.sql += ' ';
        break;
      case TokenKind::Word:
        out.sql += raw.startsWith('#') ? TempTableName(raw) : raw;
        break;
      case TokenKind::QuotedName: {
        QByteArray name = sql::UnquotedName(text, t);
        if (name.startsWith('#')) {
          out.sql += TempTableName(name);
        } else {
          name.replace("\"", "\"\"");
          out.sql += '"' + name + '"';
        }
        break;
      }
      case TokenKind::NString:
        out.sql += raw.mid(1);
        break;
      case TokenKind::Param:
        ++out.parameters;
        out.sql += raw;
        break;
      default:
        out.sql += raw;
        break;
    }
  }
  return out;
}

}  // namespace

std::vector<BatchStatement> ParseBatch(const QString& batch) {
  const QByteArray text = batch.toUtf8();
  const std::vector<Token> tokens = sql::Tokenize(text);

  // First the statements as ranges of tokens, split at statement keywords and ';'.
  struct Range {
    int from, to;
    int first;  // the statement's keyword
  };
  std::vector<Range> ranges;
  std::vector<int> significant;  // indexes of the current statement's non-blank tokens
  int start = 0;
  int depth = 0;
  // Ends the current range before token `end`. A stretch of only blanks and comments adds no
  // range, yet start still moves on, so "select 1;; select 2" gives two ranges.
  const auto close = [&](int end) {
    if (!significant.empty()) ranges.push_back(Range{start, end, significant.front()});
    significant.clear();
    start = end;
  };
  for (int i = 0; i < static_cast<int>(tokens.size()); ++i) {
    const Token& t = tokens[static_cast<size_t>(i)];
    if (t.kind == TokenKind::Space || t.kind == TokenKind::Comment) continue;
    if (t.kind == TokenKind::Punct && text[t.begin] == '(') ++depth;
    // The depth never drops below zero; a stray ')' would otherwise keep it off zero and stop all
    // later splitting.
    if (t.kind == TokenKind::Punct && text[t.begin] == ')' && depth > 0) --depth;
    if (depth == 0 && t.kind == TokenKind::Semicolon) {
      close(i);
      start = i + 1;
      continue;
    }
    // Closing comes before the push below, so the keyword becomes the first token of the new
    // range. At a greater depth it belongs to a subquery, as in "if exists (select ...)".
    if (depth == 0 && IsStatementKeyword(text, t) &&
        !ContinuesStatement(text, tokens, significant, t))
      close(i);
    significant.push_back(i);
  }
  close(static_cast<int>(tokens.size()));

  // Then each "if" becomes a condition of the statement that follows it.
  std::vector<BatchStatement> statements;
  // Gathers conditions until a statement takes them: "if a if b delete ..." gives one delete with
  // two conditions.
  BatchStatement pending;
  for (const Range& r : ranges) {
    const Token& keyword = tokens[static_cast<size_t>(r.first)];
    if (!WordIs(text, keyword, "if")) {
      pending.body = Translate(text, tokens, r.from, r.to);
      pending.countsRows = WordIs(text, keyword, "insert") || WordIs(text, keyword, "update") ||
                           WordIs(text, keyword, "delete");
      statements.push_back(std::move(pending));
      // A moved-from object has no dependable content, so the next statement starts from a fresh
      // one.
      pending = BatchStatement();
      continue;
    }
    SqlText condition = Translate(text, tokens, r.first + 1, r.to);
    if (condition.sql.trimmed().isEmpty())
      throw EDatabaseError(QStringLiteral("Incorrect syntax near 'if': no condition."));
    // CASE makes any condition a one-row query; a condition that evaluates to NULL falls to ELSE
    // and counts as 0.
    condition.sql = "SELECT CASE WHEN " + condition.sql + " THEN 1 ELSE 0 END";
    pending.conditions.push_back(std::move(condition));
  }
  if (!pending.conditions.empty())
    throw EDatabaseError(QStringLiteral("Incorrect syntax near 'if': no statement follows."));
  return statements;
}

// Statements whose conditions may fail are counted too, because SqliteSession::Run checks the
// total before running anything and steps over the values of skipped parts.
size_t MarkerCount(const std::vector<BatchStatement>& statements) {
  size_t markers = 0;
  for (const BatchStatement& s : statements) {
    for (const SqlText& c : s.conditions) markers += static_cast<size_t>(c.parameters);
    markers += static_cast<size_t>(s.body.parameters);
  }
  return markers;
}

}  // namespace db::sqlite
