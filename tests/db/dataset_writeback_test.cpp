// Posted changes go to the base table at once, touching exactly one row; each case is checked
// by reading the table back with the engine directly.

#include "dataset_support.h"

#include <QFile>

using namespace support;
using Rows = std::vector<TestDb::Row>;

namespace {

// An expected cell that holds text. Rows() gives nullopt only for NULL, so S("") and kNull are
// different expectations and a test can tell an empty text from a missing one.
std::optional<std::string> S(const char* s) {
  return std::string(s);
}
const std::optional<std::string> kNull;

// The table has no key of its own, so rowid order is the order of insertion. A new record
// therefore comes back last, at rows[3], wherever it stood in the data set. In each row, index 0
// is EvDate, 1 is Login, 3 is ProjID, 5 is SmType and 6 is LogText.
const char* kSelectAll =
    "SELECT EvDate, Login, Oper, ProjID, SmObjID, SmType, LogText FROM J4Protocol ORDER BY rowid";

// Starts each test with an open audit set of three rows. ProjID is different in each, so it tells
// which row was touched. The second row has a NULL SmType and a fraction of a second in its date,
// and the third has a NULL Login, so finding a row by its old values has to cope with both.
class WriteBack : public ::testing::Test {
 protected:
  // The rows must be in the file before Open(), because the set is checked against these three
  // records from the first line of each test.
  void SetUp() override {
    file.Exec(kAuditTable);
    file.Exec(
        "INSERT INTO J4Protocol VALUES "
        "('2024-01-01 10:00:00', 'ivanov', 1, 10, 100, 1, 'one'),"
        "('2024-01-02 11:30:00.250', 'petrova', 2, 20, 200, NULL, 'two'),"
        "('2024-01-03 12:00:00', NULL, 3, 30, 300, 3, 'three')");
    Open();
  }
  // Kept apart from SetUp so that a test can drop the components, change the file and start a new
  // session on it, as Refusal does.
  void Open() {
    c = std::make_unique<AuditComponents>(file.ConnectionString());
    c->audit->Open();
  }
  // Declared before the components, so it is destroyed after them: the session ends before the
  // temporary folder is removed.
  TestDb file;
  std::unique_ptr<AuditComponents> c;
};

// RecNo counts from 1 while the rows read back count from 0, so record 2 is rows[1].
TEST_F(WriteBack, EditChangesThatRowAlone) {
  c->audit->SetRecNo(2);
  c->audit->Edit();
  // The quote, semicolon and comment marker would end or extend the statement if the value were
  // pasted into the SQL. It has to arrive in the table letter for letter.
  c->login->SetValue(db::Variant("O'Brien; drop table x --"));
  // SmType is NULL in this row, so the change goes from NULL to 5 and the row must be found with a
  // NULL among its old values.
  c->smType->SetValue(db::Variant(5));
  c->audit->Post();
  EXPECT_EQ(c->audit->State(), db::TDataSetState::dsBrowse);
  const Rows rows = file.Rows(kSelectAll);
  ASSERT_EQ(rows.size(), 3u);
  // The whole row is compared, not just the two edited cells: the date must keep its .250 and the
  // other columns must keep their values.
  EXPECT_EQ(rows[1], (TestDb::Row{S("2024-01-02 11:30:00.250"), S("O'Brien; drop table x --"),
                                  S("2"), S("20"), S("200"), S("5"), S("two")}));
  EXPECT_EQ(rows[0][1], S("ivanov"));
  EXPECT_EQ(rows[2][1], kNull);
  // The store holds the new values.
  EXPECT_EQ(Str(c->login->AsString()), "O'Brien; drop table x --");
  EXPECT_EQ(c->smType->AsInteger(), 5);
}

// In SQL, Login = NULL is never true. A search built from plain equality on the old values would
// find no row here, so the NULL column needs a test of its own.
TEST_F(WriteBack, EditOfRowWithNullsFindsIt) {
  c->audit->Last();  // Login is NULL
  c->audit->Edit();
  c->logText->SetValue(db::Variant("changed"));
  // Going from NULL to empty text is a real change and must be written as ''.
  c->login->SetValue(db::Variant(""));
  c->audit->Post();
  const Rows rows = file.Rows(kSelectAll);
  EXPECT_EQ(rows[2][6], S("changed"));
  EXPECT_EQ(rows[2][1], S("")) << "empty text, not NULL";
}

// A freshly opened set stands on its first record, so Edit without a move changes the 'ivanov'
// row. A Variant made without a value stands for NULL.
TEST_F(WriteBack, EditSettingNull) {
  c->audit->Edit();
  c->login->SetValue(db::Variant());
  c->audit->Post();
  EXPECT_EQ(file.Rows(kSelectAll)[0][1], kNull);
}

// Insert opens a blank record at the current position, here 2, and the old second record moves
// down. The blank record already counts in RecordCount, 3 + 1 = 4, though nothing is in the file
// until Post.
TEST_F(WriteBack, InsertAtCurrentPosition) {
  c->audit->SetRecNo(2);
  c->audit->Insert();
  EXPECT_EQ(c->audit->RecNo(), 2);
  EXPECT_EQ(c->audit->RecordCount(), 4);
  for (db::TField* f : c->audit->Fields()) EXPECT_TRUE(f->IsNull()) << Str(f->FieldName());
  c->evDate->SetValue(db::Variant(db::DateTime::FromParts(2024, 5, 6, 7, 8, 9)));
  c->login->SetValue(db::Variant("new"));
  c->operField->SetValue(db::Variant(4));
  c->audit->Post();
  EXPECT_EQ(c->audit->RecNo(), 2);
  // The lookup field has to follow the Oper value 4 that was just entered, without the set being
  // reopened.
  EXPECT_EQ(Str(c->luOper->AsString()), " 4 Импорт (загрузка) сметных данных");
  const Rows rows = file.Rows(kSelectAll);
  ASSERT_EQ(rows.size(), 4u);
  // The record is number 2 in the set but the last row in the table. Fields that were never given
  // a value are written as NULL, and a time without milliseconds is written without a fraction.
  EXPECT_EQ(rows[3],
            (TestDb::Row{S("2024-05-06 07:08:09"), S("new"), S("4"), kNull, kNull, kNull, kNull}));
  // The record just inserted can be changed again: it is found by what was written.
  c->audit->Edit();
  // ProjID was left NULL by the insert. The second Post finds the row only if the set took over
  // the posted values, NULLs included, as the record's new originals.
  c->projId->SetValue(db::Variant(77));
  c->audit->Post();
  EXPECT_EQ(file.Count("SELECT ProjID FROM J4Protocol WHERE Login = 'new'"), 77);
}

// Append places the blank record after the last one whatever the current position, so RecNo
// becomes 3 + 1 = 4.
TEST_F(WriteBack, AppendAtEnd) {
  c->audit->Append();
  EXPECT_EQ(c->audit->RecNo(), 4);
  c->logText->SetValue(db::Variant("appended"));
  c->audit->Post();
  EXPECT_EQ(file.Count("SELECT count(*) FROM J4Protocol WHERE LogText = 'appended'"), 1);
  // Closing and opening again reads the table anew, so the count of 4 now comes from the file and
  // not from the record kept in memory.
  c->audit->Close();
  c->audit->Open();
  EXPECT_EQ(c->audit->RecordCount(), 4);
}

TEST_F(WriteBack, DeleteRemovesThatRow) {
  c->audit->SetRecNo(2);
  c->audit->Delete();
  EXPECT_EQ(c->audit->RecordCount(), 2);
  // The third record moves up to position 2. Its Login is NULL, which AsString shows as empty
  // text, so ProjID 30 is checked as well to prove which record it is.
  EXPECT_EQ(Str(c->login->AsString()), "") << "the record after it takes its place";
  EXPECT_EQ(c->projId->AsInteger(), 30);
  const Rows rows = file.Rows(kSelectAll);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][3], S("10"));
  EXPECT_EQ(rows[1][3], S("30"));
}

