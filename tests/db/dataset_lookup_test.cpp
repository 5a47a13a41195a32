// The two lookup fields of the audit query, resolved from the rows of the lookup queries that
// run the real batches of the window.

#include "dataset_support.h"

using namespace support;

namespace {

// Checks how luOper and luSmType turn the codes Oper and SmType of an audit record into names
// taken from the rows of two lookup queries. The fixture fills the table but leaves the audit
// query closed, because many tests first change a lookup query or a field's settings, and these
// are checked only on opening. Opening the audit query opens closed lookup queries, luOper's
// before luSmType's. After that the values depend on the lookup queries still being open, and a
// new choice is written to the key field, not to the lookup field.
class Lookups : public ::testing::Test {
 protected:
  void SetUp() override {
    file.Exec(kAuditTable);
    // One record per (Oper, SmType) case, told apart by ProjID.
    file.Exec(
        "INSERT INTO J4Protocol VALUES "
        "('2024-01-01 10:00:00', 'a', 1, 1, 1, 4, 't'),"
        "('2024-01-01 10:00:01', 'a', 2, 2, 1, 14, 't'),"
        "('2024-01-01 10:00:02', 'a', 10, 3, 1, NULL, 't'),"
        "('2024-01-01 10:00:03', 'a', 0, 4, 1, 0, 't'),"
        "('2024-01-01 10:00:04', 'a', 24, 5, 1, 13, 't'),"
        "('2024-01-01 10:00:05', 'a', NULL, 6, 1, 1, 't')");
    c = std::make_unique<AuditComponents>(file.ConnectionString());
  }
  // Declared before the components so that it is destroyed after them.
  TestDb file;
  std::unique_ptr<AuditComponents> c;
};

struct ResolveCase {
  // Counted from 1 in the order of insertion, which here equals ProjID.
  int recNo;
  const char* oper;    // nullptr: NULL
  const char* smType;  // nullptr: NULL
};
void PrintTo(const ResolveCase& c, std::ostream* os) {
  *os << "record " << c.recNo;
}

class Resolve : public Lookups, public ::testing::WithParamInterface<ResolveCase> {};

// ValueAt reads the record by number while record 1 is still current. The same record is then made
// current and read through Value, and both ways must agree.
TEST_P(Resolve, NameOrNull) {
  c->audit->Open();
  const ResolveCase& tc = GetParam();
  const db::Variant oper = c->luOper->ValueAt(tc.recNo);
  const db::Variant type = c->luSmType->ValueAt(tc.recNo);
  if (tc.oper == nullptr)
    EXPECT_TRUE(oper.IsNull()) << Str(oper.ToString());
  else
    EXPECT_EQ(Str(oper.String()), tc.oper);
  if (tc.smType == nullptr)
    EXPECT_TRUE(type.IsNull()) << Str(type.ToString());
  else
    EXPECT_EQ(Str(type.String()), tc.smType);
  // The grid's text: NULL shows empty.
  EXPECT_EQ(Str(c->luOper->DisplayTextAt(tc.recNo)), tc.oper ? tc.oper : "");
  // The current record's value goes the same way.
  c->audit->SetRecNo(tc.recNo);
  EXPECT_EQ(c->luOper->Value(), oper);
}

// Codes without a row, such as SmType 14 and Oper 0 and 24, give NULL just as a NULL code does,
// with no error. The two fields resolve independently: record 2 has a name for Oper and none for
// SmType. The leading blank in most names belongs to the text and is compared too.
INSTANTIATE_TEST_SUITE_P(
    Codes, Resolve,
    ::testing::Values(ResolveCase{1, "1 Редактирование сметных/системных данных",
                                  " 4 ПС (проектная смета)"},
                      ResolveCase{2, " 2 Удаление сметных/системных данных", nullptr},
                      ResolveCase{3, "10 Выключение разделения доступа", nullptr},
                      ResolveCase{4, nullptr, nullptr},
                      ResolveCase{5, nullptr, "13 Справочники индексов"},
                      ResolveCase{6, nullptr, " 1 Проект"}),
    [](const auto& info) { return "Record" + std::to_string(info.param.recNo); });

TEST_F(Lookups, AuditOpenOpensClosedLookupSetsOnce) {
  EXPECT_FALSE(c->oper->Active());
  c->audit->Open();
  EXPECT_TRUE(c->oper->Active());
  EXPECT_TRUE(c->type->Active());
  EXPECT_EQ(c->oper->RecordCount(), 23);
  EXPECT_EQ(c->type->RecordCount(), 13);
  // A reopened lookup set runs its batch again, which drops and rebuilds its table.
  c->audit->Close();
  // Closing the audit query is not relied on to close this one, so it is closed here to force the
  // batch to run again.
  c->oper->Close();
  c->audit->Open();
  EXPECT_EQ(c->oper->RecordCount(), 23) << "never twice as many";
  EXPECT_EQ(Str(c->luOper->AsString()), "1 Редактирование сметных/системных данных");
}

// A lookup query that is already open is used as it stands. Had the audit query reopened it, it
// would be back on row 1 and not on row 2.
TEST_F(Lookups, OpenLookupSetStaysUntouched) {
  c->oper->Open();
  c->oper->Next();
  c->audit->Open();
  EXPECT_EQ(c->oper->RecNo(), 2) << "resolving never moves the lookup set";
  (void)c->luOper->ValueAt(3);
  EXPECT_EQ(c->oper->RecNo(), 2);
}

// The names come from the open lookup query at each reading: closing it turns luOper to NULL at
// once, and opening it again brings the name back while the audit query stays open throughout. The
// other lookup field is not affected.
TEST_F(Lookups, ClosedLookupSetGivesNoValue) {
  c->audit->Open();
  EXPECT_FALSE(c->luOper->IsNull());
  c->oper->Close();
  EXPECT_TRUE(c->luOper->IsNull());
  EXPECT_FALSE(c->luSmType->IsNull());
  c->oper->Open();
  EXPECT_EQ(Str(c->luOper->AsString()), "1 Редактирование сметных/системных данных");
}

TEST_F(Lookups, FailingLookupBatchEndsTheOpening) {
  c->oper->SetSQL({QStringLiteral("select Oper_kod, Oper_vid from #no_such_table")});
  const std::string message = Str(ErrorOf<core::Exception>([&] { c->audit->Open(); }));
  // Only the table's name is sought, as the wording around it is not fixed here.
  EXPECT_NE(message.find("#no_such_table"), std::string::npos) << message;
  EXPECT_FALSE(c->audit->Active());
  EXPECT_FALSE(c->oper->Active());
  EXPECT_FALSE(c->type->Active()) << "luOper is checked before luSmType";
}

// A batch that runs without an error but yields no result set also ends the opening. The lookup
// query opened before it stays open, so a failed opening does not undo the steps already taken.
TEST_F(Lookups, LookupBatchWithoutRowsNamesTheLookupSet) {
  c->type->SetSQL({QStringLiteral("create table #t( a int)")});
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { c->audit->Open(); })),
            "qType_name: CommandText does not return a result set");
  EXPECT_FALSE(c->audit->Active());
  EXPECT_TRUE(c->oper->Active());
}

