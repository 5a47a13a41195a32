#include "db/sqlite/LikePattern.h"

#include <QChar>
#include <array>
#include <cstring>

namespace db::sqlite {

namespace {

constexpr char32_t kTableEnd = 0x800;  // every character of one or two UTF-8 bytes

const std::array<char32_t, kTableEnd>& FoldTable() {
  static const std::array<char32_t, kTableEnd> table = [] {
    std::array<char32_t, kTableEnd> t{};
    for (char32_t c = 0; c < kTableEnd; ++c) t[c] = QChar::toCaseFolded(c);
    return t;
  }();
  return table;
}

// Decodes one UTF-8 character at p (p < end); a malformed byte reads as U+FFFD.
char32_t Decode(const unsigned char*& p, const unsigned char* end) {
  const unsigned char b = *p++;
  if (b < 0x80) return b;
  int extra;
  char32_t c;
  if ((b & 0xE0) == 0xC0) {
    extra = 1;
    c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2;
    c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3;
    c = b & 0x07;
  } else {
    return 0xFFFD;
  }
  if (end - p < extra) return 0xFFFD;
  for (int i = 0; i < extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (p[i] & 0x3F);
  }
  p += extra;
  return c;
}

// Writes the UTF-8 bytes of c at out; returns the end of what it wrote.
char* Encode(char32_t c, char* out) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::u32string DecodeAll(const char* utf8, size_t length) {
  std::u32string out;
  auto p = reinterpret_cast<const unsigned char*>(utf8);
  const auto end = p + length;
  while (p < end) out += Decode(p, end);
  return out;
}

}  // namespace

char32_t LikePattern::Fold(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c < kTableEnd) return FoldTable()[c];
  return QChar::toCaseFolded(c);
}

LikePattern::LikePattern(const char* utf8, size_t length, char32_t escape) : escape_(escape) {
  const std::u32string p = DecodeAll(utf8, length);
  const size_t n = p.size();
  // Where the first ']' at or after each position stands (n: none), so that a '[' finds its
  // end without a search: searching anew for every '[' made a pattern of many unclosed '['
  // take time in the square of its length.
  std::vector<size_t> nextClose(n + 1, n);
  for (size_t k = n; k-- > 0;) nextClose[k] = p[k] == U']' ? k : nextClose[k + 1];
  for (size_t i = 0; i < n; ++i) {
    const char32_t c = p[i];
    if (escape != 0 && c == escape && i + 1 < n) {
      elements_.push_back(Element{Op::Literal, false, Fold(p[++i]), 0, 0});
    } else if (c == '%') {
      if (elements_.empty() || elements_.back().op != Op::AnyRun)
        elements_.push_back(Element{Op::AnyRun, false, 0, 0, 0});
    } else if (c == '_') {
      elements_.push_back(Element{Op::AnyOne, false, 0, 0, 0});
    } else if (c == '[' && nextClose[i + 1 + (i + 1 < n && p[i + 1] == '^')] < n) {
      size_t j = i + 1;
      const bool negated = p[j] == '^';
      if (negated) ++j;
      const size_t close = nextClose[j];
      const unsigned begin = static_cast<unsigned>(ranges_.size());
      for (; j < close; ++j) {
        if (j + 2 < close && p[j + 1] == '-') {
          ranges_.push_back(Range{Fold(p[j]), Fold(p[j + 2])});
          j += 2;
        } else {
          ranges_.push_back(Range{Fold(p[j]), Fold(p[j])});
        }
      }
      elements_.push_back(
          Element{Op::Set, negated, 0, begin, static_cast<unsigned>(ranges_.size())});
      i = close;
    } else {
      elements_.push_back(Element{Op::Literal, false, Fold(c), 0, 0});
    }
  }

  // The filter's usual form, '%text%', needs no more than a substring search.
  if (elements_.size() >= 3 && elements_.front().op == Op::AnyRun &&
      elements_.back().op == Op::AnyRun) {
    containsOnly_ = true;
    for (size_t i = 1; i + 1 < elements_.size(); ++i) {
      if (elements_[i].op != Op::Literal) {
        containsOnly_ = false;
        needle_.clear();
        break;
      }
      char bytes[4];
      needle_.append(bytes, static_cast<size_t>(Encode(elements_[i].ch, bytes) - bytes));
    }
  }
}

bool LikePattern::MatchOne(const Element& e, char32_t c) const {
  switch (e.op) {
    case Op::Literal:
      return e.ch == c;
    case Op::AnyOne:
      return true;
    case Op::Set: {
      bool in = false;
      for (unsigned r = e.setBegin; r < e.setEnd && !in; ++r)
        in = c >= ranges_[r].low && c <= ranges_[r].high;
      return in != e.negated;
    }
    case Op::AnyRun:
      break;
  }
  return false;
}

// Whether the pattern matches the first `length` characters of folded_ exactly: the classic
// wildcard walk, going back to the last '%' on a mismatch (each other element takes exactly
// one character, so the last '%' is the only one worth widening).
bool LikePattern::MatchPrefix(size_t length) const {
  const size_t count = elements_.size();
  size_t p = 0, v = 0;
  size_t starP = count, starV = 0;
  while (v < length) {
    if (p < count && elements_[p].op == Op::AnyRun) {
      starP = p++;
      starV = v;
    } else if (p < count && MatchOne(elements_[p], folded_[v])) {
      ++p;
      ++v;
    } else if (starP != count) {
      p = starP + 1;
      v = ++starV;
    } else {
      return false;
    }
  }
  while (p < count && elements_[p].op == Op::AnyRun) ++p;
  return p == count;
}

bool LikePattern::Matches(const char* utf8, size_t length) const {
  auto p = reinterpret_cast<const unsigned char*>(utf8);
  const auto end = p + length;
  if (containsOnly_) {
    // A folded character takes at most three times the bytes it came from (a malformed byte
    // becomes U+FFFD).
    if (foldedBytes_.size() < 3 * length) foldedBytes_.resize(3 * length);
    char* out = foldedBytes_.data();
    const auto& table = FoldTable();
    while (p < end) {
      const unsigned char b = *p;
      if (b < 0x80) {
        *out++ = static_cast<char>((b >= 'A' && b <= 'Z') ? b + 32 : b);
        ++p;
        continue;
      }
      char32_t c;
      if ((b & 0xE0) == 0xC0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
        // Latin, Greek, Cyrillic: the common case, straight from the table.
        c = table[((b & 0x1Fu) << 6) | (p[1] & 0x3Fu)];
        p += 2;
      } else {
        c = Fold(Decode(p, end));
      }
      out = Encode(c, out);
    }
    const size_t size = static_cast<size_t>(out - foldedBytes_.data());
    return size >= needle_.size() &&
           memmem(foldedBytes_.data(), size, needle_.data(), needle_.size()) != nullptr;
  }
  folded_.clear();
  while (p < end) folded_ += Fold(Decode(p, end));
  size_t significant = folded_.size();
  while (significant > 0 && folded_[significant - 1] == U' ') --significant;
  for (size_t n = folded_.size();; --n) {
    if (MatchPrefix(n)) return true;
    if (n == significant) return false;
  }
}

}  // namespace db::sqlite
