#pragma once

#include "db/Component.h"
#include "db/Variant.h"

#include <QString>
#include <vector>

namespace db {

class TDataSet;

enum class TFieldKind { fkData, fkLookup };
enum class TFieldType { ftUnknown, ftString, ftInteger, ftDateTime };

/// A persistent field of a data set. It exists also while the set is closed; its value is that
/// of the set's current record (or the record being edited or inserted).
class TField : public TComponent {
  Q_OBJECT
 public:
  explicit TField(QObject* owner = nullptr) : TComponent(owner) {}
  /// Leaves its data set's Fields().
  ~TField() override;

  // Design properties.
  QString FieldName() const { return fieldName_; }
  void SetFieldName(const QString& v) { fieldName_ = v; }
  /// The label, or the field's name when the label is empty.
  QString DisplayLabel() const { return displayLabel_.isEmpty() ? fieldName_ : displayLabel_; }
  void SetDisplayLabel(const QString& v) { displayLabel_ = v; }
  int Size() const { return size_; }
  void SetSize(int v) { size_ = v; }
  TFieldKind FieldKind() const { return kind_; }
  void SetFieldKind(TFieldKind v) { kind_ = v; }
  QString KeyFields() const { return keyFields_; }
  void SetKeyFields(const QString& v) { keyFields_ = v; }
  TDataSet* LookupDataSet() const { return lookupDataSet_; }
  void SetLookupDataSet(TDataSet* v) { lookupDataSet_ = v; }
  QString LookupKeyFields() const { return lookupKeyFields_; }
  void SetLookupKeyFields(const QString& v) { lookupKeyFields_ = v; }
  QString LookupResultField() const { return lookupResultField_; }
  void SetLookupResultField(const QString& v) { lookupResultField_ = v; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }

  /// The data set the field belongs to; setting it adds the field to the set's Fields().
  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* dataSet);

  virtual TFieldType DataType() const = 0;
  /// The class name the "Type mismatch" message shows as expected ("String", "Integer",
  /// "DateTime").
  virtual const char* TypeName() const = 0;
  /// The default display width in characters: 18 for a date-time, 10 for an integer, Size
  /// for a string.
  virtual int DisplayWidth() const = 0;
  bool IsLookup() const { return kind_ == TFieldKind::fkLookup; }

  // The value in the current record.
  bool IsNull() const;
  Variant Value() const;
  /// Sets the value in the record being edited or inserted (raises EDatabaseError
  /// "<set>: Dataset not in edit or insert mode" otherwise); a string is cut to Size.
  void SetValue(const Variant& value);
  /// The value as text; NULL and no current record give "".
  QString AsString() const;
  /// 30 December 1899 00:00:00 (0.0) for NULL and for no current record.
  double AsDateTime() const;
  int64_t AsInteger() const;
  /// The text the grid shows: NULL and no current record give "".
  QString DisplayText() const { return DisplayTextOf(Value()); }
  /// The text of a cell being edited (no formatting beyond the value's own).
  QString EditText() const;
  /// Sets the value from text typed into a cell: an empty text gives NULL; text the field
  /// cannot take raises EConvertError.
  void SetText(const QString& text);
  /// Whether a typed character can go into this field's text (a number field takes digits
  /// and signs only).
  virtual bool IsValidChar(QChar c) const;

  // Any record, 1-based record number, without moving the current record.
  Variant ValueAt(int recNo) const;
  QString DisplayTextAt(int recNo) const { return DisplayTextOf(ValueAt(recNo)); }

  /// The text a value shows as in this field.
  virtual QString DisplayTextOf(const Variant& value) const;
  /// Converts typed text into a value of this field; throws EConvertError.
  virtual Variant ParseText(const QString& text) const = 0;

  /// For a lookup field: the names to choose from, in the lookup set's row order, with their
  /// keys.
  struct Choice {
    Variant key;
    QString name;
  };
  std::vector<Choice> LookupChoices() const;
  /// For a lookup field: sets its key field in the current record to `key`.
  void SetLookupKey(const Variant& key);

 private:
  QString fieldName_;
  QString displayLabel_;
  int size_ = 0;
  TFieldKind kind_ = TFieldKind::fkData;
  QString keyFields_;
  TDataSet* lookupDataSet_ = nullptr;
  QString lookupKeyFields_;
  QString lookupResultField_;
  bool readOnly_ = false;
  TDataSet* dataSet_ = nullptr;

  friend class TDataSet;
  /// While the set is open: the store column of a data field, the lookup slot of a lookup
  /// field; -1 otherwise.
  int binding_ = -1;
};

class TStringField : public TField {
  Q_OBJECT
 public:
  explicit TStringField(QObject* owner = nullptr) : TField(owner) { SetSize(20); }
  TFieldType DataType() const override { return TFieldType::ftString; }
  const char* TypeName() const override { return "String"; }
  int DisplayWidth() const override { return Size(); }
  Variant ParseText(const QString& text) const override;
};

class TIntegerField : public TField {
  Q_OBJECT
 public:
  explicit TIntegerField(QObject* owner = nullptr) : TField(owner) {}
  TFieldType DataType() const override { return TFieldType::ftInteger; }
  const char* TypeName() const override { return "Integer"; }
  int DisplayWidth() const override { return 10; }
  bool IsValidChar(QChar c) const override;
  Variant ParseText(const QString& text) const override;
};

class TDateTimeField : public TField {
  Q_OBJECT
 public:
  explicit TDateTimeField(QObject* owner = nullptr) : TField(owner) {}
  TFieldType DataType() const override { return TFieldType::ftDateTime; }
  const char* TypeName() const override { return "DateTime"; }
  int DisplayWidth() const override { return 18; }
  /// The locale's short date, a blank and the long time; the time left out at 0:00:00.
  QString DisplayTextOf(const Variant& value) const override;
  Variant ParseText(const QString& text) const override;
};

}  // namespace db
