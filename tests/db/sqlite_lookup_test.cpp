// The two lookup batches of the main window, run verbatim on the embedded engine.
#include "support/TempDb.h"

#include "db/Errors.h"
#include "db/sqlite/SqliteDriver.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

const char* const kOperLines[] = {
    "if ( OBJECT_ID('tempdb..#oper_name') is not null )",
    "  drop table #oper_name",
    "",
    "create table #oper_name( Oper_kod int, Oper_vid varchar(100))",
    "",
    "insert into #oper_name values  (1, '1 Редактирование сметных/системных данных')",
    "insert into #oper_name values  (2,    ' 2 Удаление сметных/системных данных')",
    "insert into #oper_name values  (3,    ' 3 Экспорт (выгрузка) сметных данных')",
    "insert into #oper_name values  (4,    ' 4 Импорт (загрузка) сметных данных')",
    "insert into #oper_name values  (5,    ' 5 Переключение бизнес-этапа для сметных данных')",
    "insert into #oper_name values  (6,    ' 6 Предоставление группе доступа к сметному объекту')",
    "insert into #oper_name values  (7,    ' 7 Запрет доступа к сметному объекту для группы')",
    "insert into #oper_name values  (8,    ' 8 Изменение собственника сметного объекта')",
    "insert into #oper_name values  (9,    ' 9 Включение разделения доступа')",
    "insert into #oper_name values  (10,    '10 Выключение разделения доступа')",
    "insert into #oper_name values  (11,    '11 Создание пользователя')",
    "insert into #oper_name values  (12,    '12 Удаление пользователя')",
    "insert into #oper_name values  (13,    '13 Привязка пользователя к группе')",
    "insert into #oper_name values  (14,    '14 Исключение пользователя из группы')",
    "insert into #oper_name values  (15,    '15 Назначение роли пользователю')",
    "insert into #oper_name values  (16,    '16 Снятие роли с пользователя')",
    "insert into #oper_name values  (17,    '17 Редактирование роли')",
    "insert into #oper_name values  (18,    '18 Очистка протокола (вручную)')",
    "insert into #oper_name values  (19,    '19 Изменение списка протоколируемых операций')",
    "insert into #oper_name values  (20,    '20 Выгрузка данных административного доступа')",
    "insert into #oper_name values  (21,    '21 Загрузка данных административного доступа')",
    "insert into #oper_name values  (22,    '22 Добавление подчиненной группы')",
    "insert into #oper_name values  (23,    '23 Удаление подчиненной группы')",
    "select Oper_kod, Oper_vid from #Oper_name",
};
const char* const kTypeLines[] = {
    "if ( OBJECT_ID('tempdb..#type_name') is not null )",
    "  drop table #type_name",
    "",
    "create table #type_name( type_kod int, type_vid varchar(100))",
    "",
    "insert into #type_name values  (1,     ' 1 Проект')",
    "insert into #type_name values  (2,         ' 2 ОС')",
    "insert into #type_name values  (3,         ' 3 ЛС')",
    "insert into #type_name values  (4,         ' 4 ПС (проектная смета)')",
    " insert into #type_name values  (5,        ' 5 Акт')",
    " insert into #type_name values  (6,        ' 6 Пользователь')",
    "insert into #type_name values  (7,         ' 7 Роль')",
    " insert into #type_name values  (8,        ' 8 Операции с протоколом')",
    " insert into #type_name values  (9,        ' 9 Операции с разделением доступа')",
    " insert into #type_name values  (10,        '10 Справочник')",
    "   insert into #type_name values  (11,      '11 Группа')",
    "  insert into #type_name values  (12,       '12 Системные объекты')",
    "  insert into #type_name values  (13,       '13 Справочники индексов')",
    "",
    "select type_kod, type_vid from #type_name",
};

// The query's command text: every line followed by a carriage return and a line feed.
template <size_t N>
QString Batch(const char* const (&lines)[N]) {
  QString text;
  for (const char* line : lines) text += QString::fromUtf8(line) + QStringLiteral("\r\n");
  return text;
}

QString Text(const db::RowSet& rows, int column, size_t row) {
  return rows.Data(column).Text(row);
}

