/*
 * Cuts statement text into adjoining tokens in one pass from left to right. Tokenize chooses the
 * kind from the first byte or two, moves past the token's end and records the span; spaces and
 * comments are recorded as well. Tokens hold offsets, not text, so UnquotedName needs the same
 * text again.
 */
#include "db/sql/SqlTokenizer.h"

#include "db/Errors.h"

namespace db::sql {

namespace {

bool IsWordStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '#' || c == '@' ||
         c >= 0x80;  // names may hold any letter of UTF-8
}

bool IsWordPart(unsigned char c) {
  return IsWordStart(c) || (c >= '0' && c <= '9') || c == '$';
}

bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

bool IsSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The message quotes everything after the opening mark, up to the end of the text.
[[noreturn]] void Unclosed(const QByteArray& text, int begin) {
  throw EDatabaseError(QStringLiteral("Unclosed quotation mark after the character string '%1'.")
                           .arg(QString::fromUtf8(text.mid(begin + 1))));
}

// End of a literal or name opened at `begin` and closed by `close`, a doubled `close` standing
// for itself.
int QuotedEnd(const QByteArray& text, int begin, char close) {
  // For 'it''s' opened at 0, the pair at 3 and 4 is stepped over and the quote at 6 closes it,
  // giving 7, one past the end.
  const int n = static_cast<int>(text.size());
  for (int i = begin + 1; i < n; ++i) {
    if (text[i] != close) continue;
    if (i + 1 < n && text[i + 1] == close) {
      ++i;
      continue;
    }
    return i + 1;
  }
  Unclosed(text, begin);
}

}  // namespace

std::vector<Token> Tokenize(const QByteArray& text) {
  std::vector<Token> tokens;
  const int n = static_cast<int>(text.size());
  // Reads as 0 past the end, which is no digit, word part or quote, so looking ahead needs no
  // check of its own and the number loops stop there.
  const auto at = [&](int i) -> unsigned char {
    return i < n ? static_cast<unsigned char>(text[i]) : 0;
  };
  int i = 0;
  while (i < n) {
    const int begin = i;
    const unsigned char c = at(i);
    TokenKind kind;
    if (IsSpace(c)) {
      kind = TokenKind::Space;
      while (i < n && IsSpace(at(i))) ++i;
    } else if (c == '-' && at(i + 1) == '-') {
      kind = TokenKind::Comment;
      while (i < n && at(i) != '\n') ++i;
    } else if (c == '/' && at(i + 1) == '*') {
      kind = TokenKind::Comment;
      // The first pass takes the opening mark and raises the depth to 1, so the loop ends at the
      // mark that closes the outermost comment.
      int depth = 0;
      do {
        if (i >= n) throw EDatabaseError(QStringLiteral("Missing end comment mark '*/'."));
        if (at(i) == '/' && at(i + 1) == '*') {
          ++depth;
          i += 2;
        } else if (at(i) == '*' && at(i + 1) == '/') {
          --depth;
          i += 2;
        } else {
          ++i;
        }
      } while (depth > 0);
    } else if (c == '\'') {
      kind = TokenKind::String;
      i = QuotedEnd(text, i, '\'');
    } else if ((c == 'N' || c == 'n') && at(i + 1) == '\'') {
      kind = TokenKind::NString;
      // The search starts at the quote, but the token still begins at the N.
      i = QuotedEnd(text, i + 1, '\'');
    } else if (c == '"') {
      kind = TokenKind::QuotedName;
      i = QuotedEnd(text, i, '"');
    } else if (c == '[') {
      kind = TokenKind::QuotedName;
      i = QuotedEnd(text, i, ']');
    } else if (IsDigit(c) || (c == '.' && IsDigit(at(i + 1)))) {
      kind = TokenKind::Number;
      while (IsDigit(at(i)) || at(i) == '.') ++i;
      // A sign belongs to the number only when a digit follows it: "1.5e-3" is one token, while
      // "1-2" is three.
      if ((at(i) == 'e' || at(i) == 'E') &&
          (IsDigit(at(i + 1)) || ((at(i + 1) == '+' || at(i + 1) == '-') && IsDigit(at(i + 2)))))
        i += 2;
      while (IsWordPart(at(i))) ++i;  // exponent digits, 0x hexadecimals
    } else if (IsWordStart(c)) {
      kind = TokenKind::Word;
      while (i < n && IsWordPart(at(i))) ++i;
    } else {
      // Operators are not joined, so ">=" gives two Punct tokens.
      kind = c == '?' ? TokenKind::Param : c == ';' ? TokenKind::Semicolon : TokenKind::Punct;
      ++i;
    }
    tokens.push_back(Token{kind, begin, i - begin});
  }
  return tokens;
}

// Expects a QuotedName token, whose two delimiters are cut off by position; [a]]b] gives a]b.
QByteArray UnquotedName(const QByteArray& text, const Token& token) {
  const char close = text[token.begin] == '[' ? ']' : '"';
  QByteArray name = text.mid(token.begin + 1, token.length - 2);
  name.replace(QByteArray(2, close), QByteArray(1, close));
  return name;
}

}  // namespace db::sql
