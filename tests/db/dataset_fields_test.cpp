// The audit query's persistent fields: their checks against the result, their values and
// their texts.

#include "dataset_support.h"

#include "db/DateTimeText.h"

#include <QDate>
#include <QLocale>

using namespace support;

namespace {

// Checks how the audit query's fields behave over a table written for each test. The first tests
// look at the fields of a query that was never opened. The next ones open it on results or tables
// that lack a column or give it another kind, and expect a message and a closed set. The Values
// fixture then opens it on three chosen records, and its tests read, show and edit them through
// the field objects. This list holds the seven data columns; the set's other two fields are the
// lookups.
const char* kAllColumns = "EvDate, Login, Oper, ProjID, SmObjID, SmType, LogText";

// ---- Fields and their names

TEST(Fields, ExistWhileClosedAndFoundWithoutRegardToCase) {
  // The query is never opened in this test, so whatever the fields answer cannot come from a
  // result.
  AuditComponents c(QStringLiteral("Provider=SQLite;Data Source=/nonexistent.db"));
  EXPECT_FALSE(c.audit->Active());
  // Seven data fields and two lookup fields.
  ASSERT_EQ(c.audit->Fields().size(), 9);
  EXPECT_EQ(c.audit->FieldByName(QStringLiteral("evdate")), c.evDate);
  EXPECT_EQ(c.audit->FieldByName(QStringLiteral("LUSMTYPE")), c.luSmType);
  EXPECT_EQ(Str(c.evDate->DisplayLabel()), "Время");
  EXPECT_EQ(Str(c.luOper->DisplayLabel()), "luOper") << "no label: the field's name";
  EXPECT_EQ(c.luOper->Size(), 100);
  // A plain data field has KeyFields too, here its own name.
  EXPECT_EQ(Str(c.logText->KeyFields()), "LogText");
  // Without a record the field counts as NULL, and the typed readers answer with zero or an empty
  // text instead of throwing.
  EXPECT_TRUE(c.evDate->IsNull());
  EXPECT_EQ(c.evDate->AsDateTime(), 0.0);
  EXPECT_EQ(Str(c.logText->AsString()), "");
}

// The two searches differ only on a miss: FieldByName throws and puts the name asked for into the
// message, FindField returns nullptr. Code that can live without the field has to use FindField.
TEST(Fields, FieldByNameOfUnknownName) {
  AuditComponents c(QStringLiteral("Provider=SQLite;Data Source=/nonexistent.db"));
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { c.audit->FieldByName(QStringLiteral("Nope")); })),
            "ADOQuery1: Field 'Nope' not found");
  EXPECT_EQ(c.audit->FindField(QStringLiteral("Nope")), nullptr);
}

// ---- The checks when the query opens

struct MissingCase {
  // Taken out of the select list, and also used as the test's name.
  const char* column;
  // The message names the field by its label, not by the column that was sought.
  const char* label;
};
// GoogleTest finds this overload by the argument's type. Without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const MissingCase& c, std::ostream* os) {
  *os << c.column;
}

class MissingColumn : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingColumn, NamesTheFieldsLabelAndStaysClosed) {
  TestDb file;
  file.Exec(kAuditTable);
  // The record gives the count below its meaning: opening an empty set raises no AfterScroll
  // anyway, so only with a record does zero show that the failed opening stopped before scrolling.
  file.Exec("INSERT INTO J4Protocol VALUES ('2024-01-01 10:00:00', 'a', 1, 1, 1, 1, 'x')");
  // The separator must match the one in kAllColumns exactly. Otherwise removeAll finds nothing to
  // remove and the query opens without an error.
  QStringList columns = QString::fromLatin1(kAllColumns).split(QStringLiteral(", "));
  columns.removeAll(QString::fromLatin1(GetParam().column));
  AuditComponents c(file.ConnectionString());
  // The table keeps all its columns and only the result lacks one. For Login the select names the
  // other six, and the message reads "Field 'Пользователь' not found".
  c.audit->SetSQL({QStringLiteral("select %1 from J4Protocol").arg(columns.join(", "))});
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { c.audit->Open(); })),
            std::string("ADOQuery1: Field '") + GetParam().label + "' not found");
  EXPECT_FALSE(c.audit->Active());
  EXPECT_EQ(c.afterScroll, 0);
}

