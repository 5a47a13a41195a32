#pragma once

#include "db/ADOConnection.h"
#include "db/ADOQuery.h"
#include "db/DataSource.h"
#include "ui/BitBtn.h"
#include "ui/Column.h"
#include "ui/DBGrid.h"
#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/LabeledEdit.h"
#include "ui/Panel.h"
#include "ui/RichEdit.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace support {

/// The path of the program's real window description in the source tree.
QString Form1Description();

/// A window class for the program's description, with the eight handlers it binds. The
/// handlers log their calls; FormCreate opens the three queries as the program does, and
/// FormCloseQuery asks the close question. Tests replace any body through the hooks.
class TestForm1 : public ui::TForm {
  Q_OBJECT
  Q_PROPERTY(db::TADOConnection* ADOConnection1 MEMBER ADOConnection1)
  Q_PROPERTY(db::TADOQuery* ADOQuery1 MEMBER ADOQuery1)
  Q_PROPERTY(ui::TDBGrid* DBGrid1 MEMBER DBGrid1)
  Q_PROPERTY(db::TDataSource* DataSource1 MEMBER DataSource1)
  Q_PROPERTY(db::TADOQuery* qOper_name MEMBER qOper_name)
  Q_PROPERTY(db::TADOQuery* qType_name MEMBER qType_name)
  Q_PROPERTY(ui::TLabeledEdit* leUser MEMBER leUser)
  Q_PROPERTY(ui::TLabeledEdit* leText MEMBER leText)
  Q_PROPERTY(ui::TBitBtn* btnFilter MEMBER btnFilter)
  Q_PROPERTY(ui::TBitBtn* btnCancelFilter MEMBER btnCancelFilter)
  Q_PROPERTY(ui::TLabel* lCntRecord MEMBER lCntRecord)
  Q_PROPERTY(ui::TPanel* Panel1 MEMBER Panel1)
  Q_PROPERTY(ui::TPanel* Panel2 MEMBER Panel2)
  Q_PROPERTY(ui::TRichEdit* RichEdit1 MEMBER RichEdit1)

 public:
  db::TADOConnection* ADOConnection1 = nullptr;
  db::TADOQuery* ADOQuery1 = nullptr;
  ui::TDBGrid* DBGrid1 = nullptr;
  db::TDataSource* DataSource1 = nullptr;
  db::TADOQuery* qOper_name = nullptr;
  db::TADOQuery* qType_name = nullptr;
  ui::TLabeledEdit* leUser = nullptr;
  ui::TLabeledEdit* leText = nullptr;
  ui::TBitBtn* btnFilter = nullptr;
  ui::TBitBtn* btnCancelFilter = nullptr;
  ui::TLabel* lCntRecord = nullptr;
  ui::TPanel* Panel1 = nullptr;
  ui::TPanel* Panel2 = nullptr;
  ui::TRichEdit* RichEdit1 = nullptr;

  /// Every handler call, by the handler's name.
  QStringList log;
  /// The columns of the title clicks, in order.
  QList<ui::TColumn*> titleClicks;
  /// RecNo of ADOQuery1 at each AfterScroll.
  QList<int> scrolls;

  std::function<void()> onCreate;
  std::function<void(bool&)> onCloseQuery;
  std::function<void()> onScroll;

  void Loaded() override;

  Q_INVOKABLE void DBGrid1TitleClick(ui::TColumn* Column);
  Q_INVOKABLE void FormCloseQuery(QObject* Sender, bool& CanClose);
  Q_INVOKABLE void FormCreate(QObject* Sender);
  Q_INVOKABLE void leUserChange(QObject* Sender);
  Q_INVOKABLE void leTextChange(QObject* Sender);
  Q_INVOKABLE void btnFilterClick(QObject* Sender);
  Q_INVOKABLE void btnCancelFilterClick(QObject* Sender);
  Q_INVOKABLE void ADOQuery1AfterScroll(db::TDataSet* DataSet);
};

}  // namespace support
