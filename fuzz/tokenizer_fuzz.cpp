// The SQL tokenizer and the batch splitter on any text. The tokens must cover the text exactly,
// one after the other; the only failure is EDatabaseError; what the splitter makes of a batch
// must itself read as tokens again, holding as many '?' markers as it says.

#include "db/Errors.h"
#include "db/sql/SqlTokenizer.h"
#include "db/sqlite/TsqlBatch.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using db::sql::Token;
using db::sql::TokenKind;

[[noreturn]] void Fail(const char* what, const QByteArray& text) {
  std::fprintf(stderr, "%s\ntext: '%s'\n", what, text.constData());
  std::abort();
}

// Tokens of `text`, checked to cover it; false when it does not read (an unclosed literal).
bool Tokens(const QByteArray& text, std::vector<Token>& tokens) {
  try {
    tokens = db::sql::Tokenize(text);
  } catch (const db::EDatabaseError&) {
    return false;
  }
  int at = 0;
  for (const Token& t : tokens) {
    if (t.begin != at || t.length <= 0) Fail("the tokens do not follow one another", text);
    at += t.length;
    if (t.kind == TokenKind::QuotedName) {
      const char open = text[t.begin];
      const char close = text[t.begin + t.length - 1];
      if (t.length < 2 || (open == '[' ? close != ']' : open != '"' || close != '"'))
        Fail("a quoted name is not closed by its quote", text);
      db::sql::UnquotedName(text, t);
    }
    if (t.kind == TokenKind::Param && text[t.begin] != '?') Fail("a marker is no '?'", text);
  }
  if (at != text.size()) Fail("the tokens do not cover the text", text);
  return true;
}

void CheckTranslated(const db::sqlite::SqlText& sql, const QByteArray& batch) {
  std::vector<Token> tokens;
  if (!Tokens(sql.sql, tokens))
    Fail("a translated statement does not read", sql.sql + "\nbatch: " + batch);
  int markers = 0;
  for (const Token& t : tokens) markers += t.kind == TokenKind::Param;
  if (markers != sql.parameters) Fail("the markers are miscounted", sql.sql + "\nbatch: " + batch);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  std::vector<Token> tokens;
  Tokens(bytes, tokens);

  // Batches reach the splitter as text: damaged bytes are U+FFFD by then.
  const QString batch = QString::fromUtf8(bytes);
  std::vector<db::sqlite::BatchStatement> statements;
  try {
    statements = db::sqlite::ParseBatch(batch);
  } catch (const db::EDatabaseError&) {
    return 0;
  }
  const QByteArray utf8 = batch.toUtf8();
  for (const db::sqlite::BatchStatement& s : statements) {
    for (const db::sqlite::SqlText& c : s.conditions) CheckTranslated(c, utf8);
    CheckTranslated(s.body, utf8);
  }
  return 0;
}