// Test names may hold only ASCII letters, digits and underscores, so they are made from the
// columns and not from the Cyrillic labels.
INSTANTIATE_TEST_SUITE_P(
    SevenDataFields, MissingColumn,
    ::testing::Values(MissingCase{"EvDate", "Время"}, MissingCase{"Login", "Пользователь"},
                      MissingCase{"ProjID", "Проект"}, MissingCase{"SmObjID", "ИД объекта"},
                      MissingCase{"SmType", "Тип объекта"}, MissingCase{"LogText", "Текст"},
                      MissingCase{"Oper", "Операция"}),
    [](const auto& info) { return std::string(info.param.column); });

struct KindCase {
  // Serves as the test's name, so it must be unique within the list.
  const char* name;
  const char* table;    // a J4Protocol with one column of another kind
  std::string message;  // empty: the open succeeds
};
void PrintTo(const KindCase& c, std::ostream* os) {
  *os << c.name;
}

class ColumnKind : public ::testing::TestWithParam<KindCase> {};

// The tables stay empty, so the kind of a column has to come from its declaration and not from
// stored values. An empty message stands for success and decides both the kind of check and the
// expected state of the set.
TEST_P(ColumnKind, MustSuitTheFieldsClass) {
  TestDb file;
  file.Exec(GetParam().table);
  AuditComponents c(file.ConnectionString());
  if (GetParam().message.empty())
    EXPECT_NO_THROW(c.audit->Open());
  else
    EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { c.audit->Open(); })), GetParam().message);
  EXPECT_EQ(c.audit->Active(), GetParam().message.empty());
}

// Each failing table departs from the accepted kinds in one column only, so the message can
// concern no other. An integer field refuses a float column rather than rounding its values, while
// a text field takes both varchar and nvarchar.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ColumnKind,
    ::testing::Values(
        KindCase{"DateAsInteger",
                 "CREATE TABLE J4Protocol (EvDate int, Login varchar(32), Oper int, ProjID int, "
                 "SmObjID int, SmType int, LogText varchar(1024))",
                 "ADOQuery1: Type mismatch for field 'Время', expecting: DateTime actual: Integer"},
        KindCase{"LoginAsInteger",
                 "CREATE TABLE J4Protocol (EvDate datetime, Login int, Oper int, ProjID int, "
                 "SmObjID int, SmType int, LogText varchar(1024))",
                 "ADOQuery1: Type mismatch for field 'Пользователь', expecting: String actual: "
                 "Integer"},
        KindCase{"OperAsText",
                 "CREATE TABLE J4Protocol (EvDate datetime, Login varchar(32), Oper varchar(5), "
                 "ProjID int, SmObjID int, SmType int, LogText varchar(1024))",
                 "ADOQuery1: Type mismatch for field 'Операция', expecting: Integer actual: "
                 "String"},
        KindCase{"ProjectAsFloat",
                 "CREATE TABLE J4Protocol (EvDate datetime, Login varchar(32), Oper int, "
                 "ProjID float, SmObjID int, SmType int, LogText varchar(1024))",
                 "ADOQuery1: Type mismatch for field 'Проект', expecting: Integer actual: Float"},
        KindCase{"UnicodeTextsAccepted",
                 "CREATE TABLE J4Protocol (EvDate datetime, Login nvarchar(32), Oper int, "
                 "ProjID int, SmObjID int, SmType int, LogText nvarchar(1024))",
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The field list is fixed: the table's eighth column adds nothing to the nine fields, and its name
// is as unknown as a misspelt one.
TEST(Fields, ExtraColumnsNeitherShownNorReachable) {
  TestDb file;
  file.Exec(
      "CREATE TABLE J4Protocol (EvDate datetime, Login varchar(32), Oper int, ProjID int, "
      "SmObjID int, SmType int, LogText varchar(1024), Extra varchar(10))");
  file.Exec("INSERT INTO J4Protocol VALUES ('2024-01-01 10:00:00', 'a', 1, 1, 1, 1, 'x', 'e')");
  AuditComponents c(file.ConnectionString());
  c.audit->Open();
  EXPECT_EQ(c.audit->Fields().size(), 9);
  EXPECT_EQ(c.audit->FindField(QStringLiteral("Extra")), nullptr);
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { c.audit->FieldByName(QStringLiteral("Extra")); })),
            "ADOQuery1: Field 'Extra' not found");
}

