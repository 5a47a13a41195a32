#include "J4PGr.h"

#include "db/DateTime.h"
#include "ui/Application.h"
#include "ui/BusyCursor.h"

TForm1* Form1 = nullptr;

QString TForm1::Description() {
  // The resource lives in a static library: make sure the linker keeps it.
  Q_INIT_RESOURCE(forms);
  return QStringLiteral(":/forms/TFORM1.json");
}

namespace {

const QString kBaseQuery = QStringLiteral("select * from J4Protocol");
const QString kDesc = QStringLiteral(" DESC");
const QString kDescText = QStringLiteral(" по убыванию");
const QString kAscMark = QStringLiteral("/\\");
const QString kDescMark = QStringLiteral("\\/");

/// The pattern that finds `text` anywhere in a column; LIKE's own pattern characters in the
/// text keep their meaning.
db::Variant Contains(const QString& text) {
  return QStringLiteral("%") + text + QStringLiteral("%");
}

}  // namespace

void TForm1::FormCreate(QObject* /*Sender*/) {
  qOper_name->Open();
  qType_name->Open();
  ADOQuery1->Open();
  RefreshQuery(ADOQuery1, QStringLiteral("EvDate"));
}

void TForm1::FormCloseQuery(QObject* /*Sender*/, bool& CanClose) {
  const int answer = ui::Application()->Boxes().Question(
      QStringLiteral("Запрос"), QStringLiteral("Вы хотите выйти из программы?"));
  if (answer == ui::IDYES) {
    CanClose = true;
    ADOQuery1->Close();
    qOper_name->Close();
    qType_name->Close();
  } else {
    CanClose = false;
  }
}

void TForm1::RefreshQuery(db::TDataSet* Query, const QString& KeyField) {
  if (KeyField.isEmpty() || !Query->Active()) return;
  // The re-query holds the window's thread until it ends.
  const ui::BusyCursor busy;
  const double kept = Query->FieldByName(KeyField)->AsDateTime();

  sQuery = kBaseQuery;
  if (!sWhere.isEmpty()) sQuery += QStringLiteral(" Where ") + sWhere;
  if (!sOrderBy.isEmpty()) sQuery += QStringLiteral(" Order By ") + sOrderBy;

  ADOQuery1->Close();
  // A closed query has no count: a failed open leaves the label as it reads before any.
  lCntRecord->SetCaption(QStringLiteral("Записей"));
  ADOQuery1->SetSQLText(sQuery);
  ADOQuery1->SetParameters(sWhere.isEmpty() ? db::Params{} : sWhereParams);
  ADOQuery1->Open();

  Query->Locate(KeyField, db::DateTime::FromDays(kept));

  lCntRecord->SetCaption(QStringLiteral("Записей - ") + QString::number(Query->RecordCount()));
  if (!sOrderText.isEmpty()) {
    RichEdit1->SetText(QStringLiteral("Установлена сортировка по колонкам:\n\r") + sOrderText +
                       QStringLiteral("\n\r"));
  } else {
    RichEdit1->SetText(QString());
  }
}

void TForm1::DBGrid1TitleClick(ui::TColumn* Column) {
  // The sort field: a lookup column sorts by the code it looks up.
  db::TField* field = ADOQuery1->FieldByName(Column->FieldName());
  const QString name =
      field->FieldKind() == db::TFieldKind::fkLookup ? field->KeyFields() : Column->FieldName();
  const QString label = ADOQuery1->FieldByName(name)->DisplayLabel();

  const qsizetype p = sOrderBy.indexOf(name);
  const qsizetype q = sOrderText.indexOf(label);
  if (sOrderBy.isEmpty()) {
    sOrderBy = name;
    sOrderText = label;
    Column->Title()->SetCaption(kAscMark + label);
  } else if (p < 0) {
    // Not sorted yet: goes to the end, ascending.
    sOrderBy += QStringLiteral(",") + name;
    sOrderText += QStringLiteral(",\r") + label;
    Column->Title()->SetCaption(kAscMark + label);
  } else if (!sOrderBy.mid(p, name.length() + kDesc.length()).contains(QStringLiteral("DESC"))) {
    // Ascending: turns descending where it stands.
    sOrderBy.insert(p + name.length(), kDesc);
    sOrderText.insert(q + label.length(), kDescText);
    Column->Title()->SetCaption(kDescMark + label);
  } else {
    // Descending: leaves the sort with one separator, the one before it unless it is first.
    qsizetype from = p;
    qsizetype count = name.length() + kDesc.length();
    if (p > 0) {
      from -= 1;
      count += 1;
    } else if (p + count < sOrderBy.length()) {
      count += 1;
    }
    sOrderBy.remove(from, count);

    from = q;
    count = label.length() + kDescText.length();
    if (q > 0) {
      from -= 2;
      count += 2;
    } else if (q + count < sOrderText.length()) {
      count += 2;
    }
    sOrderText.remove(from, count);
    Column->Title()->SetCaption(label);
  }
  RefreshQuery(ADOQuery1, QStringLiteral("EvDate"));
}

void TForm1::leUserChange(QObject* /*Sender*/) {
  btnFilter->setEnabled(true);
}

void TForm1::leTextChange(QObject* /*Sender*/) {
  btnFilter->setEnabled(true);
}

void TForm1::btnFilterClick(QObject* /*Sender*/) {
  const QString user = leUser->Text();
  const QString text = leText->Text();
  sWhere.clear();
  sWhereParams.clear();
  if (!user.isEmpty()) {
    sWhere = QStringLiteral("Login like ?");
    sWhereParams.push_back(Contains(user));
  }
  if (!text.isEmpty()) {
    if (!sWhere.isEmpty()) sWhere += QStringLiteral(" and ");
    sWhere += QStringLiteral("LogText like ?");
    sWhereParams.push_back(Contains(text));
  }
  btnFilter->setEnabled(false);
  btnCancelFilter->setEnabled(true);
  RefreshQuery(ADOQuery1, QStringLiteral("EvDate"));
}

void TForm1::btnCancelFilterClick(QObject* /*Sender*/) {
  sWhere.clear();
  sWhereParams.clear();
  btnCancelFilter->setEnabled(false);
  RefreshQuery(ADOQuery1, QStringLiteral("EvDate"));
  leUser->SetText(QString());
  leText->SetText(QString());
  btnFilter->setEnabled(false);
}

void TForm1::ADOQuery1AfterScroll(db::TDataSet* /*DataSet*/) {
  // A NULL log text (in the table, in a new row, or with no current record) is no text to show,
  // not a failure.
  const db::Variant text = ADOQuery1->FieldByName(QStringLiteral("LogText"))->Value();
  RichEdit1->SetText(text.IsNull() ? QString() : text.ToString());
}