class LookupBatches : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::MakeDb(path_, "create table J4Protocol(Oper int)"); }

  void ExpectOperRows(db::Driver& driver) {
    const auto rows = driver.OpenRowSet(Batch(kOperLines), {});
    ASSERT_EQ(rows->RowCount(), 23u);
    ASSERT_EQ(rows->ColumnCount(), 2);
    EXPECT_EQ(rows->Columns()[0].name, "Oper_kod");
    EXPECT_EQ(rows->Columns()[0].type, db::ColumnType::Integer);
    EXPECT_EQ(rows->Columns()[1].name, "Oper_vid");
    EXPECT_EQ(rows->Columns()[1].type, db::ColumnType::String);
    EXPECT_EQ(rows->Columns()[1].size, 100);
    for (size_t i = 0; i < 23; ++i) EXPECT_EQ(rows->Data(0).Int(i), static_cast<int64_t>(i + 1));
    EXPECT_EQ(Text(*rows, 1, 0), "1 Редактирование сметных/системных данных");
    EXPECT_EQ(Text(*rows, 1, 1), " 2 Удаление сметных/системных данных");
    EXPECT_EQ(Text(*rows, 1, 9), "10 Выключение разделения доступа");
    EXPECT_EQ(Text(*rows, 1, 22), "23 Удаление подчиненной группы");
  }

  void ExpectTypeRows(db::Driver& driver) {
    const auto rows = driver.OpenRowSet(Batch(kTypeLines), {});
    ASSERT_EQ(rows->RowCount(), 13u);
    EXPECT_EQ(rows->Columns()[0].name, "type_kod");
    EXPECT_EQ(rows->Columns()[1].name, "type_vid");
    for (size_t i = 0; i < 13; ++i) EXPECT_EQ(rows->Data(0).Int(i), static_cast<int64_t>(i + 1));
    EXPECT_EQ(Text(*rows, 1, 0), " 1 Проект");
    EXPECT_EQ(Text(*rows, 1, 3), " 4 ПС (проектная смета)");
    EXPECT_EQ(Text(*rows, 1, 12), "13 Справочники индексов");
  }

  testsupport::TempDir dir_;
  QString path_ = dir_.Path("lookup.db");
};

TEST_F(LookupBatches, RunTwiceOnOneSessionWithoutDoubling) {
  auto driver = db::OpenSqlite(path_);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ExpectOperRows(*driver);
    ExpectTypeRows(*driver);
  }
}

TEST_F(LookupBatches, EachSessionHasItsOwnTables) {
  auto first = db::OpenSqlite(path_);
  auto second = db::OpenSqlite(path_);
  ExpectOperRows(*first);
  // The other session sees no #oper_name of the first one.
  EXPECT_THROW(second->OpenRowSet(QStringLiteral("select * from #oper_name"), {}),
               db::EDatabaseError);
  ExpectOperRows(*second);
  ExpectTypeRows(*second);
  ExpectTypeRows(*first);
  ExpectOperRows(*first);
  // Nothing of it reached the file itself.
  auto third = db::OpenSqlite(path_);
  const auto tables = third->OpenRowSet(
      QStringLiteral("select count(*) from sqlite_master where name like '%name'"), {});
  EXPECT_EQ(tables->Data(0).Int(0), 0);
}

TEST_F(LookupBatches, FailedRunLeavesItsTableAndTheNextRunStartsClean) {
  auto driver = db::OpenSqlite(path_);
  // The batch stops at its bad last statement; what ran before it stays in the session.
  QString broken = Batch(kOperLines);
  broken.replace(QStringLiteral("select Oper_kod, Oper_vid from #Oper_name"),
                 QStringLiteral("select Oper_kod, NoSuchColumn from #Oper_name"));
  try {
    driver->OpenRowSet(broken, {});
    FAIL() << "the bad select ran";
  } catch (const db::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "no such column: NoSuchColumn");
  }
  const auto left = driver->OpenRowSet(QStringLiteral("select count(*) from #OPER_NAME"), {});
  EXPECT_EQ(left->Data(0).Int(0), 23);
  ExpectOperRows(*driver);
}

}  // namespace