// The blank record is inserted before the first one. Cancel drops it together with its typed value
// and returns to the record that was current, 'ivanov'.
TEST_F(WriteBack, CancelledInsertWritesNothing) {
  c->audit->Insert();
  c->login->SetValue(db::Variant("never"));
  c->audit->Cancel();
  EXPECT_EQ(c->audit->RecordCount(), 3);
  EXPECT_EQ(Str(c->login->AsString()), "ivanov");
  EXPECT_EQ(file.Count("SELECT count(*) FROM J4Protocol"), 3);
}

// The step in change also chooses the final action: if it leaves the set in dsBrowse the test
// deletes the record, otherwise it posts the edit.
struct ConflictCase {
  const char* name;
  const char* underneath;  // what a second user does first
  std::function<void(AuditComponents&)> change;
};
// Without this, GoogleTest would print the parameter as raw bytes in its messages.
void PrintTo(const ConflictCase& c, std::ostream* os) {
  *os << c.name;
}

// WriteBack already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class ChangedUnderneath : public WriteBack, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(ChangedUnderneath, CannotBeLocatedAndNothingWritten) {
  // The set was opened in SetUp, so it still holds the values from before this statement. That gap
  // between memory and file is the conflict under test.
  file.Exec(GetParam().underneath);
  // Taken after the second user's statement, so the later comparison shows only whether the failed
  // Post or Delete wrote something.
  const Rows before = file.Rows(kSelectAll);
  c->audit->SetRecNo(2);
  GetParam().change(*c);
  // dsEdit in the two edit cases and dsBrowse in the delete case. The failure must leave either
  // one as it was.
  const db::TDataSetState state = c->audit->State();
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] {
              if (c->audit->State() == db::TDataSetState::dsBrowse)
                c->audit->Delete();
              else
                c->audit->Post();
            })),
            "Row cannot be located for updating. Some values may have been changed since it was "
            "last read.");
  EXPECT_EQ(file.Rows(kSelectAll), before);
  EXPECT_EQ(c->audit->State(), state) << "the record stays in its state";
  // Still 3, even where the second user deleted the row: the failed action does not take the
  // record out of the set.
  EXPECT_EQ(c->audit->RecordCount(), 3);
}

