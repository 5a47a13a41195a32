/*
 * Supplies handler bodies that write their name to one shared log before doing anything else, so
 * the log shows the order in which calls began. The onCreate and onCloseQuery hooks replace the
 * default body, while onScroll runs in addition to the recording.
 */
#include "TestForm.h"

#include "support/TestBoxes.h"

#include "ui/Application.h"

#include <QDir>

namespace support {

QString Form1Description() {
  // Resolved by text, so that the fixtures folder need not exist.
  return QDir::cleanPath(QStringLiteral(J4_FIXTURES "/../../../app/forms/TFORM1.json"));
}

void TestForm1::Loaded() {
  log << QStringLiteral("Loaded");
  ui::TForm::Loaded();
}

void TestForm1::DBGrid1TitleClick(ui::TColumn* Column) {
  log << QStringLiteral("DBGrid1TitleClick");
  titleClicks << Column;
}

void TestForm1::FormCloseQuery(QObject* /*Sender*/, bool& CanClose) {
  log << QStringLiteral("FormCloseQuery");
  // The hook receives the caller's own flag; if it leaves the flag alone, the caller's value
  // stands.
  if (onCloseQuery) {
    onCloseQuery(CanClose);
    return;
  }
  CanClose =
      ui::Application()->Boxes().Question(
          QStringLiteral("Запрос"), QStringLiteral("Вы хотите выйти из программы?")) == ui::IDYES;
}

void TestForm1::FormCreate(QObject* /*Sender*/) {
  log << QStringLiteral("FormCreate");
  // With a hook set, the three queries stay closed unless the hook opens them.
  if (onCreate) {
    onCreate();
    return;
  }
  qOper_name->Open();
  qType_name->Open();
  ADOQuery1->Open();
}

void TestForm1::leUserChange(QObject* /*Sender*/) {
  log << QStringLiteral("leUserChange");
}
void TestForm1::leTextChange(QObject* /*Sender*/) {
  log << QStringLiteral("leTextChange");
}
void TestForm1::btnFilterClick(QObject* /*Sender*/) {
  log << QStringLiteral("btnFilterClick");
}
void TestForm1::btnCancelFilterClick(QObject* /*Sender*/) {
  log << QStringLiteral("btnCancelFilterClick");
}

void TestForm1::ADOQuery1AfterScroll(db::TDataSet* DataSet) {
  log << QStringLiteral("ADOQuery1AfterScroll");
  // The record number is stored before the hook runs, so a scroll caused by the hook is listed
  // after this one.
  scrolls << DataSet->RecNo();
  if (onScroll) onScroll();
}

}  // namespace support
