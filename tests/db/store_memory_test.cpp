// A store's large blocks, kept when it goes for the next store of the same data set: what is
// kept and taken again, and that a store made of reused blocks holds its own values only.
#include "dataset_support.h"

#include "db/ADOConnection.h"
#include "db/ADOQuery.h"
#include "db/RowSet.h"
#include "db/StoreMemory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using db::ColumnType;

constexpr size_t kBig = db::StoreMemory::kKeptFrom * 8;

TEST(StoreMemory, KeepsLargeBlocksBySizeUntilReleased) {
  db::StoreMemory memory;
  void* block = memory.Take(kBig);
  memory.Give(block, kBig);
  EXPECT_EQ(memory.KeptBytes(), kBig);

  void* other = memory.Take(kBig * 2);  // no kept block of that size
  EXPECT_NE(other, block);
  EXPECT_EQ(memory.ReusedBytes(), 0u);
  memory.Give(other, kBig * 2);
  EXPECT_EQ(memory.KeptBytes(), kBig * 3);

  EXPECT_EQ(memory.Take(kBig), block);
  EXPECT_EQ(memory.ReusedBytes(), kBig);
  EXPECT_EQ(memory.KeptBytes(), kBig * 2);
  memory.Give(block, kBig);
  memory.Release();
  EXPECT_EQ(memory.KeptBytes(), 0u);
  void* fresh = memory.Take(kBig);  // a new one: nothing is kept any more
  EXPECT_NE(fresh, nullptr);
  EXPECT_EQ(memory.ReusedBytes(), kBig);
  memory.Give(fresh, kBig);  // for the memory to free when it goes
}

TEST(StoreMemory, AGrowingBlockTakesTheSmallestKeptOneInItsRange) {
  db::StoreMemory memory;
  void* small = memory.Take(kBig);
  void* large = memory.Take(kBig * 4);
  void* huge = memory.Take(kBig * 16);
  memory.Give(huge, kBig * 16);
  memory.Give(large, kBig * 4);
  memory.Give(small, kBig);

  const db::StoreMemory::Taken taken = memory.Take(kBig * 2, kBig * 16);
  EXPECT_EQ(taken.block, large);
  EXPECT_EQ(taken.bytes, kBig * 4);
  EXPECT_TRUE(taken.reused);
  // Nothing kept in range: a new block of the least size.
  const size_t newBefore = memory.NewBytes();
  const db::StoreMemory::Taken fresh = memory.Take(kBig * 2, kBig * 2);
  EXPECT_FALSE(fresh.reused);
  EXPECT_EQ(fresh.bytes, kBig * 2);
  EXPECT_EQ(memory.NewBytes(), newBefore + kBig * 2);
  EXPECT_EQ(memory.KeptBytes(), kBig * 17);
  memory.Give(taken.block, taken.bytes);
  memory.Give(fresh.block, fresh.bytes);
}

TEST(StoreMemory, APartlyFilledBlockIsTakenAfterTheFilledOnes) {
  db::StoreMemory memory;
  void* first = memory.Take(kBig);
  void* partly = memory.Take(kBig);
  void* last = memory.Take(kBig);
  memory.Give(first, kBig);
  memory.Give(partly, kBig, /*filled=*/false);
  memory.Give(last, kBig);
  EXPECT_EQ(memory.Take(kBig), last);
  EXPECT_EQ(memory.Take(kBig), first);
  EXPECT_EQ(memory.Take(kBig), partly);
  for (void* block : {first, partly, last}) memory.Give(block, kBig);
}

TEST(StoreMemory, SmallBlocksGoBackToTheHeap) {
  db::StoreMemory memory;
  { const db::StoreBlock small(&memory, db::StoreMemory::kKeptFrom - 1); }
  EXPECT_EQ(memory.KeptBytes(), 0u);
  { const db::StoreBlock large(&memory, db::StoreMemory::kKeptFrom); }
  EXPECT_EQ(memory.KeptBytes(), db::StoreMemory::kKeptFrom);
}

db::ColumnInfo Info(const char* name, ColumnType type) {
  db::ColumnInfo info;
  info.name = QString::fromUtf8(name);
  info.type = type;
  return info;
}

std::string TextOf(size_t row, int seed) {
  return "text " + std::to_string(row * 31 + static_cast<size_t>(seed)) +
         std::string(row % 40, 'x');
}

constexpr size_t kRows = 300000;  // several whole chunks and text blocks per column

// Rows whose NULLs and values depend on `seed`, so that a store read over another's blocks
// shows any value or NULL mark left from the other.
std::unique_ptr<db::RowSet> Fill(int seed) {
  auto rows = std::make_unique<db::RowSet>(
      std::vector<db::ColumnInfo>{Info("n", ColumnType::Integer), Info("t", ColumnType::String)});
  for (size_t r = 0; r < kRows; ++r) {
    if (r % 7 == static_cast<size_t>(seed)) {
      rows->Data(0).AppendNull();
      rows->Data(1).AppendNull();
    } else {
      rows->Data(0).AppendInt(static_cast<int64_t>(r) * seed);
      const std::string text = TextOf(r, seed);
      rows->Data(1).AppendUtf8(text.data(), text.size());
    }
    rows->RowAppended();
  }
  return rows;
}