// In the first case the second user changes LogText while this user edits Login. Without a key the
// old values of all columns identify the row, so a change in a column this user never touched is a
// conflict too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedUnderneath,
    ::testing::Values(ConflictCase{"EditAfterOtherEdit",
                                   "UPDATE J4Protocol SET LogText = 'other' WHERE ProjID = 20",
                                   [](AuditComponents& a) {
                                     a.audit->Edit();
                                     a.login->SetValue(db::Variant("mine"));
                                   }},
                      ConflictCase{"EditAfterOtherDelete",
                                   "DELETE FROM J4Protocol WHERE ProjID = 20",
                                   [](AuditComponents& a) {
                                     a.audit->Edit();
                                     a.login->SetValue(db::Variant("mine"));
                                   }},
                      ConflictCase{"DeleteAfterOtherEdit",
                                   "UPDATE J4Protocol SET SmType = 9 WHERE ProjID = 20",
                                   [](AuditComponents&) {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Three equal rows all match the old values of any one of them, so the write has to be limited to
// one row. After the edit the set holds twin, changed, twin. Next moves to the third record, and
// its delete leaves one twin and two rows in all.
TEST(WriteBackDuplicates, IdenticalRowsExactlyOneChanged) {
  TestDb file;
  file.Exec(kAuditTable);
  for (int i = 0; i < 3; ++i)
    file.Exec("INSERT INTO J4Protocol VALUES ('2024-01-01 10:00:00', 'twin', 1, 1, 1, 1, 'same')");
  AuditComponents c(file.ConnectionString());
  c.audit->Open();
  c.audit->Next();
  c.audit->Edit();
  c.login->SetValue(db::Variant("changed"));
  c.audit->Post();
  EXPECT_EQ(file.Count("SELECT count(*) FROM J4Protocol WHERE Login = 'changed'"), 1);
  EXPECT_EQ(file.Count("SELECT count(*) FROM J4Protocol WHERE Login = 'twin'"), 2);
  c.audit->Next();
  c.audit->Delete();
  EXPECT_EQ(file.Count("SELECT count(*) FROM J4Protocol WHERE Login = 'twin'"), 1);
  EXPECT_EQ(file.Count("SELECT count(*) FROM J4Protocol"), 2);
}

// A table with a key: the row is found by the key and the changed columns' originals.
class KeyedTable : public ::testing::Test {
 protected:
  // The key spans two columns, and the first two rows differ only in part. The query is left
  // without SQL and closed, because each test chooses which columns it selects.
  void SetUp() override {
    file.Exec(
        "CREATE TABLE Keyed (id int, part int, val varchar(10), note varchar(10), "
        "PRIMARY KEY (id, part))");
    file.Exec("INSERT INTO Keyed VALUES (1, 1, 'a', 'n'), (1, 2, 'a', 'n'), (2, 1, 'b', 'm')");
    c = std::make_unique<AuditComponents>(file.ConnectionString());
    q = new db::TADOQuery(&c->owner);
    q->SetName(QStringLiteral("qKeyed"));
    q->SetConnection(c->connection);
    val = MakeField<db::TStringField>(q, "qKeyedval", "val", QString(), 10);
  }
  TestDb file;
  std::unique_ptr<AuditComponents> c;
  db::TADOQuery* q = nullptr;
  db::TStringField* val = nullptr;
};

// Last stands on (2, 1). The row is looked for by id, part and the old val 'b', so the new note
// does not hide it, as it would in the table without a key. Only val is written, so the second
// user's 'other' survives.
TEST_F(KeyedTable, OtherColumnChangedUnderneathDoesNotBlock) {
  q->SetSQL({QStringLiteral("select * from Keyed")});
  q->Open();
  file.Exec("UPDATE Keyed SET note = 'other' WHERE id = 2");
  q->Last();
  q->Edit();
  val->SetValue(db::Variant("z"));
  q->Post();
  EXPECT_EQ(file.Rows("SELECT val, note FROM Keyed WHERE id = 2"),
            (std::vector<TestDb::Row>{{S("z"), S("other")}}));
}

// With part missing from the result, id = 1 and val = 'a' match both (1, 1) and (1, 2). The update
// touches two rows where one is allowed, so it is undone: no 'z' remains and the record stays in
// dsEdit.
TEST_F(KeyedTable, TooManyRowsRolledBack) {
  // Half of the key in the result cannot tell the first two rows apart.
  q->SetSQL({QStringLiteral("select id, val from Keyed")});
  q->Open();
  q->Edit();
  val->SetValue(db::Variant("z"));
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { q->Post(); })),
            "Key column information is insufficient or incorrect. Too many rows were affected by "
            "update.");
  EXPECT_EQ(file.Count("SELECT count(*) FROM Keyed WHERE val = 'z'"), 0);
  EXPECT_EQ(q->State(), db::TDataSetState::dsEdit);
}

