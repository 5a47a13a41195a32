/*
 * Gives two SQL scripts as lists of lines and joins such a list into one command text. Each script
 * drops its temporary table if the session has one, creates it, fills it with numbered names and
 * selects them all. That order lets a script run again in the same session with the same result.
 * The functions are inline, so several sources can include them.
 */
#pragma once

// The two lookup batches of the main window, line by line, exactly as the window sends them.

#include <QString>
#include <QStringList>

/// The operation names' batch, line by line.
inline QStringList OperNameSql() {
  // The opening check drops a table left by an earlier run in the session; without it the create
  // would fail the second time. The codes run from 1 to 23 without gaps, and the tests compare
  // them with row positions. The two literals for code 6 have no comma between them and so form
  // one line of the batch. The closing select is also searched for word by word by a test that
  // breaks it on purpose.
  return {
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
      "insert into #oper_name values  (6,    ' 6 Предоставление группе доступа к сметному "
      "объекту')",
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
      "select Oper_kod, Oper_vid from #oper_name",
  };
}

/// The object types' batch, line by line.
inline QStringList TypeNameSql() {
  // Spaces before an insert or between its values mean nothing to the engine, but those inside the
  // quotes are data: code 1 is stored as " 1 Проект", with its leading space. The table name
  // differs from that of the operations' batch, so both tables can live in one session and either
  // batch can run first.
  return {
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
}

/// A query's command text: every line followed by a carriage return and a line feed.
inline QString Batch(const QStringList& lines) {
  // The line ends also keep statements apart, as the lines carry no semicolons: without them "drop
  // table #oper_name" would run straight into "create". The last line gets one too, an empty line
  // becomes a bare line end, and an empty list gives an empty text.
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  return text;
}
