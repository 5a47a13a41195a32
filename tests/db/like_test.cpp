// LIKE on the embedded engine follows the server's rules, not SQLite's own.
#include "support/TempDb.h"

#include "db/Errors.h"
#include "db/sqlite/SqliteDriver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Runs LIKE through db::Driver on a SQLite file and compares the results with fixed expectations.
// The fixture holds one directory and one open driver in static members, so the tests of a suite
// share a single connection. Three case tables feed it: short value and pattern pairs, very long
// patterns, and the text of a filter tried on the Users table. Values and patterns are bound as
// parameters, except in the escape error test, which writes them into the statement. The tests
// only read, so their order does not matter.
class LikeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Each suite built on this fixture runs the set-up again and overwrites the same static
    // pointers. That works because suites run one after another, each with its own tear-down.
    dir_ = new support::TempDir;
    support::MakeDb(dir_->Path("like.db"),
                    "create table Users(Login varchar(32));"
                    "insert into Users values ('o''brien'), ('50%'), ('5050'), ('a_b'),"
                    " ('axb'), ('[x]'), ('x'), (NULL)");
    // The fixture takes ownership as a raw pointer; TearDownTestSuite deletes it.
    driver_ = db::OpenSqlite(dir_->Path("like.db")).release();
  }
  static void TearDownTestSuite() {
    // The reverse of the set-up: the driver goes before the directory that holds its open file.
    delete driver_;
    delete dir_;
  }

  static support::TempDir* dir_;
  static db::Driver* driver_;
};
support::TempDir* LikeTest::dir_ = nullptr;
db::Driver* LikeTest::driver_ = nullptr;

// -1 stands for NULL.
struct LikeCase {
  const char* value;  // nullptr: NULL
  const char* pattern;
  const char* escape;  // nullptr: the two-argument form
  int expected;
};

// Must stay in the namespace of LikeCase, or GoogleTest will not find it. Null pointers are
// replaced because streaming a null char pointer is undefined.
void PrintTo(const LikeCase& c, std::ostream* os) {
  *os << "'" << (c.value ? c.value : "NULL") << "' LIKE '" << (c.pattern ? c.pattern : "NULL")
      << "'" << (c.escape ? " ESCAPE '" : "") << (c.escape ? c.escape : "")
      << (c.escape ? "'" : "");
}

class LikeRules : public LikeTest, public ::testing::WithParamInterface<LikeCase> {};

TEST_P(LikeRules, Match) {
  const LikeCase& c = GetParam();
  // A null pointer becomes an empty Variant, which is NULL, while "" stays a string of no
  // characters. The two expect different results: "" LIKE '%' is 1, NULL LIKE '%' is NULL.
  const auto text = [](const char* s) { return s ? db::Variant(s) : db::Variant(); };
  db::Params params{text(c.value), text(c.pattern)};
  QString sql = QStringLiteral("select ? like ?");
  // The clause and its parameter are added together, so the placeholders always equal the
  // parameters: two without an escape, three with one.
  if (c.escape) {
    sql += QStringLiteral(" escape ?");
    params.push_back(text(c.escape));
  }
  const auto rows = driver_->OpenRowSet(sql, params);
  ASSERT_EQ(rows->RowCount(), 1u);
  if (c.expected < 0) {
    EXPECT_TRUE(rows->Data(0).IsNull(0));
  } else {
    // Stops here on NULL, so that a NULL is not read as a number and taken for a 0.
    ASSERT_FALSE(rows->Data(0).IsNull(0));
    EXPECT_EQ(rows->Data(0).Int(0), c.expected);
  }
}

