#pragma once

#include <QByteArray>
#include <vector>

namespace db::sql {

/// The lexical units of the server's dialect: what the embedded engine's translation and the
/// ODBC driver's reading of a plain select must tell apart.
enum class TokenKind {
  Space,
  Comment,     ///< -- to the end of the line, or /* */ (nested, as the server allows)
  Word,        ///< keyword or bare name; may begin with '#' (temporary table) or '@'
  QuotedName,  ///< "name" or [name]
  String,      ///< '...' with '' standing for one quote
  NString,     ///< N'...'
  Number,
  Param,  ///< ?
  Punct,  ///< any other single character
  Semicolon,
};

struct Token {
  TokenKind kind;
  int begin;   ///< byte offset in the UTF-8 text
  int length;  ///< bytes
};

/// Splits UTF-8 statement text into tokens covering it completely. An unclosed literal, name
/// or comment is an EDatabaseError.
std::vector<Token> Tokenize(const QByteArray& text);

/// The name inside a QuotedName token, its doubled closing quotes made single.
QByteArray UnquotedName(const QByteArray& text, const Token& token);

}  // namespace db::sql
