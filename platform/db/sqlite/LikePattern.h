#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace db::sqlite {

/// A LIKE pattern with the server's rules, compiled once and matched against many values:
/// '%' any run of characters, '_' any one, "[abc]", "[a-f]", "[^abc]" sets ('-' first or last
/// and '[' inside a set stand for themselves), and an optional escape character that makes the
/// next one literal. Letter case is ignored for every alphabet. Trailing blanks of the value
/// do not count (the value matches when it does with any of them cut off); those of the
/// pattern do.
class LikePattern {
 public:
  /// `escape` is 0 for none.
  LikePattern(const char* utf8, size_t length, char32_t escape);

  char32_t Escape() const { return escape_; }
  bool Matches(const char* utf8, size_t length) const;

  /// Simple case folding of one character; a table for Latin, Greek and Cyrillic.
  static char32_t Fold(char32_t c);

 private:
  enum class Op : unsigned char { Literal, AnyOne, AnyRun, Set };
  struct Element {
    Op op;
    bool negated;
    char32_t ch;                // Literal: the folded character
    unsigned setBegin, setEnd;  // Set: its ranges in ranges_
  };
  struct Range {
    char32_t low, high;
  };

  bool MatchOne(const Element& e, char32_t c) const;
  bool MatchPrefix(size_t length) const;

  char32_t escape_;
  std::vector<Element> elements_;
  std::vector<Range> ranges_;
  // '%text%': a search of the folded text in the folded value, as UTF-8 bytes.
  bool containsOnly_ = false;
  std::string needle_;
  // Scratch for the folded value, reused from value to value.
  mutable std::string foldedBytes_;
  mutable std::u32string folded_;
};

}  // namespace db::sqlite