// With "!" as escape, "10!%%" is the text 10, a literal percent sign, then a wildcard: "10% off"
// matches, and "100 off" fails at its third character.
INSTANTIATE_TEST_SUITE_P(
    Cases, LikeRules,
    ::testing::Values(
        // letter case, every alphabet
        LikeCase{"ABC", "abc", nullptr, 1}, LikeCase{"ИВАНОВ", "%иван%", nullptr, 1},
        LikeCase{"иванов", "%ИВАН%", nullptr, 1}, LikeCase{"ЁЛКА", "ёл%", nullptr, 1},
        LikeCase{"ΣΟΦΊΑ", "%σοφ%", nullptr, 1}, LikeCase{"Петров", "%иван%", nullptr, 0},
        LikeCase{"Ärger", "ä%", nullptr, 1},
        // % and _
        LikeCase{"abbbc", "a%c", nullptr, 1}, LikeCase{"abbbd", "a%c", nullptr, 0},
        LikeCase{"abc", "a_c", nullptr, 1}, LikeCase{"ac", "a_c", nullptr, 0},
        LikeCase{"abbc", "a_c", nullptr, 0}, LikeCase{"жук", "ж_к", nullptr, 1},
        LikeCase{"", "%", nullptr, 1}, LikeCase{"", "_", nullptr, 0},
        LikeCase{"mississippi", "%iss%ipp_", nullptr, 1},
        LikeCase{"mississippi", "%iss%ppx%", nullptr, 0},
        // sets
        LikeCase{"bx", "[abc]x", nullptr, 1}, LikeCase{"dx", "[abc]x", nullptr, 0},
        LikeCase{"C1", "[a-f]1", nullptr, 1}, LikeCase{"g1", "[a-f]1", nullptr, 0},
        LikeCase{"dx", "[^abc]x", nullptr, 1}, LikeCase{"Ax", "[^abc]x", nullptr, 0},
        LikeCase{"-", "[-x]", nullptr, 1}, LikeCase{"X", "[-x]", nullptr, 1},
        LikeCase{"y", "[-x]", nullptr, 0}, LikeCase{"[", "[[]", nullptr, 1},
        LikeCase{"a[b", "%[[]%", nullptr, 1}, LikeCase{"50%", "50[%]", nullptr, 1},
        LikeCase{"500", "50[%]", nullptr, 0}, LikeCase{"a_b", "a[_]b", nullptr, 1},
        LikeCase{"axb", "a[_]b", nullptr, 0}, LikeCase{"Б", "[а-я]", nullptr, 1},
        // blanks: those after the value do not count, those of the pattern do
        LikeCase{"abc  ", "abc", nullptr, 1}, LikeCase{"abc", "abc ", nullptr, 0},
        LikeCase{"abc ", "abc ", nullptr, 1}, LikeCase{" abc", "abc", nullptr, 0},
        LikeCase{"a c", "%a c%", nullptr, 1},
        // a quote is a character like any other
        LikeCase{"O'Brien", "%o'b%", nullptr, 1},
        // NULL never matches
        LikeCase{nullptr, "%", nullptr, -1}, LikeCase{"x", nullptr, nullptr, -1},
        // the escape character
        LikeCase{"10% off", "10!%%", "!", 1}, LikeCase{"100 off", "10!%%", "!", 0},
        LikeCase{"a_c", "a!_c", "!", 1}, LikeCase{"abc", "a!_c", "!", 0},
        LikeCase{"a[c", "a![c", "!", 1}, LikeCase{"a!c", "a!!c", "!", 1},
        LikeCase{"x", "x", "\\", 1}, LikeCase{"x", nullptr, "!", -1},
        LikeCase{"x", "x", nullptr, 1}));

// Patterns of many '[' that never close, each of which once made the compiler search the rest
// of the pattern: with 200,000 of them a statement took many seconds.
struct LongCase {
  // Also becomes the test's name through the generator below, so it must be unique and hold only
  // letters, digits and underscores.
  const char* name;
  std::string value;
  std::string pattern;
  int expected;
};

// Prints the name alone; the strings can be 200,000 characters long.
void PrintTo(const LongCase& c, std::ostream* os) {
  *os << c.name;
}

class LongPatterns : public LikeTest, public ::testing::WithParamInterface<LongCase> {};

TEST_P(LongPatterns, Match) {
  const LongCase& c = GetParam();
  const auto rows = driver_->OpenRowSet(QStringLiteral("select ? like ?"),
                                        {db::Variant(QString::fromStdString(c.value)),
                                         db::Variant(QString::fromStdString(c.pattern))});
  ASSERT_EQ(rows->RowCount(), 1u);
  EXPECT_EQ(rows->Data(0).Int(0), c.expected);
}

