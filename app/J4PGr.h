#pragma once

// The main window of the audit log viewer. Its components, their properties, statements and
// event bindings come from the window description (forms/TFORM1.json); this class holds the
// references the description fills in, the query state, and the handlers.

#include "db/ADOConnection.h"
#include "db/ADOQuery.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "db/Variant.h"
#include "ui/Bevel.h"
#include "ui/BitBtn.h"
#include "ui/Column.h"
#include "ui/DBGrid.h"
#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/LabeledEdit.h"
#include "ui/Panel.h"
#include "ui/RichEdit.h"

#include <QString>

class TForm1 : public ui::TForm {
  Q_OBJECT
  Q_PROPERTY(db::TADOConnection* ADOConnection1 MEMBER ADOConnection1)
  Q_PROPERTY(db::TADOQuery* ADOQuery1 MEMBER ADOQuery1)
  Q_PROPERTY(ui::TDBGrid* DBGrid1 MEMBER DBGrid1)
  Q_PROPERTY(db::TDataSource* DataSource1 MEMBER DataSource1)
  Q_PROPERTY(db::TDateTimeField* ADOQuery1EvDate MEMBER ADOQuery1EvDate)
  Q_PROPERTY(db::TStringField* ADOQuery1Login MEMBER ADOQuery1Login)
  Q_PROPERTY(db::TIntegerField* ADOQuery1ProjID MEMBER ADOQuery1ProjID)
  Q_PROPERTY(db::TIntegerField* ADOQuery1SmObjID MEMBER ADOQuery1SmObjID)
  Q_PROPERTY(db::TIntegerField* ADOQuery1SmType MEMBER ADOQuery1SmType)
  Q_PROPERTY(db::TStringField* ADOQuery1LogText MEMBER ADOQuery1LogText)
  Q_PROPERTY(ui::TPanel* Panel1 MEMBER Panel1)
  Q_PROPERTY(db::TADOQuery* qOper_name MEMBER qOper_name)
  Q_PROPERTY(db::TIntegerField* qOper_nameOper_kod MEMBER qOper_nameOper_kod)
  Q_PROPERTY(db::TStringField* qOper_nameOper_vid MEMBER qOper_nameOper_vid)
  Q_PROPERTY(db::TIntegerField* ADOQuery1Oper MEMBER ADOQuery1Oper)
  Q_PROPERTY(db::TStringField* ADOQuery1luOper MEMBER ADOQuery1luOper)
  Q_PROPERTY(db::TADOQuery* qType_name MEMBER qType_name)
  Q_PROPERTY(db::TStringField* ADOQuery1lySmType MEMBER ADOQuery1lySmType)
  Q_PROPERTY(db::TIntegerField* qType_nametype_kod MEMBER qType_nametype_kod)
  Q_PROPERTY(db::TStringField* qType_nametype_vid MEMBER qType_nametype_vid)
  Q_PROPERTY(ui::TLabeledEdit* leUser MEMBER leUser)
  Q_PROPERTY(ui::TLabeledEdit* leText MEMBER leText)
  Q_PROPERTY(ui::TBitBtn* btnFilter MEMBER btnFilter)
  Q_PROPERTY(ui::TBitBtn* btnCancelFilter MEMBER btnCancelFilter)
  Q_PROPERTY(ui::TLabel* lCntRecord MEMBER lCntRecord)
  Q_PROPERTY(ui::TBevel* Bevel1 MEMBER Bevel1)
  Q_PROPERTY(ui::TPanel* Panel2 MEMBER Panel2)
  Q_PROPERTY(ui::TRichEdit* RichEdit1 MEMBER RichEdit1)
  Q_PROPERTY(ui::TBevel* Bevel2 MEMBER Bevel2)

 public:
  db::TADOConnection* ADOConnection1 = nullptr;
  db::TADOQuery* ADOQuery1 = nullptr;
  ui::TDBGrid* DBGrid1 = nullptr;
  db::TDataSource* DataSource1 = nullptr;
  db::TDateTimeField* ADOQuery1EvDate = nullptr;
  db::TStringField* ADOQuery1Login = nullptr;
  db::TIntegerField* ADOQuery1ProjID = nullptr;
  db::TIntegerField* ADOQuery1SmObjID = nullptr;
  db::TIntegerField* ADOQuery1SmType = nullptr;
  db::TStringField* ADOQuery1LogText = nullptr;
  ui::TPanel* Panel1 = nullptr;
  db::TADOQuery* qOper_name = nullptr;
  db::TIntegerField* qOper_nameOper_kod = nullptr;
  db::TStringField* qOper_nameOper_vid = nullptr;
  db::TIntegerField* ADOQuery1Oper = nullptr;
  db::TStringField* ADOQuery1luOper = nullptr;
  db::TADOQuery* qType_name = nullptr;
  db::TStringField* ADOQuery1lySmType = nullptr;
  db::TIntegerField* qType_nametype_kod = nullptr;
  db::TStringField* qType_nametype_vid = nullptr;
  ui::TLabeledEdit* leUser = nullptr;
  ui::TLabeledEdit* leText = nullptr;
  ui::TBitBtn* btnFilter = nullptr;
  ui::TBitBtn* btnCancelFilter = nullptr;
  ui::TLabel* lCntRecord = nullptr;
  ui::TBevel* Bevel1 = nullptr;
  ui::TPanel* Panel2 = nullptr;
  ui::TRichEdit* RichEdit1 = nullptr;
  ui::TBevel* Bevel2 = nullptr;

  // The query state.
  QString sQuery;
  QString sWhere;
  QString sOrderBy;
  QString sOrderText;
  /// The filter's texts, which travel as parameters of the statement beside sWhere: the user's
  /// text never becomes part of the SQL.
  db::Params sWhereParams;

  /// The window description, compiled in as a resource.
  static QString Description();

  Q_INVOKABLE void DBGrid1TitleClick(ui::TColumn* Column);
  Q_INVOKABLE void FormCloseQuery(QObject* Sender, bool& CanClose);
  Q_INVOKABLE void FormCreate(QObject* Sender);
  Q_INVOKABLE void leUserChange(QObject* Sender);
  Q_INVOKABLE void leTextChange(QObject* Sender);
  Q_INVOKABLE void btnFilterClick(QObject* Sender);
  Q_INVOKABLE void btnCancelFilterClick(QObject* Sender);
  Q_INVOKABLE void ADOQuery1AfterScroll(db::TDataSet* DataSet);

  /// Rebuilds the audit statement from the query state, reopens the audit query, returns to
  /// the record whose KeyField had the current value, and updates the count and the pane.
  /// Does nothing while Query is closed.
  void RefreshQuery(db::TDataSet* Query, const QString& KeyField);
};

extern TForm1* Form1;
