// The column store, values and date-times where they can go wrong: parsing, milliseconds,
// NULL against empty text, conversions.
#include "db/RowSet.h"
#include "db/DateTime.h"
#include "db/Errors.h"
#include "db/Variant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using db::Column;
using db::ColumnType;
using db::DateTime;
using db::Variant;

// The parts matter for valid texts alone; a refused text leaves them as {} and the test returns
// before it reads them.
struct ParseCase {
  const char* text;
  bool valid;
  DateTime::Parts parts;
};

// Leaving out the table gives a column with an empty baseTable, which is how the tests describe a
// computed column.
db::ColumnInfo Info(const char* name, ColumnType type, const char* table = "") {
  db::ColumnInfo info;
  info.name = QString::fromUtf8(name);
  info.type = type;
  info.baseTable = QString::fromUtf8(table);
  return info;
}

// googletest finds this through the namespace of its argument, so it must stay beside ParseCase;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << "'" << c.text << "'";
}

class ParseIso : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseIso, Reads) {
  const ParseCase& c = GetParam();
  const auto parsed = DateTime::ParseIso(c.text, std::strlen(c.text));
  // This has to be fatal: going on with an empty result where a date was expected would
  // dereference nothing below.
  ASSERT_EQ(parsed.has_value(), c.valid);
  if (!c.valid) return;
  const DateTime::Parts p = parsed->ToParts();
  EXPECT_EQ(p.year, c.parts.year);
  EXPECT_EQ(p.month, c.parts.month);
  EXPECT_EQ(p.day, c.parts.day);
  EXPECT_EQ(p.hour, c.parts.hour);
  EXPECT_EQ(p.minute, c.parts.minute);
  EXPECT_EQ(p.second, c.parts.second);
  EXPECT_EQ(p.msec, c.parts.msec);
  // The QString overload must agree with the one for bytes. Latin-1 is enough here because the
  // case texts are plain ASCII.
  EXPECT_EQ(DateTime::ParseIso(QString::fromLatin1(c.text)), parsed);
}

// A fraction is scaled by its place, so ".4" means 400 ms and not 4. Missing seconds, or a missing
// time, read as zero, but a separator with nothing after it ("2024-03-01 " or "10:20:30.") is
// refused. 2024-02-29 and 2023-02-29 check the leap year from both sides, and 1899-12-29 23:59:59
// lies one second before the zero date.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseIso,
    ::testing::Values(ParseCase{"2024-03-01 10:20:30.456", true, {2024, 3, 1, 10, 20, 30, 456}},
                      ParseCase{"2024-03-01 10:20:30.4", true, {2024, 3, 1, 10, 20, 30, 400}},
                      // further digits are cut off, not rounded
                      ParseCase{"2024-03-01 10:20:30.4569", true, {2024, 3, 1, 10, 20, 30, 456}},
                      ParseCase{"2024-03-01T10:20", true, {2024, 3, 1, 10, 20, 0, 0}},
                      ParseCase{"2024-02-29", true, {2024, 2, 29, 0, 0, 0, 0}},
                      ParseCase{"1899-12-29 23:59:59", true, {1899, 12, 29, 23, 59, 59, 0}},
                      ParseCase{"2023-02-29", false, {}}, ParseCase{"2024-13-01", false, {}},
                      ParseCase{"2024-03-01 24:00", false, {}},
                      ParseCase{"2024-03-01 10:60", false, {}}, ParseCase{"2024-03-01 ", false, {}},
                      ParseCase{"24-03-01", false, {}},
                      ParseCase{"2024-03-01 10:20:30.", false, {}},
                      ParseCase{"2024/03/01", false, {}}, ParseCase{"yesterday", false, {}},
                      ParseCase{"", false, {}}));

TEST(DateTimeValue, ZeroDateAndDays) {
  // Zero milliseconds is midnight of 1899-12-30; the day counts below start from there too.
  EXPECT_EQ(DateTime::FromParts(1899, 12, 30).msecs, 0);
  EXPECT_EQ(DateTime::FromDays(1.5), DateTime::FromParts(1899, 12, 31, 12));
  // Before the zero date the fraction still counts forward from that day's midnight.
  EXPECT_EQ(DateTime::FromDays(-1.25), DateTime::FromParts(1899, 12, 29, 6));
  // The way back must use the same rule: day -1 with a quarter of a day gives -1.25. Plain
  // arithmetic would give -0.75 for this moment.
  EXPECT_DOUBLE_EQ(DateTime::FromParts(1899, 12, 29, 6).ToDays(), -1.25);
  const DateTime d = DateTime::FromParts(2024, 3, 1, 10, 20, 30, 456);
  // A double near 45352 days is much finer than a millisecond, but the product can land just below
  // a whole number. The conversion has to round to the nearest millisecond, or 456 could come back
  // as 455.
  EXPECT_EQ(DateTime::FromDays(d.ToDays()), d);
}

