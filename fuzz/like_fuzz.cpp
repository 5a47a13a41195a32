// The LIKE matcher against a plain backtracking matcher of the same rules, written from them
// alone: '%' any run, '_' any one, "[abc]", "[a-f]", "[^abc]" (a '[' with no ']' after it is
// itself), the escape character, letter case ignored for every alphabet, trailing blanks of the
// value not counting.
//
// Input: one byte choosing the escape character, then the pattern, then values, split by 0xFF
// (a byte no UTF-8 text holds). Every value is matched against one compiled pattern, so that
// what it keeps from value to value is tried too.

#include "db/sqlite/LikePattern.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Long enough for every rule and their mixtures; short enough for the reference's table.
constexpr size_t kMaxChars = 100;

constexpr char32_t kEscapes[] = {0, '\\', '!', '%', '_', '[', ']', '^', '-', 'a', U'Я'};

char32_t Fold(char32_t c) {
  return QChar::toCaseFolded(c);
}

class Reference {
 public:
  Reference(const std::u32string& pattern, char32_t escape) : p_(pattern), escape_(escape) {}

  bool Matches(const std::u32string& value) {
    size_t significant = value.size();
    while (significant > 0 && value[significant - 1] == U' ') --significant;
    for (size_t end = significant; end <= value.size(); ++end)
      if (MatchesWhole(value.substr(0, end))) return true;
    return false;
  }

 private:
  bool MatchesWhole(const std::u32string& v) {
    v_ = &v;
    known_.assign((p_.size() + 1) * (v.size() + 1), -1);
    return Match(0, 0);
  }

  // Whether p_[i..] matches (*v_)[j..]; each answer is kept, so that runs of '%' stay cheap.
  bool Match(size_t i, size_t j) {
    signed char& known = known_[i * (v_->size() + 1) + j];
    if (known < 0) known = Step(i, j) ? 1 : 0;
    return known == 1;
  }

  bool Step(size_t i, size_t j) {
    const std::u32string& v = *v_;
    const size_t n = p_.size();
    if (i == n) return j == v.size();
    const char32_t c = p_[i];
    if (escape_ != 0 && c == escape_ && i + 1 < n)
      return j < v.size() && Fold(v[j]) == Fold(p_[i + 1]) && Match(i + 2, j + 1);
    if (c == U'%') return Match(i + 1, j) || (j < v.size() && Match(i, j + 1));
    if (c == U'_') return j < v.size() && Match(i + 1, j + 1);
    if (c == U'[') {
      size_t first = i + 1;
      const bool negated = first < n && p_[first] == U'^';
      if (negated) ++first;
      const size_t close = p_.find(U']', first);
      if (close != std::u32string::npos) {
        if (j >= v.size()) return false;
        const char32_t x = Fold(v[j]);
        bool in = false;
        for (size_t k = first; k < close;) {
          if (k + 2 < close && p_[k + 1] == U'-') {
            in = in || (x >= Fold(p_[k]) && x <= Fold(p_[k + 2]));
            k += 3;
          } else {
            in = in || x == Fold(p_[k]);
            ++k;
          }
        }
        return in != negated && Match(close + 1, j + 1);
      }
    }
    return j < v.size() && Fold(v[j]) == Fold(c) && Match(i + 1, j + 1);
  }

  const std::u32string& p_;
  char32_t escape_;
  const std::u32string* v_ = nullptr;
  std::vector<signed char> known_;
};

std::u32string Chars(const QString& s) {
  const QList<uint> ucs4 = s.toUcs4();
  return std::u32string(ucs4.begin(), ucs4.end());
}

void Print(const char* what, const QByteArray& utf8) {
  std::fprintf(stderr, "%s: '%s' (%d bytes)\n", what, utf8.constData(),
               static_cast<int>(utf8.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char32_t escape = kEscapes[data[0] % std::size(kEscapes)];
  const QList<QByteArray> parts =
      QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1))
          .split('\xFF');
  // Values reach the matcher as SQLite's UTF-8 text: damaged bytes are made U+FFFD first.
  const QString patternText = QString::fromUtf8(parts.front());
  const std::u32string pattern = Chars(patternText);
  if (pattern.size() > kMaxChars) return 0;
  const QByteArray patternUtf8 = patternText.toUtf8();
  const db::sqlite::LikePattern compiled(patternUtf8.constData(),
                                         static_cast<size_t>(patternUtf8.size()), escape);
  Reference reference(pattern, escape);
  for (qsizetype k = 1; k < parts.size(); ++k) {
    const QString valueText = QString::fromUtf8(parts[k]);
    const std::u32string value = Chars(valueText);
    if (value.size() > kMaxChars) continue;
    const QByteArray valueUtf8 = valueText.toUtf8();
    const bool got = compiled.Matches(valueUtf8.constData(), static_cast<size_t>(valueUtf8.size()));
    const bool expected = reference.Matches(value);
    if (got != expected) {
      Print("pattern", patternUtf8);
      Print("value", valueUtf8);
      std::fprintf(stderr, "escape U+%04X: the matcher says %s, the rules say %s\n",
                   static_cast<unsigned>(escape), got ? "match" : "no match",
                   expected ? "match" : "no match");
      std::abort();
    }
  }
  return 0;
}