void Check(const db::RowSet& rows, int seed) {
  ASSERT_EQ(rows.RowCount(), kRows);
  for (size_t r = 0; r < kRows; ++r) {
    const bool null = r % 7 == static_cast<size_t>(seed);
    ASSERT_EQ(rows.Data(0).IsNull(r), null) << r;
    ASSERT_EQ(rows.Data(1).IsNull(r), null) << r;
    if (null) continue;
    ASSERT_EQ(rows.Data(0).Int(r), static_cast<int64_t>(r) * seed) << r;
    ASSERT_EQ(rows.Data(1).Utf8(r), TextOf(r, seed)) << r;
  }
}

// As a data set opens: the store made over the kept memory, then the rest released.
std::unique_ptr<db::RowSet> FillOver(const std::shared_ptr<db::StoreMemory>& memory, int seed) {
  std::unique_ptr<db::RowSet> rows;
  {
    const db::StoreMemory::Use use(memory);
    rows = Fill(seed);
  }
  memory->Release();
  return rows;
}

TEST(StoreMemory, AStoreOfReusedBlocksHoldsItsOwnValues) {
  auto memory = std::make_shared<db::StoreMemory>();
  std::unique_ptr<db::RowSet> first = FillOver(memory, 1);
  const size_t bytes = first->MemoryBytes();
  first.reset();
  // Nearly all of a large store is in blocks worth keeping, and no more than the store.
  EXPECT_GT(memory->KeptBytes(), bytes * 9 / 10);
  EXPECT_LE(memory->KeptBytes(), bytes);
  const size_t kept = memory->KeptBytes();

  std::unique_ptr<db::RowSet> second = FillOver(memory, 2);
  EXPECT_GT(memory->ReusedBytes(), kept * 9 / 10);
  EXPECT_EQ(memory->KeptBytes(), 0u);
  Check(*second, 2);

  // Outside a Use a store takes nothing kept and keeps nothing.
  const size_t reused = memory->ReusedBytes();
  const size_t keptNow = memory->KeptBytes();
  auto plain = Fill(3);
  plain.reset();
  EXPECT_EQ(memory->ReusedBytes(), reused);
  EXPECT_EQ(memory->KeptBytes(), keptNow);
}

// Every block of a store read again with the same rows comes from the kept ones, also the
// first blocks that grow by doubling: a new block beside the kept memory would raise the
// refresh's peak above the store.
TEST(StoreMemory, TheSameRowsReadAgainTakeNoNewBlock) {
  auto memory = std::make_shared<db::StoreMemory>();
  FillOver(memory, 1).reset();
  const size_t kept = memory->KeptBytes();
  const size_t newBefore = memory->NewBytes();
  std::unique_ptr<db::RowSet> again;
  {
    const db::StoreMemory::Use use(memory);
    again = Fill(1);
  }
  EXPECT_EQ(memory->NewBytes(), newBefore);
  EXPECT_EQ(memory->KeptBytes(), 0u) << "of " << kept << " kept";
  Check(*again, 1);
}

// Through a data set on a real file: each reopen reads the table as it is now, also after a
// reopen that failed, over the blocks of the store before.
TEST(StoreMemory, ReopenedDataSetShowsTheTableAsItIsNow) {
  support::TestDb file;
  file.Exec(
      "CREATE TABLE T (n int, t varchar(100));"
      "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 150000)"
      " INSERT INTO T SELECT i, 'row ' || i || substr('yyyyyyyyyyyyyyyyyyyy', 1, i % 20) FROM c;");
  QObject owner;
  auto* connection = new db::TADOConnection(&owner);
  auto* query = new db::TADOQuery(&owner);
  connection->Loaded();
  query->Loaded();
  connection->SetConnectionString(file.ConnectionString());
  connection->SetLoginPrompt(false);
  query->SetConnection(connection);
  query->SetSQL({QStringLiteral("select n, t from T order by n")});

  const auto same = [&] {
    const auto expected = file.Rows("select n, t from T order by n");
    const db::RowSet& rows = *query->Rows();
    ASSERT_EQ(rows.RowCount(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
      ASSERT_EQ(rows.Data(0).IsNull(r), !expected[r][0]) << r;
      if (expected[r][0]) {
        ASSERT_EQ(std::to_string(rows.Data(0).Int(r)), *expected[r][0]) << r;
      }
      ASSERT_EQ(rows.Data(1).IsNull(r), !expected[r][1]) << r;
      if (expected[r][1]) {
        ASSERT_EQ(rows.Data(1).Utf8(r), *expected[r][1]) << r;
      }
    }
  };
  query->Open();
  same();

  query->Close();
  file.Exec(
      "DELETE FROM T WHERE n % 3 = 0; UPDATE T SET t = NULL WHERE n % 5 = 0;"
      " UPDATE T SET n = NULL, t = 'changed' WHERE n % 11 = 0;");
  query->Open();
  same();

  query->Close();
  query->SetSQL({QStringLiteral("select n, t from Missing")});
  EXPECT_THROW(query->Open(), db::EDatabaseError);
  file.Exec("UPDATE T SET t = 'again ' || n WHERE n % 2 = 0;");
  query->SetSQL({QStringLiteral("select n, t from T order by n")});
  query->Open();
  same();
}

}  // namespace