TEST(DateTimeValue, TextAndTruncation) {
  const DateTime d = DateTime::FromParts(2024, 3, 1, 10, 20, 30, 456);
  // Milliseconds are written when there are some; the truncated value on the next line has none
  // and its text ends at the seconds, without ".000".
  EXPECT_EQ(d.ToIsoText(), "2024-03-01 10:20:30.456");
  EXPECT_EQ(d.TruncatedToSecond().ToIsoText(), "2024-03-01 10:20:30");
  // Before the zero date, truncation must still go back in time. Dividing a negative count with
  // C++'s rounding toward zero would give 06:00:01 instead of 06:00:00.
  EXPECT_EQ(DateTime::FromParts(1899, 12, 29, 6, 0, 0, 999).TruncatedToSecond(),
            DateTime::FromParts(1899, 12, 29, 6));
}

TEST(VariantValue, NullIsNoText) {
  try {
    Variant().ToString();
    FAIL() << "NULL became text";
  } catch (const db::EVariantTypeCastError& e) {
    // The message names both the kind held and the kind asked for, so a caller can tell a NULL
    // from a value of the wrong kind.
    EXPECT_EQ(e.Message(), "Could not convert variant of type (Null) into type (String)");
  }
  // Even a null QString makes a String value. NULL comes from the default constructor, and the two
  // must not compare equal.
  EXPECT_EQ(Variant(QString()).ToString(), "");
  EXPECT_FALSE(Variant(QString()).IsNull());
  EXPECT_NE(Variant(QString()), Variant());
}

TEST(VariantValue, ToString) {
  EXPECT_EQ(Variant(int64_t{-12345678901}).ToString(), "-12345678901");
  EXPECT_EQ(Variant(1.5).ToString(), "1.5");
  // In binary the sum is 0.30000000000000004; the text has fewer digits than an exact round trip
  // needs, so that noise does not show.
  EXPECT_EQ(Variant(0.1 + 0.2).ToString(), "0.3");
  EXPECT_EQ(Variant(DateTime::FromParts(2024, 1, 2)).ToString(), "2024-01-02 00:00:00");
}

TEST(ColumnStore, NullStaysApartFromEmptyText) {
  Column c(ColumnType::String);
  // Length zero is still a value: it must not be taken for a missing one.
  c.AppendUtf8("", 0);
  c.AppendNull();
  c.AppendText(QStringLiteral("Привет"));
  ASSERT_EQ(c.Size(), 3u);
  EXPECT_FALSE(c.IsNull(0));
  EXPECT_EQ(c.Get(0), Variant(QString()));
  EXPECT_TRUE(c.IsNull(1));
  EXPECT_TRUE(c.Get(1).IsNull());
  // The null QString keeps the difference visible to callers that ask for text and never look at
  // IsNull.
  EXPECT_TRUE(c.Text(1).isNull());
  EXPECT_EQ(c.Text(2), "Привет");
  // The new text is longer than the empty one it replaces, so it cannot be written over the old
  // bytes; row 2 must survive that.
  c.Set(0, Variant(QStringLiteral("longer now")));
  c.Set(2, Variant());
  EXPECT_EQ(c.Text(0), "longer now");
  EXPECT_TRUE(c.IsNull(2));
  // Setting a value on a NULL row has to clear the null mark as well as store the text.
  c.Set(2, Variant(QStringLiteral("back")));
  EXPECT_EQ(c.Text(2), "back");
}

TEST(ColumnStore, AppendConvertsToTheColumnKind) {
  Column ints(ColumnType::Integer);
  // Spaces around a number are ignored, and below a float with a whole value is taken as an
  // integer.
  ints.Append(Variant(QStringLiteral(" 42 ")));
  ints.Append(Variant(2.0));
  EXPECT_EQ(ints.Int(0), 42);
  EXPECT_EQ(ints.Int(1), 2);
  try {
    ints.Append(Variant(QStringLiteral("x")));
    FAIL() << "'x' became a number";
  } catch (const db::EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), "Could not convert variant of type (String) into type (Int64)");
  }
  // The failed append must not leave a half-made row; the count stays at the two good values.
  EXPECT_EQ(ints.Size(), 2u);

  Column dates(ColumnType::DateTime);
  dates.Append(Variant(QStringLiteral("2024-03-01 10:20:30.456")));
  EXPECT_EQ(dates.Date(0), DateTime::FromParts(2024, 3, 1, 10, 20, 30, 456));
  EXPECT_EQ(dates.Text(0), "2024-03-01 10:20:30.456");

  Column texts(ColumnType::WideString);
  texts.Append(Variant(7));
  EXPECT_EQ(texts.Text(0), "7");
}

