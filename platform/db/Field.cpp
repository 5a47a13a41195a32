/*
 * Moves values between a data set's records and the text, numbers or dates that callers want. A
 * field stores no value of its own: reads go through Value or ValueAt to the owning set, and a
 * field without a set reads as NULL. SetText and SetLookupKey both end in SetValue, which checks
 * the state, converts with Coerce and hands the result to the set. The derived classes supply
 * ParseText, used for typed text and as Coerce's fallback.
 */
#include "db/Field.h"

#include "db/DataSet.h"
#include "db/DateTimeText.h"
#include "db/DbMessages.h"
#include "db/Errors.h"

#include <cmath>
#include <limits>

namespace db {

namespace {

[[noreturn]] void NotInteger(const QString& text) {
  throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

[[noreturn]] void NotDateTime(const QString& text) {
  throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

// A value as the field's kind keeps it: a text cut to Size, a whole number, a date-time.
Variant Coerce(const TField& field, const Variant& value) {
  // NULL passes through for every type, so clearing a field never reaches ParseText.
  if (value.IsNull()) return value;
  switch (field.DataType()) {
    case TFieldType::ftString: {
      QString text = value.IsDateTime() ? FormatDateTime(value.Date()) : value.ToString();
      // A Size of 0 means no limit; with Size 3, "abcd" is kept as "abc".
      if (field.Size() > 0 && text.size() > field.Size()) text.truncate(field.Size());
      return Variant(std::move(text));
    }
    case TFieldType::ftInteger:
      if (value.IsInt()) return value;
      if (value.IsFloat()) {
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The bound stays just under
        // the int64_t limit of about 9.22e18, past which the cast is undefined; NaN, infinities
        // and larger values go on to ParseText as text.
        const double rounded = std::round(value.Float());
        if (std::isfinite(rounded) && std::fabs(rounded) < 9.2e18)
          return Variant(static_cast<int64_t>(rounded));
      }
      return field.ParseText(value.ToString());
    case TFieldType::ftDateTime:
      if (value.IsDateTime()) return value;
      // A plain number counts days from the zero date, so 1.5 becomes 31 December 1899 12:00.
      if (value.IsFloat()) return Variant(DateTime::FromDays(value.Float()));
      if (value.IsInt()) return Variant(DateTime::FromDays(static_cast<double>(value.Int())));
      return field.ParseText(value.ToString());
    case TFieldType::ftUnknown:
      break;
  }
  return value;
}

}  // namespace

TField::~TField() {
  if (dataSet_ != nullptr && dataSet_->fields_.contains(this)) {
    // Not RemoveField: that refuses while the set is open, and a destructor must not fail.
    dataSet_->fields_.removeAll(this);
  }
}

void TField::SetDataSet(TDataSet* dataSet) {
  if (dataSet_ == dataSet) return;
  // Both sets are checked first, so that a refusal leaves the field where it was.
  for (const TDataSet* set : {dataSet_, dataSet})
    if (set != nullptr && set->Active())
      throw EDatabaseError(NamedMessage(set, QString::fromLatin1(msg::kOpenDataSet)));
  if (dataSet_ != nullptr) dataSet_->RemoveField(this);
  if (dataSet != nullptr) dataSet->AddField(this);
  dataSet_ = dataSet;
}

bool TField::IsNull() const {
  return Value().IsNull();
}

Variant TField::Value() const {
  return dataSet_ != nullptr ? dataSet_->CurrentValue(this) : Variant();
}

Variant TField::ValueAt(int recNo) const {
  return dataSet_ != nullptr ? dataSet_->FieldValue(this, recNo) : Variant();
}

void TField::SetValue(const Variant& value) {
  if (dataSet_ == nullptr)
    throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(fieldName_));
  // The state is checked before the value, so that a closed or browsing set says so.
  if (!dataSet_->Editing())
    throw EDatabaseError(NamedMessage(dataSet_, QString::fromLatin1(msg::kNotEditing)));
  dataSet_->SetCurrentValue(this, Coerce(*this, value));
}

QString TField::AsString() const {
  return DisplayTextOf(Value());
}

double TField::AsDateTime() const {
  const Variant v = Value();
  if (v.IsNull()) return 0.0;
  if (v.IsDateTime()) return v.Date().ToDays();
  if (v.IsFloat()) return v.Float();
  if (v.IsInt()) return static_cast<double>(v.Int());
  if (auto d = ParseDateTime(v.ToString())) return d->ToDays();
  // NotDateTime never returns, so no value has to follow it.
  NotDateTime(v.ToString());
}

int64_t TField::AsInteger() const {
  const Variant v = Value();
  if (v.IsNull()) return 0;
  if (v.IsInt()) return v.Int();
  if (v.IsFloat()) return static_cast<int64_t>(std::llround(v.Float()));
  bool ok = false;
  // Text is read in the full 64-bit range here, wider than the int that TIntegerField::ParseText
  // accepts.
  const qlonglong n = v.ToString().trimmed().toLongLong(&ok);
  if (!ok) NotInteger(v.ToString());
  return n;
}

QString TField::EditText() const {
  const Variant v = Value();
  if (v.IsNull()) return QString();
  // Date-times in the locale's form, which ParseText reads back.
  if (v.IsDateTime()) return FormatDateTime(v.Date());
  return v.ToString();
}

void TField::SetText(const QString& text) {
  // Only a truly empty text gives NULL; a single blank goes to ParseText, which a string field
  // keeps and an integer field refuses.
  SetValue(text.isEmpty() ? Variant() : ParseText(text));
}

bool TField::IsValidChar(QChar c) const {
  return c.category() != QChar::Other_Control;
}

QString TField::DisplayTextOf(const Variant& value) const {
  if (value.IsNull()) return QString();
  if (value.IsDateTime()) return FormatDateTime(value.Date());
  return value.ToString();
}

std::vector<TField::Choice> TField::LookupChoices() const {
  std::vector<Choice> choices;
  const TDataSet* set = lookupDataSet_;
  // A field that cannot offer choices, or whose lookup set is closed, gives an empty list instead
  // of raising.
  if (!IsLookup() || set == nullptr || !set->Active()) return choices;
  const TField* key = set->FindField(lookupKeyFields_);
  const TField* name = set->FindField(lookupResultField_);
  if (key == nullptr || name == nullptr) return choices;
  const int count = set->RecordCount();
  choices.reserve(static_cast<size_t>(count));
  for (int recNo = 1; recNo <= count; ++recNo) {
    QString text = name->DisplayTextAt(recNo);
    // Names are cut to this field's own Size, not that of the field they come from.
    if (size_ > 0 && text.size() > size_) text.truncate(size_);
    choices.push_back(Choice{key->ValueAt(recNo), std::move(text)});
  }
  return choices;
}

void TField::SetLookupKey(const Variant& key) {
  if (dataSet_ == nullptr)
    throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(fieldName_));
  // The write goes to the key field, so that field's state check and conversion apply; the lookup
  // field itself stores nothing.
  dataSet_->FieldByName(keyFields_)->SetValue(key);
}

// ---- The field classes

Variant TStringField::ParseText(const QString& text) const {
  return Variant(text);
}

bool TIntegerField::IsValidChar(QChar c) const {
  // Characters are judged singly, so "1-2" can be typed and is refused only by ParseText.
  return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
}

Variant TIntegerField::ParseText(const QString& text) const {
  bool ok = false;
  // Blanks around the number are ignored, but 3000000000 exceeds an int and raises EConvertError.
  const int n = text.trimmed().toInt(&ok);
  if (!ok) NotInteger(text);
  return Variant(n);
}

QString TDateTimeField::DisplayTextOf(const Variant& value) const {
  return TField::DisplayTextOf(value);
}

Variant TDateTimeField::ParseText(const QString& text) const {
  if (auto d = ParseDateTime(text)) return Variant(*d);
  NotDateTime(text);
}

}  // namespace db