// ---- Values

class Values : public ::testing::Test {
 protected:
  // The tests rely on this order. Record 1 has a midnight date and an empty Login, record 2 is
  // NULL throughout, and record 3 has a fraction of a second, a negative ProjID and an empty
  // LogText. After the opening, record 1 is current.
  void SetUp() override {
    file.Exec(kAuditTable);
    file.Exec(
        "INSERT INTO J4Protocol VALUES "
        "('2024-03-05 00:00:00', '', 1, 7, 1000, 4, 'first line\r\nsecond'),"
        "(NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
        "('2024-03-05 14:07:09.250', 'petrova', 2, -3, 1001, 5, '')");
    c = std::make_unique<AuditComponents>(file.ConnectionString());
    c->audit->Open();
  }
  // Members are destroyed in reverse order, so the components go before the database they are
  // connected to.
  TestDb file;
  std::unique_ptr<AuditComponents> c;
};

// AsString gives an empty text for both '' and NULL, so only IsNull or the variant tells them
// apart. Converting the variant is stricter than AsString: it throws on NULL and gives "" for the
// empty text of record 3.
TEST_F(Values, NullKeptApartFromEmptyText) {
  EXPECT_FALSE(c->login->IsNull());
  EXPECT_TRUE(c->login->Value().IsString());
  EXPECT_EQ(Str(c->login->AsString()), "");
  c->audit->Next();
  EXPECT_TRUE(c->login->IsNull());
  EXPECT_TRUE(c->login->Value().IsNull());
  EXPECT_EQ(Str(c->login->AsString()), "");
  EXPECT_EQ(Str(c->login->DisplayText()), "");
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { (void)c->logText->Value().ToString(); })),
            "Could not convert variant of type (Null) into type (String)");
  // The check above catches by the base class and compares the text; this one pins the exact type.
  EXPECT_THROW((void)c->logText->Value().ToString(), db::EVariantTypeCastError);
  c->audit->Next();
  EXPECT_FALSE(c->logText->IsNull());
  EXPECT_EQ(Str(c->logText->Value().ToString()), "");
}

// The line break inside LogText has to come through as the same two characters. Last goes to
// record 3, whose ProjID is negative.
TEST_F(Values, IntegersAndTexts) {
  EXPECT_EQ(c->projId->AsInteger(), 7);
  EXPECT_EQ(Str(c->logText->AsString()), "first line\r\nsecond");
  EXPECT_EQ(Str(c->smObjId->DisplayText()), "1000");
  c->audit->Last();
  EXPECT_EQ(c->projId->AsInteger(), -3);
  EXPECT_EQ(Str(c->login->AsString()), "petrova");
}

// Zero is the answer in three situations: a NULL value, a closed set, and an open set without
// records. A caller that has to know whether there is a date must ask IsNull.
TEST_F(Values, AsDateTimeIsZeroForNullAndNoRecord) {
  EXPECT_EQ(c->evDate->AsDateTime(), db::DateTime::FromParts(2024, 3, 5).ToDays());
  c->audit->Next();
  EXPECT_EQ(c->evDate->AsDateTime(), 0.0);
  c->audit->Close();
  EXPECT_EQ(c->evDate->AsDateTime(), 0.0);
  // No record satisfies 0 = 1, so the set is open and has no current record, which RecNo reports
  // as 0.
  c->audit->SetSQL({QStringLiteral("select * from J4Protocol where 0 = 1")});
  c->audit->Open();
  EXPECT_EQ(c->audit->RecNo(), 0);
  EXPECT_EQ(c->evDate->AsDateTime(), 0.0);
  EXPECT_TRUE(c->logText->Value().IsNull());
  EXPECT_EQ(Str(c->logText->AsString()), "");
}