struct CheckCase {
  const char* name;
  // Gets the test's own components and spoils one setting while the audit query is still closed.
  std::function<void(AuditComponents&)> breakIt;
  std::string message;
};
void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

class LookupChecks : public Lookups, public ::testing::WithParamInterface<CheckCase> {};

// The setters accept any name without complaint. The call stands outside ErrorOf, so an exception
// thrown there would fail the test; the error must come from Open.
TEST_P(LookupChecks, FailedCheckEndsTheOpening) {
  GetParam().breakIt(*c);
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { c->audit->Open(); })), GetParam().message);
  EXPECT_FALSE(c->audit->Active());
}

// The prefix of the message tells where the name was sought: the key field in the audit query, the
// matched and the shown column in the lookup query. In the last case the settings are right, but
// the lookup query returns only one of the two columns.
INSTANTIATE_TEST_SUITE_P(
    Settings, LookupChecks,
    ::testing::Values(
        CheckCase{"KeyFieldMissing",
                  [](AuditComponents& a) { a.luOper->SetKeyFields(QStringLiteral("Opr")); },
                  "ADOQuery1: Field 'Opr' not found"},
        CheckCase{"MatchedColumnMissing",
                  [](AuditComponents& a) { a.luSmType->SetLookupKeyFields(QStringLiteral("kod")); },
                  "qType_name: Field 'kod' not found"},
        CheckCase{"ShownColumnMissing",
                  [](AuditComponents& a) { a.luOper->SetLookupResultField(QStringLiteral("vid")); },
                  "qOper_name: Field 'vid' not found"},
        CheckCase{
            "LookupSetColumnMissing",
            [](AuditComponents& a) { a.oper->SetSQL({QStringLiteral("select 1 as Oper_kod")}); },
            "qOper_name: Field 'Oper_vid' not found"}),
    [](const auto& info) { return std::string(info.param.name); });