// The store grows in chunks of rows and blocks of text; values on both sides of each seam must
// read back as written, and a replaced value must land where it belongs.
constexpr size_t kChunkRows = db::ChunkedVector<int64_t>::kChunkSize;

// The value of row `row` in a column of `type`; every seventh row NULL.
Variant ValueOfRow(ColumnType type, size_t row) {
  // Rows 3, 10, 17 and so on are NULL. The pattern of seven also means that a row and its
  // successor are never both NULL.
  if (row % 7 == 3) return Variant();
  const auto n = static_cast<int64_t>(row);
  switch (type) {
    case ColumnType::Integer:
      // Row 0 gives -5, so a negative number is covered too, and the large step keeps neighbouring
      // rows far apart.
      return Variant(n * 1000003 - 5);
    case ColumnType::Float:
      // A quarter is exact in binary, so the values can be compared for equality without a
      // tolerance.
      return Variant(static_cast<double>(n) + 0.25);
    case ColumnType::DateTime:
      // A step of 1001 ms moves both the second and the millisecond, so a lost fraction shows up
      // from row to row.
      return Variant(DateTime{DateTime::FromParts(2024, 1, 9, 8).msecs + n * 1001});
    default:
      // The text is repeated 0 to 4 times: row 7 gives "row 7 row 7 ", while rows 0 and 5 give
      // empty text that must stay apart from NULL.
      return Variant(QStringLiteral("row %1 ").arg(row).repeated(static_cast<int>(row % 5)));
  }
}

class ChunkSeams : public ::testing::TestWithParam<ColumnType> {};

TEST_P(ChunkSeams, ValuesReadBackOnBothSidesOfEachChunk) {
  const ColumnType type = GetParam();
  Column c(type);
  // Two full chunks and ten rows of a third, so two seams are crossed.
  const size_t rows = 2 * kChunkRows + 10;
  for (size_t r = 0; r < rows; ++r) c.Append(ValueOfRow(type, r));
  ASSERT_EQ(c.Size(), rows);
  for (size_t r = 0; r < rows; ++r) {
    const Variant want = ValueOfRow(type, r);
    ASSERT_EQ(c.IsNull(r), want.IsNull()) << "row " << r;
    ASSERT_EQ(c.Get(r), want) << "row " << r;
  }

  // Replacing values after the store has grown: the first chunk (moved while it grew), both
  // sides of a seam, the last row; the neighbours keep theirs.
  const size_t targets[] = {0, 3, kChunkRows - 1, kChunkRows, 2 * kChunkRows, rows - 1};
  // Each target takes the value of the row after it, so a write that went nowhere is noticed. Row
  // 3 turns from NULL into the value of row 4.
  for (size_t r : targets) c.Set(r, ValueOfRow(type, r + 1));
  // The opposite change, from a value to NULL, on a row that is not among the targets.
  c.Set(5, Variant());
  for (size_t r = 0; r < rows; ++r) {
    const bool replaced = std::find(std::begin(targets), std::end(targets), r) != std::end(targets);
    const Variant want = r == 5 ? Variant() : ValueOfRow(type, replaced ? r + 1 : r);
    ASSERT_EQ(c.Get(r), want) << "row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChunkSeams,
                         ::testing::Values(ColumnType::Integer, ColumnType::Float,
                                           ColumnType::DateTime, ColumnType::WideString),
                         [](const auto& info) {
                           // The kind's name becomes part of the test name, so it may hold only
                           // letters, digits and underscores and must differ between kinds.
                           return std::string(db::ColumnTypeName(info.param));
                         });

// A text of `length` bytes that differs from row to row and along its length.
std::string TextOf(size_t row, size_t length) {
  std::string text(length, ' ');
  // The letter moves on every 97 bytes and starts 7 letters later for the next row: row 0 begins
  // with 'a', row 1 with 'h'. Text read from a wrong offset or block therefore seldom matches.
  for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + (row * 7 + i / 97) % 26);
  return text;
}