TEST_F(Values, DateTimeShownInLocaleFormats) {
  // The expected date is built with the machine's own locale, because a fixed text would hold on
  // some machines only.
  const QLocale locale = QLocale::system();
  const QString date = locale.toString(QDate(2024, 3, 5), QLocale::ShortFormat);
  // Midnight: the date alone.
  EXPECT_EQ(c->evDate->DisplayText(), date);
  // Record 3, at 14:07:09.250, shows the date, one blank and then the time.
  c->audit->Last();
  const QString text = c->evDate->DisplayText();
  ASSERT_TRUE(text.startsWith(date + QLatin1Char(' '))) << Str(text);
  EXPECT_FALSE(text.contains(QStringLiteral("UTC"))) << "a stored value has no time zone";
  // The text reads back as the same value, to the precision the long time format shows.
  const auto back = db::ParseDateTime(text);
  // An assertion and not an expectation, since the next line dereferences the optional.
  ASSERT_TRUE(back.has_value()) << Str(text);
  // The value read back is cut to whole seconds, and the stored 09.250 is expected as 09.
  EXPECT_EQ(back->TruncatedToSecond(), db::DateTime::FromParts(2024, 3, 5, 14, 7, 9));
  // Only for the C locale is the exact text known in advance.
  if (locale.name() == QLatin1String("C")) {
    EXPECT_EQ(Str(text), "5 Mar 2024 14:07:09");
  }
  c->audit->Prior();
  EXPECT_EQ(Str(c->evDate->DisplayText()), "") << "NULL shows empty";
}

// Record numbers run from 1 to 3 here. The numbers just outside, 0 and 4, give NULL instead of an
// error, and the current record stays 2 through all the reads.
TEST_F(Values, ValueAtAnyRecordWithoutMoving) {
  c->audit->Next();
  EXPECT_EQ(c->projId->ValueAt(1), db::Variant(7));
  EXPECT_TRUE(c->projId->ValueAt(2).IsNull());
  EXPECT_EQ(Str(c->login->DisplayTextAt(3)), "petrova");
  EXPECT_TRUE(c->login->ValueAt(0).IsNull());
  EXPECT_TRUE(c->login->ValueAt(4).IsNull());
  EXPECT_EQ(c->audit->RecNo(), 2);
}

// One edit of record 1 runs through the whole test. Outside an edit SetValue is refused, and
// Cancel at the end brings ProjID back from 42 to 7.
TEST_F(Values, SetValueOnlyWhileEditing) {
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { c->login->SetValue(db::Variant("x")); })),
            "ADOQuery1: Dataset not in edit or insert mode");
  c->audit->Edit();
  // Forty letters go in and 32 stay; a text that is too long is shortened without an error.
  c->login->SetValue(db::Variant(QString(40, QLatin1Char('z'))));
  EXPECT_EQ(c->login->AsString().size(), 32) << "cut to Size";
  EXPECT_TRUE(c->audit->Modified());
  c->login->SetText(QString());
  EXPECT_TRUE(c->login->IsNull()) << "an empty typed text is NULL";
  // A text that is no number throws, and the edit goes on: the "42" below is still accepted.
  EXPECT_THROW(c->projId->SetText(QStringLiteral("12a")), db::EConvertError);
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { c->projId->SetText(QStringLiteral("12a")); })),
            "'12a' is not a valid integer value");
  c->projId->SetText(QStringLiteral("42"));
  EXPECT_EQ(c->projId->AsInteger(), 42);
  // The text offered for editing must be readable by SetText, so that leaving it unchanged keeps
  // the value.
  c->evDate->SetText(c->evDate->EditText());
  EXPECT_EQ(c->evDate->AsDateTime(), db::DateTime::FromParts(2024, 3, 5).ToDays());
  c->audit->Cancel();
  EXPECT_EQ(c->projId->AsInteger(), 7);
}

// The fields are used here without any dataset. Characters are judged one at a time, so a text
// such as "+-" passes this filter, and only SetText judges the number as a whole.
TEST(FieldChars, IntegerFieldTakesDigitsAndSigns) {
  db::TIntegerField f;
  db::TStringField s;
  for (QChar ch : QStringLiteral("0123456789+-")) EXPECT_TRUE(f.IsValidChar(ch));
  for (QChar ch : QStringLiteral("a. ,Я")) {
    EXPECT_FALSE(f.IsValidChar(ch));
    EXPECT_TRUE(s.IsValidChar(ch));
  }
}

}  // namespace