struct RefusalCase {
  const char* name;
  std::function<void(TestDb&)> prepare;
  std::string message;
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class Refusal : public WriteBack, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, EnginesMessageAndRecordStaysInItsState) {
  // The session is closed before the file is prepared and a new one is opened afterwards, so the
  // set starts out on the read-only file or on the table with its triggers.
  c.reset();
  GetParam().prepare(file);
  Open();
  const Rows before = file.Rows(kSelectAll);
  c->audit->Edit();
  c->login->SetValue(db::Variant("mine"));
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { c->audit->Post(); })), GetParam().message);
  EXPECT_EQ(c->audit->State(), db::TDataSetState::dsEdit);
  EXPECT_EQ(Str(c->login->AsString()), "mine") << "the typed value is kept for a correction";
  // Cancel leaves the refused edit, so that the same refusal can be tried on an insert from a
  // clean browse state.
  c->audit->Cancel();
  c->audit->Insert();
  c->login->SetValue(db::Variant("new"));
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { c->audit->Post(); })), GetParam().message);
  EXPECT_EQ(c->audit->State(), db::TDataSetState::dsInsert);
  c->audit->Cancel();
  EXPECT_EQ(file.Rows(kSelectAll), before);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, Refusal,
    ::testing::Values(RefusalCase{"ReadOnlyFile",
                                  [](TestDb& f) {
                                    // Reading stays allowed, so the set still opens and loads. The
                                    // refusal comes only with the write.
                                    QFile::setPermissions(f.Path(), QFileDevice::ReadOwner |
                                                                        QFileDevice::ReadGroup |
                                                                        QFileDevice::ReadOther);
                                  },
                                  "attempt to write a readonly database"},
                      RefusalCase{
                          "Trigger",
                          [](TestDb& f) {
                            // One trigger for each kind of write, since the test posts both an
                            // edit and an insert. The text given to RAISE is what the user must
                            // see, with nothing added.
                            f.Exec(
                                "CREATE TRIGGER no_update BEFORE UPDATE ON J4Protocol BEGIN "
                                "SELECT RAISE(ABORT, 'The audit log cannot be changed'); END;"
                                "CREATE TRIGGER no_insert BEFORE INSERT ON J4Protocol BEGIN "
                                "SELECT RAISE(ABORT, 'The audit log cannot be changed'); END;");
                          },
                          "The audit log cannot be changed"}),
    [](const auto& info) { return std::string(info.param.name); });