// The list keeps the order of the rows, one choice for each. Indexes start at 0, so key 9 stands
// at index 8.
TEST_F(Lookups, ChoicesInLookupRowOrder) {
  c->audit->Open();
  const auto choices = c->luOper->LookupChoices();
  ASSERT_EQ(choices.size(), 23u);
  EXPECT_EQ(choices[0].key, db::Variant(1));
  EXPECT_EQ(Str(choices[0].name), "1 Редактирование сметных/системных данных");
  EXPECT_EQ(choices[8].key, db::Variant(9));
  EXPECT_EQ(Str(choices[8].name), " 9 Включение разделения доступа");
  EXPECT_EQ(c->luSmType->LookupChoices().size(), 13u);
}

// Choosing a name stores its code in Oper, and luOper follows because it is resolved from that
// field. The rule of SetValue applies: without an edit the choice is refused.
TEST_F(Lookups, SetLookupKeySetsTheKeyFieldWhileEditing) {
  c->audit->Open();
  c->audit->SetRecNo(4);  // Oper 0: no name
  EXPECT_TRUE(c->luOper->IsNull());
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { c->luOper->SetLookupKey(db::Variant(9)); })),
            "ADOQuery1: Dataset not in edit or insert mode");
  c->audit->Edit();
  c->luOper->SetLookupKey(db::Variant(9));
  EXPECT_EQ(c->operField->AsInteger(), 9);
  EXPECT_EQ(Str(c->luOper->AsString()), " 9 Включение разделения доступа") << "at once";
  // The choice does not post the record; that remains with the caller.
  EXPECT_EQ(c->audit->State(), db::TDataSetState::dsEdit);
  c->audit->Post();
  // Read from the table itself, to show that Post has written the code and not just kept it in the
  // set.
  EXPECT_EQ(file.Count("SELECT Oper FROM J4Protocol WHERE ProjID = 4"), 9);
  EXPECT_EQ(Str(c->luOper->AsString()), " 9 Включение разделения доступа");
}

// Being in an edit does not help here: a name is changed through its key, with SetLookupKey.
TEST_F(Lookups, LookupFieldItselfCannotBeSet) {
  c->audit->Open();
  c->audit->Edit();
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { c->luOper->SetValue(db::Variant("x")); })),
            "ADOQuery1: Field 'luOper' cannot be modified");
}

// Size counts characters, and the leading blank is one of them: " 4 ПС (проектная смета)" cut to 4
// leaves a blank, the digit, a blank and one Cyrillic letter.
TEST_F(Lookups, ResultCutToSize) {
  c->luSmType->SetSize(4);
  c->audit->Open();
  EXPECT_EQ(Str(c->luSmType->AsString()), " 4 П");
}

}  // namespace