std::string Repeat(const std::string& unit, size_t times) {
  std::string s;
  s.reserve(unit.size() * times);
  for (size_t i = 0; i < times; ++i) s += unit;
  return s;
}

// Divisible by 4, so the halves and quarters taken below are exact.
constexpr size_t kLong = 200000;

// In UnclosedSetsAmongWildcards each "_[%" needs one character, a '[' and any run after it. The
// 50,000 units find enough among the 100,000 "a[" pairs. In ClosedAtTheEndIsOneSet the first '['
// opens a set whose members are the other brackets, so it takes exactly one '['.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongPatterns,
    ::testing::Values(
        LongCase{"UnclosedSetsAreLiterals", Repeat("[", kLong), Repeat("[", kLong), 1},
        LongCase{"OneShortOfTheLiterals", Repeat("[", kLong - 1), Repeat("[", kLong), 0},
        LongCase{"AsTheFilterSendsThem", "x" + Repeat("[", kLong) + "y",
                 "%" + Repeat("[", kLong) + "%", 1},
        LongCase{"TheFilterFindsNoneInAShortValue", "[[[", "%" + Repeat("[", kLong) + "%", 0},
        LongCase{"ClosedAtTheEndIsOneSet", "[", Repeat("[", kLong) + "]", 1},
        LongCase{"OneSetTakesOneCharacter", "[[", Repeat("[", kLong) + "]", 0},
        LongCase{"UnclosedNegatedSets", Repeat("[^", kLong / 2), Repeat("[^", kLong / 2), 1},
        LongCase{"UnclosedSetsAmongWildcards", Repeat("a[", kLong / 2),
                 Repeat("_[%", kLong / 4) + "%", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LikeTest, EscapeMustBeOneCharacter) {
  try {
    driver_->OpenRowSet(QStringLiteral("select 'a' like 'a' escape '!!'"), {});
    // Reached only when nothing was thrown; without it the test would pass in silence.
    FAIL() << "a two-character escape was taken";
  } catch (const db::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "ESCAPE expression must be a single character");
  }
}

// The filter's form: the user's text between two '%', as a parameter.
struct FilterCase {
  // Goes into the pattern as it is, so %, _ and [ typed by the user keep their special meaning.
  const char* typed;
  const char* expected;  // the matching logins in order, joined by '|'
};

void PrintTo(const FilterCase& c, std::ostream* os) {
  *os << "typed '" << c.typed << "'";
}

class FilterText : public LikeTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterText, MatchesAsPattern) {
  const auto rows = driver_->OpenRowSet(
      QStringLiteral("select Login from Users where Login LIKE ? order by Login"),
      {db::Variant(QStringLiteral("%") + QString::fromUtf8(GetParam().typed) +
                   QStringLiteral("%"))});
  // The comparison depends on order by Login: '%' sorts before '0', hence "50%|5050".
  QStringList logins;
  for (size_t i = 0; i < rows->RowCount(); ++i) logins << rows->Data(0).Text(i);
  EXPECT_EQ(logins.join(u'|'), QString::fromUtf8(GetParam().expected));
}

// "[x]" is a set, so it finds every login with an x in it, while "[[]" finds only the one with a
// bracket. Empty text gives "%%", which returns seven of the eight rows: the NULL login never
// matches.
INSTANTIATE_TEST_SUITE_P(Cases, FilterText,
                         ::testing::Values(FilterCase{"'", "o'brien"}, FilterCase{"O'B", "o'brien"},
                                           FilterCase{"0%", "50%|5050"},
                                           FilterCase{"a_b", "a_b|axb"}, FilterCase{"[_]", "a_b"},
                                           FilterCase{"[x]", "[x]|axb|x"}, FilterCase{"[[]", "[x]"},
                                           FilterCase{"", "50%|5050|[x]|a_b|axb|o'brien|x"}));

}  // namespace