// The file taken away under an open session: the engine refuses the write, the message says
// why, and the change stays in the record for when the file is back.
struct GoneCase {
  const char* name;
  bool restorable;  ///< moved away (and back again), or deleted for good
};
void PrintTo(const GoneCase& c, std::ostream* os) {
  *os << c.name;
}

class DatabaseGone : public WriteBack, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(DatabaseGone, PostSaysSoAndKeepsTheChange) {
  const QString moved = file.Folder() + QStringLiteral("/moved.db");
  const std::string expected = "The database file '" + file.Path().toStdString() +
                               "' is no longer there: it was moved or deleted while open";
  c->audit->SetRecNo(2);
  c->audit->Edit();
  c->login->SetValue(db::Variant("mine"));
  // On Unix-like systems an open file can be renamed or removed while its handle stays usable, so
  // the loss has to be noticed when the change is written.
  if (GetParam().restorable)
    ASSERT_TRUE(QFile::rename(file.Path(), moved));
  else
    ASSERT_TRUE(QFile::remove(file.Path()));
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { c->audit->Post(); })), expected);
  EXPECT_EQ(c->audit->State(), db::TDataSetState::dsEdit);
  EXPECT_EQ(Str(c->login->AsString()), "mine");
  EXPECT_EQ(c->audit->RecNo(), 2);
  c->audit->Cancel();
  c->audit->Append();
  c->login->SetValue(db::Variant("new"));
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { c->audit->Post(); })), expected);
  EXPECT_EQ(c->audit->State(), db::TDataSetState::dsInsert);
  EXPECT_EQ(Str(c->login->AsString()), "new");
  // A deleted file cannot come back, so that case ends with the insert still pending.
  if (!GetParam().restorable) return;
  // Back in its place, the same change goes through.
  ASSERT_TRUE(QFile::rename(moved, file.Path()));
  // The insert that failed before is posted again without being typed anew. It becomes the fourth
  // row, while the cancelled edit of record 2 has left 'petrova' in place.
  c->audit->Post();
  EXPECT_EQ(c->audit->State(), db::TDataSetState::dsBrowse);
  const Rows rows = file.Rows(kSelectAll);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3][1], S("new"));
  EXPECT_EQ(rows[1][1], S("petrova"));
}

INSTANTIATE_TEST_SUITE_P(Engine, DatabaseGone,
                         ::testing::Values(GoneCase{"Moved", true}, GoneCase{"Deleted", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReadOnlyCase {
  const char* name;
  QString sql;
  db::TADOLockType lock;
};
void PrintTo(const ReadOnlyCase& c, std::ostream* os) {
  *os << c.name;
}

class NotModifiable : public WriteBack, public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(NotModifiable, RefusesEveryChange) {
  // The ids 1 to 3 match the three Oper values, so the join also gives three rows and the same
  // RecordCount check serves every case.
  file.Exec(
      "CREATE TABLE Other (id int, LogText varchar(10));"
      "INSERT INTO Other VALUES (1, 'x'), (2, 'y'), (3, 'z')");
  c->audit->Close();
  c->audit->SetSQL({GetParam().sql});
  c->audit->SetLockType(GetParam().lock);
  c->audit->Open();
  EXPECT_FALSE(c->audit->CanModify());
  // The text begins with the component's name and is the same for all three calls. Each must fail
  // at once, before the set leaves dsBrowse.
  const std::string message = "ADOQuery1: Cannot modify a read-only dataset";
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { c->audit->Edit(); })), message);
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { c->audit->Insert(); })), message);
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { c->audit->Delete(); })), message);
  EXPECT_EQ(c->audit->State(), db::TDataSetState::dsBrowse);
  EXPECT_EQ(c->audit->RecordCount(), 3);
}

