// Locate by the date-time key: the return to the kept record after a reopening.

#include "dataset_support.h"

using namespace support;
using db::DateTime;

namespace {

// Records in the grid's order (not the key's), by ProjID:
//   1: 10:00:05        2: 10:00:03.700    3: NULL
//   4: 10:00:03.200    5: 10:00:01        6: 10:00:03.200 (a twin of 4)
class LocateTest : public ::testing::Test {
 protected:
  // ProjID equals the record's number, so a test can tell from it where the set stands. Each test
  // starts on record 3, the one without a date.
  void SetUp() override {
    file.Exec(kAuditTable);
    file.Exec(
        "INSERT INTO J4Protocol VALUES "
        "('2024-02-01 10:00:05', 'a', 1, 1, 1, 1, 't'),"
        "('2024-02-01 10:00:03.700', 'a', 1, 2, 1, 1, 't'),"
        "(NULL, 'a', 1, 3, 1, 1, 't'),"
        "('2024-02-01 10:00:03.200', 'a', 1, 4, 1, 1, 't'),"
        "('2024-02-01 10:00:01', 'a', 1, 5, 1, 1, 't'),"
        "('2024-02-01 10:00:03.200', 'a', 1, 6, 1, 1, 't')");
    c = std::make_unique<AuditComponents>(file.ConnectionString());
    c->audit->Open();
    c->audit->SetRecNo(3);
    // Moving to record 3 counts as a scroll, so the counter is cleared for the tests to see only
    // their own calls.
    c->afterScroll = 0;
  }
  TestDb file;
  std::unique_ptr<AuditComponents> c;
};

struct LocateCase {
  const char* name;
  // A variant, because the cases also seek by NULL, by a number of days and by text.
  db::Variant key;
  int projId;  // the record found; 0: none, the current record (3) stays
};
void PrintTo(const LocateCase& c, std::ostream* os) {
  *os << c.name;
}

class LocateCases : public LocateTest, public ::testing::WithParamInterface<LocateCase> {};

// At(3) shows the rule. Records 2, 4 and 6 all fall into second 3. Record 2 stands first in the
// grid, but its 03.700 is later than 03.200, so 4 wins, and it stands before its twin 6. A miss
// moves nothing and raises nothing.
TEST_P(LocateCases, FindsFirstInAscendingKeyOrder) {
  const LocateCase& tc = GetParam();
  const bool found = c->audit->Locate(QStringLiteral("EvDate"), tc.key);
  EXPECT_EQ(found, tc.projId != 0);
  EXPECT_EQ(c->afterScroll, tc.projId != 0 ? 1 : 0);
  EXPECT_EQ(c->projId->AsInteger(), tc.projId != 0 ? tc.projId : 3);
}

// All keys lie within the minute 10:00 of the fixture's day, so a case needs only the second and,
// if it matters, the milliseconds.
const auto At = [](int second, int msec = 0) {
  return db::Variant(DateTime::FromParts(2024, 2, 1, 10, 0, second, msec));
};

// A NULL date reads as zero through AsDateTime, yet the zero date must not find it; only a NULL
// key does. Days and ISO text are converted before comparing, and a text that is no date counts as
// not found instead of throwing.
INSTANTIATE_TEST_SUITE_P(
    Keys, LocateCases,
    ::testing::Values(
        LocateCase{"Exact", At(5), 1}, LocateCase{"StoredWithMilliseconds", At(3), 4},
        // Both sides lose their fraction of a second: the earliest stored key of that second
        // comes first, and of two equal keys the one that stands first.
        LocateCase{"SoughtWithMilliseconds", At(3, 999), 4},
        LocateCase{"SoughtWithMillisecondsOnWhole", At(1, 500), 5},
        LocateCase{"NotFound", At(2), 0},
        LocateCase{"ZeroDateFindsNoNullKey", db::Variant(DateTime{}), 0},
        LocateCase{"NullFindsNullKey", db::Variant(), 3},
        LocateCase{"AsDays", db::Variant(DateTime::FromParts(2024, 2, 1, 10, 0, 5).ToDays()), 1},
        LocateCase{"AsIsoText", db::Variant("2024-02-01 10:00:01"), 5},
        LocateCase{"Unreadable", db::Variant("not a date"), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A caller can count on the handler after each successful Locate, even when the record found is
// already current.
TEST_F(LocateTest, FoundCurrentRecordStillRaisesAfterScroll) {
  c->audit->SetRecNo(1);
  c->afterScroll = 0;
  EXPECT_TRUE(c->audit->Locate(QStringLiteral("EvDate"), At(5)));
  EXPECT_EQ(c->audit->RecNo(), 1);
  EXPECT_EQ(c->afterScroll, 1);
}

// When the handler runs, the record found is already current: second 1 belongs to record 5.
TEST_F(LocateTest, SearchDoesNotMoveBeforeItFinds) {
  int recNoSeen = 0;
  c->audit->AfterScroll = [&](db::TDataSet* set) { recNoSeen = set->RecNo(); };
  EXPECT_TRUE(c->audit->Locate(QStringLiteral("EvDate"), At(1)));
  EXPECT_EQ(recNoSeen, 5);
}

// Unlike FieldByName, Locate answers false for an unknown name, and likewise for a lookup field
// and for a closed set. A caller cannot tell these from a key that is simply absent.
TEST_F(LocateTest, FailuresInsideReportNothing) {
  EXPECT_FALSE(c->audit->Locate(QStringLiteral("NoSuchField"), At(5)));
  EXPECT_FALSE(c->audit->Locate(QStringLiteral("luOper"), db::Variant("x")));
  EXPECT_EQ(c->audit->RecNo(), 3);
  EXPECT_EQ(c->afterScroll, 0);
  c->audit->Close();
  EXPECT_FALSE(c->audit->Locate(QStringLiteral("EvDate"), At(5)));
}

// Field names are matched without regard to case, text values with regard to it. All six records
// have the login "a", so the first of them is found.
TEST_F(LocateTest, OtherKeyKinds) {
  EXPECT_TRUE(c->audit->Locate(QStringLiteral("projid"), db::Variant(6)));
  EXPECT_EQ(c->audit->RecNo(), 6);
  EXPECT_TRUE(c->audit->Locate(QStringLiteral("Login"), db::Variant("a")));
  EXPECT_EQ(c->audit->RecNo(), 1);
  EXPECT_FALSE(c->audit->Locate(QStringLiteral("Login"), db::Variant("A")));
}

// The search must follow changes made since the opening and not rely on an older order of keys.
TEST_F(LocateTest, SeesRecordsInsertedAndDeleted) {
  c->audit->SetRecNo(1);
  c->audit->Delete();  // 10:00:05 goes
  EXPECT_FALSE(c->audit->Locate(QStringLiteral("EvDate"), At(5)));
  // After the deletion record 1 is current, and the new record takes its place there.
  c->audit->Insert();
  c->evDate->SetValue(At(7));
  c->audit->Post();
  c->audit->Last();
  EXPECT_TRUE(c->audit->Locate(QStringLiteral("EvDate"), At(7)));
  EXPECT_EQ(c->audit->RecNo(), 1);
  // ProjID was never set in the inserted record, so NULL shows that this record was found and not
  // one of the fixture's.
  EXPECT_EQ(c->projId->Value(), db::Variant());
}

}  // namespace