TEST(TextBlocks, TextsNeverStraddleAndLargeOnesGetTheirOwnBlock) {
  constexpr size_t kBlock = db::TextArena::kBlockBytes;
  Column c(ColumnType::String);
  std::vector<std::string> want;
  const auto add = [&](std::string text) {
    // The append comes before the move, because the move may empty the text.
    c.AppendUtf8(text.data(), text.size());
    want.push_back(std::move(text));
  };
  // Small texts through the first block's growth and over two block ends, a text larger than
  // a block in the middle, an empty text and a NULL, then more small texts.
  size_t bytes = 0;
  for (size_t r = 0; bytes < 2 * kBlock + kBlock / 2; ++r) {
    // Lengths run from 300 to 1999 bytes, so block ends are met at uneven places.
    add(TextOf(r, 300 + r % 1700));
    bytes += want.back().size();
    // This lands in row 5001, right after the small text of row 5000, and is not counted in
    // `bytes`. The replacement below relies on that row number, so the loop must get past 5000.
    if (r == 5000) add(TextOf(r, kBlock + kBlock / 3));
  }
  add(std::string());
  c.AppendNull();
  // An empty entry stands for the NULL, which keeps the row numbers of both sides equal; Utf8 of a
  // NULL is expected to be empty too.
  want.emplace_back();
  for (size_t r = 0; r < 100; ++r) add(TextOf(r + 77, 1000));

  ASSERT_EQ(c.Size(), want.size());
  // One hundred texts follow the NULL, so it sits 101 places before the end.
  const size_t nullRow = want.size() - 101;
  for (size_t r = 0; r < want.size(); ++r) {
    ASSERT_EQ(c.IsNull(r), r == nullRow) << "row " << r;
    ASSERT_EQ(c.Utf8(r), want[r]) << "row " << r;
  }
  // Compact: the texts, one partly filled block and the spans, not a doubled arena.
  size_t total = 0;
  for (const std::string& t : want) total += t.size();
  // The allowance is 16 bytes a row for the spans and 1 MiB for the rest.
  EXPECT_LT(c.MemoryBytes(), total + kBlock + want.size() * 16 + (1 << 20));

  // Replaced texts go to the arena's end, a large one again to a block of its own.
  const std::string large = TextOf(9, 2 * kBlock + 1);
  c.Set(1, Variant(QString::fromStdString(large)));
  c.Set(5001, Variant(QStringLiteral("short now")));
  c.Set(nullRow, Variant(QStringLiteral("Привет")));
  EXPECT_EQ(c.Utf8(1), large);
  EXPECT_EQ(c.Text(5001), "short now");
  EXPECT_EQ(c.Text(nullRow), "Привет");
  // The neighbours of rows 1 and 5001, and the last row, must keep their texts after the
  // replacements.
  for (size_t r : {size_t{0}, size_t{2}, size_t{5000}, size_t{5002}, want.size() - 1})
    EXPECT_EQ(c.Utf8(r), want[r]) << "row " << r;
}

TEST(RowSetStore, FailedRowLeavesNothingBehind) {
  db::RowSet rows({Info("Login", ColumnType::String), Info("Oper", ColumnType::Integer)});
  rows.AppendRow({Variant("a"), Variant(1)});
  // The first value fits its column and the second fails, so a column-by-column append has to undo
  // "b" before the error leaves.
  EXPECT_THROW(rows.AppendRow({Variant("b"), Variant("not a number")}), db::EVariantTypeCastError);
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(rows.Data(0).Size(), 1u);
  EXPECT_EQ(rows.Data(1).Size(), 1u);
  // If "b" had stayed behind, this row's NULL would land one row lower than its number 2.
  rows.AppendRow({Variant(), Variant(2)});
  EXPECT_TRUE(rows.Data(0).IsNull(1));
  EXPECT_EQ(rows.Data(1).Int(1), 2);
}

TEST(RowSetStore, NamesAndBaseTable) {
  const db::ColumnInfo login = Info("Login", ColumnType::String, "J4Protocol");
  db::ColumnInfo oper = Info("Oper_vid", ColumnType::String);
  const db::ColumnInfo calc = Info("Total", ColumnType::Integer);
  db::RowSet one({login, oper, calc});
  // Names match without regard to case but only as a whole: "Oper" does not find "Oper_vid" and
  // gives -1.
  EXPECT_EQ(one.IndexOf(QStringLiteral("LOGIN")), 0);
  EXPECT_EQ(one.IndexOf(QStringLiteral("oper_VID")), 1);
  EXPECT_EQ(one.IndexOf(QStringLiteral("Oper")), -1);
  // Columns without a table do not count, so the one table named by Login is the answer.
  EXPECT_EQ(one.BaseTable(), "J4Protocol");
  oper.baseTable = QStringLiteral("#oper_name");
  // With two different tables there is no single base table, and the answer is empty text.
  EXPECT_EQ(db::RowSet({login, oper}).BaseTable(), "");
  EXPECT_STREQ(db::ColumnTypeName(ColumnType::WideString), "WideString");
  EXPECT_STREQ(db::ColumnTypeName(ColumnType::DateTime), "DateTime");
}

}  // namespace