// The first two cases are closed to changes by their lock type alone, on a plain select. The last
// two have an optimistic lock but a LogText that is computed or comes from a second table. All
// four keep the column names the audit fields expect.
INSTANTIATE_TEST_SUITE_P(
    Sets, NotModifiable,
    ::testing::Values(
        ReadOnlyCase{"BatchOptimistic", "select * from J4Protocol",
                     db::TADOLockType::ltBatchOptimistic},
        ReadOnlyCase{"ReadOnlyLock", "select * from J4Protocol", db::TADOLockType::ltReadOnly},
        ReadOnlyCase{"Expression",
                     "select EvDate, Login, Oper, ProjID, SmObjID, SmType, LogText || '' as "
                     "LogText from J4Protocol",
                     db::TADOLockType::ltOptimistic},
        ReadOnlyCase{"TwoTables",
                     "select p.EvDate, p.Login, p.Oper, p.ProjID, p.SmObjID, p.SmType, o.LogText "
                     "from J4Protocol p join Other o on o.id = p.Oper",
                     db::TADOLockType::ltOptimistic}),
    [](const auto& info) { return std::string(info.param.name); });

// The first check runs under the lock type the components come with, the others after a change of
// lock on the open set.
TEST_F(WriteBack, ModifiableUnderOptimisticAndUnspecifiedLocks) {
  EXPECT_TRUE(c->audit->CanModify());
  for (auto lock : {db::TADOLockType::ltUnspecified, db::TADOLockType::ltPessimistic}) {
    c->audit->SetLockType(lock);
    EXPECT_TRUE(c->audit->CanModify());
  }
}

}  // namespace

// Date-times written by other programs in other text forms of the same instant: the row is
// still found, and its stored text is left as it was.
TEST(WriteBackDateForms, RowFoundWhateverTheDateTextForm) {
  // Compared as text, none of these equals the usual form: one has a .000 fraction, one a T
  // between date and time, one no seconds. EvDate takes part in finding the row, as the table has
  // no key, so it has to be compared as an instant.
  TestDb file;
  file.Exec(kAuditTable);
  file.Exec(
      "INSERT INTO J4Protocol VALUES "
      "('2024-01-01 10:00:00.000', 'a', 1, 10, 100, 1, 'one'),"
      "('2024-01-02T11:30:00', 'b', 2, 20, 200, 2, 'two'),"
      "('2024-01-03 12:00', 'c', 3, 30, 300, 3, 'three')");
  AuditComponents c(file.ConnectionString());
  c.audit->Open();
  for (int recNo = 1; recNo <= 3; ++recNo) {
    c.audit->SetRecNo(recNo);
    c.audit->Edit();
    c.logText->SetValue(db::Variant("edited"));
    c.audit->Post();
    EXPECT_EQ(c.audit->State(), db::TDataSetState::dsBrowse);
  }
  const Rows rows = file.Rows(kSelectAll);
  ASSERT_EQ(rows.size(), 3u);
  // Only LogText was edited. Writing EvDate back as well would have turned all three into the
  // usual form.
  EXPECT_EQ(rows[0][0], S("2024-01-01 10:00:00.000"));
  EXPECT_EQ(rows[1][0], S("2024-01-02T11:30:00"));
  EXPECT_EQ(rows[2][0], S("2024-01-03 12:00"));
  for (const auto& row : rows) EXPECT_EQ(row[6], S("edited"));
}
