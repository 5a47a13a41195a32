#include "db/DataSet.h"

#include "db/DataSetImpl.h"
#include "db/DateTimeText.h"
#include "db/DbMessages.h"
#include "db/Errors.h"
#include "db/WriteBack.h"

#include <algorithm>

namespace db {

namespace {

// Whether a field of the type may show a result column of the kind.
bool FieldTakesColumn(TFieldType field, ColumnType column) {
  switch (field) {
    case TFieldType::ftString:
      return column == ColumnType::String || column == ColumnType::WideString;
    case TFieldType::ftInteger:
      return column == ColumnType::Integer;
    case TFieldType::ftDateTime:
      return column == ColumnType::DateTime;
    case TFieldType::ftUnknown:
      break;
  }
  return false;
}

int64_t FloorToSecond(int64_t msecs) {
  const int64_t rest = ((msecs % 1000) + 1000) % 1000;
  return msecs - rest;
}

// The key a Locate looks for, in the form the field's column keeps.
std::optional<DateTime> DateKey(const Variant& v) {
  if (v.IsDateTime()) return v.Date();
  if (v.IsFloat()) return DateTime::FromDays(v.Float());
  if (v.IsInt()) return DateTime::FromDays(static_cast<double>(v.Int()));
  if (v.IsString()) return ParseDateTime(v.String());
  return std::nullopt;
}

// The searches of Locate, each one pass in record order: it finds what a cursor sorted by the
// key (stably) meets first, and is cheaper than sorting for the single search each opening is
// followed by. `row` gives a record's store row; the result is the record, or -1.
template <class RowOf, class Matches>
int FindFirst(int records, RowOf row, Matches matches) {
  for (int r = 0; r < records; ++r)
    if (matches(row(r))) return r;
  return -1;
}

// Date-times match to the second; among those of one second the earliest comes first.
template <class RowOf>
int FindSecond(const Column& column, int records, RowOf row, int64_t wantedSecond) {
  int found = -1;
  int64_t best = 0;
  for (int r = 0; r < records; ++r) {
    const size_t at = row(r);
    if (column.IsNull(at)) continue;
    const int64_t k = column.Date(at).msecs;
    if (FloorToSecond(k) == wantedSecond && (found < 0 || k < best)) {
      found = r;
      best = k;
    }
  }
  return found;
}

}  // namespace

TDataSet::TDataSet(QObject* owner) : TComponent(owner), d_(std::make_unique<Impl>()) {}

TDataSet::~TDataSet() {
  // No events here: the controls that observe the set may be half destroyed already.
  for (TField* f : fields_) {
    f->dataSet_ = nullptr;
    f->binding_ = -1;
  }
}

// ---- Opening and closing

void TDataSet::Open() {
  if (Active()) return;
  // The new store takes the blocks of the one Close gave up; whatever it leaves goes back to
  // the system once the open ends, also when it fails.
  struct ReleaseRest {
    StoreMemory& memory;
    ~ReleaseRest() { memory.Release(); }
  } releaseRest{*d_->memory};
  std::unique_ptr<RowSet> rows;
  {
    const StoreMemory::Use use(d_->memory);
    rows = RunCommand();
  }
  if (rows == nullptr) Fail(msg::kNoResultSet);
  try {
    BindFields(*rows);
  } catch (...) {
    UnbindFields();
    throw;
  }
  rows_ = std::move(rows);
  d_->identity = true;
  d_->index.clear();
  d_->records = static_cast<int>(rows_->RowCount());
  d_->current = d_->records > 0 ? 0 : -1;
  bof_ = true;
  eof_ = d_->records == 0;
  modified_ = false;
  ++d_->version;
  state_ = TDataSetState::dsBrowse;
  Notify(DataEvent::ActiveChanged);
  if (d_->records > 0) DoAfterScroll();
}

void TDataSet::Close() {
  if (!Active()) return;
  state_ = TDataSetState::dsInactive;
  UnbindFields();
  d_->ResetRecords();
  rows_.reset();
  bof_ = eof_ = true;
  modified_ = false;
  ++d_->version;
  Notify(DataEvent::ActiveChanged);
}

void TDataSet::SetActive(bool active) {
  if (Loading()) {
    activeWish_ = active;
    return;
  }
  if (active)
    Open();
  else
    Close();
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  if (activeWish_) Open();
}

void TDataSet::BindFields(RowSet& rows) {
  d_->lookups.clear();
  for (TField* f : fields_) {
    if (!f->IsLookup()) {
      const int column = rows.IndexOf(f->FieldName());
      if (column < 0)
        throw EDatabaseError(
            NamedMessage(this, QStringLiteral("Field '%1' not found").arg(f->DisplayLabel())));
      const ColumnType type = rows.Columns()[static_cast<size_t>(column)].type;
      if (!FieldTakesColumn(f->DataType(), type))
        throw EDatabaseError(NamedMessage(
            this, QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                      .arg(f->DisplayLabel(), QLatin1String(f->TypeName()),
                           QLatin1String(ColumnTypeName(type)))));
      f->binding_ = column;
      continue;
    }
    // A lookup field: its key field here, its lookup set open, the set's two fields there.
    TField* keyField = FindField(f->KeyFields());
    if (keyField == nullptr || keyField->IsLookup())
      throw EDatabaseError(
          NamedMessage(this, QStringLiteral("Field '%1' not found").arg(f->KeyFields())));
    TDataSet* set = f->LookupDataSet();
    if (set == nullptr || set == this)
      throw EDatabaseError(NamedMessage(
          this,
          QStringLiteral("Lookup information for field '%1' is incomplete").arg(f->FieldName())));
    if (!set->Active()) set->Open();
    Impl::Lookup lookup;
    lookup.keyField = keyField;
    lookup.set = set;
    lookup.setKey = set->FieldByName(f->LookupKeyFields());
    lookup.setResult = set->FieldByName(f->LookupResultField());
    f->binding_ = static_cast<int>(d_->lookups.size());
    d_->lookups.push_back(std::move(lookup));
  }
}

void TDataSet::UnbindFields() {
  for (TField* f : fields_) f->binding_ = -1;
  d_->lookups.clear();
}

// ---- Fields

void TDataSet::AddField(TField* field) {
  if (field == nullptr || fields_.contains(field)) return;
  if (Active()) Fail(msg::kOpenDataSet);
  fields_.append(field);
}

void TDataSet::RemoveField(TField* field) {
  if (!fields_.contains(field)) return;
  if (Active()) Fail(msg::kOpenDataSet);
  fields_.removeAll(field);
  field->binding_ = -1;
}

TField* TDataSet::FindField(const QString& name) const {
  for (TField* f : fields_)
    if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0) return f;
  return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const {
  if (TField* f = FindField(name)) return f;
  throw EDatabaseError(NamedMessage(this, QStringLiteral("Field '%1' not found").arg(name)));
}

Variant TDataSet::FieldValue(const TField* field, int recNo) const {
  if (!Active() || field == nullptr || field->dataSet_ != this || field->binding_ < 0 ||
      recNo < 1 || recNo > d_->records)
    return Variant();
  const int record = recNo - 1;
  if (field->IsLookup()) {
    // No value when the lookup set is closed or the search fails; never a message.
    try {
      Impl::Lookup& lookup = d_->lookups[static_cast<size_t>(field->binding_)];
      if (!lookup.set || !lookup.set->Active() || !lookup.keyField || !lookup.setKey ||
          !lookup.setResult)
        return Variant();
      if (lookup.version != lookup.set->d_->version) {
        lookup.resolver.Build(*lookup.setKey, *lookup.setResult, field->Size());
        lookup.version = lookup.set->d_->version;
      }
      return lookup.resolver.Find(FieldValue(lookup.keyField, recNo));
    } catch (const core::Exception&) {
      return Variant();
    }
  }
  const auto column = static_cast<size_t>(field->binding_);
  if (Editing() && record == d_->current) return d_->buffer[column];
  return rows_->Data(field->binding_).Get(d_->Row(record));
}

Variant TDataSet::CurrentValue(const TField* field) const {
  if (!Active() || d_->current < 0) return Variant();
  return FieldValue(field, d_->current + 1);
}

void TDataSet::SetCurrentValue(TField* field, const Variant& value) {
  if (!Editing()) Fail(msg::kNotEditing);
  if (field == nullptr || field->dataSet_ != this || field->binding_ < 0) return;
  if (field->IsLookup() || field->ReadOnly())
    throw EDatabaseError(NamedMessage(
        this, QStringLiteral("Field '%1' cannot be modified").arg(field->FieldName())));
  const auto column = static_cast<size_t>(field->binding_);
  d_->buffer[column] = value;
  d_->changed[column] = 1;
  modified_ = true;
  Notify(DataEvent::RecordChanged);
}

// ---- Moving

int TDataSet::RecNo() const {
  return Active() && d_->current >= 0 ? d_->current + 1 : 0;
}

int TDataSet::RecordCount() const {
  return Active() ? d_->records : 0;
}

int TDataSet::StoreRow(int recNo) const {
  if (!Active() || recNo < 1 || recNo > d_->records) return -1;
  return static_cast<int>(d_->Row(recNo - 1));
}

void TDataSet::First() {
  CheckActive();
  CheckBrowseMode();
  d_->current = d_->records > 0 ? 0 : -1;
  bof_ = true;
  eof_ = d_->records == 0;
  Notify(DataEvent::Scrolled);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckActive();
  CheckBrowseMode();
  d_->current = d_->records - 1;
  eof_ = true;
  bof_ = d_->records == 0;
  Notify(DataEvent::Scrolled);
  DoAfterScroll();
}

int TDataSet::MoveBy(int distance) {
  CheckActive();
  CheckBrowseMode();
  if (distance == 0) return 0;
  // A marked end blocks a move towards it; an empty result has both ends marked.
  if ((distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
  bof_ = eof_ = false;
  const int64_t wanted = int64_t{d_->current} + distance;
  const int target = static_cast<int>(std::clamp<int64_t>(wanted, 0, d_->records - 1));
  if (target != wanted) (distance > 0 ? eof_ : bof_) = true;
  const int moved = target - d_->current;
  d_->current = target;
  Notify(DataEvent::Scrolled);
  DoAfterScroll();
  return moved;
}

void TDataSet::SetRecNo(int recNo) {
  CheckActive();
  if (recNo - 1 == d_->current) return;
  // Leaving an unmodified new record drops it, and the records after it move up by one.
  const bool inserting = state_ == TDataSetState::dsInsert;
  const int insertedAt = d_->current;
  const int recordsBefore = d_->records;
  CheckBrowseMode();
  if (inserting && d_->records == recordsBefore - 1 && recNo - 1 > insertedAt) --recNo;
  if (d_->records == 0) return;
  const int target = std::clamp(recNo, 1, d_->records) - 1;
  if (target == d_->current) return;
  d_->current = target;
  bof_ = eof_ = false;
  Notify(DataEvent::Scrolled);
  DoAfterScroll();
}

bool TDataSet::Locate(const QString& keyFields, const Variant& keyValue) {
  if (!Active()) return false;
  CheckBrowseMode();  // a failed post is the user's to see, not part of the search
  const TField* field = FindField(keyFields);
  if (field == nullptr || field->IsLookup() || field->binding_ < 0) return false;
  int found = -1;
  try {
    found = FindKey(*field, keyValue);
  } catch (const core::Exception&) {
    return false;  // a key that is no value of the field's type is in no record
  }
  if (found < 0) return false;
  d_->current = found;
  bof_ = eof_ = false;
  Notify(DataEvent::Scrolled);
  DoAfterScroll();
  return true;
}

int TDataSet::FindKey(const TField& field, const Variant& keyValue) const {
  const Column& column = rows_->Data(field.binding_);
  const int records = d_->records;
  const auto row = [this](int record) { return d_->Row(record); };
  if (keyValue.IsNull())
    return FindFirst(records, row, [&](size_t at) { return column.IsNull(at); });
  switch (field.DataType()) {
    case TFieldType::ftDateTime: {
      const std::optional<DateTime> key = DateKey(keyValue);
      return key ? FindSecond(column, records, row, FloorToSecond(key->msecs)) : -1;
    }
    case TFieldType::ftInteger: {
      const int64_t key = field.ParseText(keyValue.ToString()).Int();
      return FindFirst(records, row,
                       [&](size_t at) { return !column.IsNull(at) && column.Int(at) == key; });
    }
    case TFieldType::ftString:
    case TFieldType::ftUnknown:
      break;
  }
  const QByteArray utf8 = keyValue.ToString().toUtf8();
  const std::string_view key(utf8.constData(), static_cast<size_t>(utf8.size()));
  return FindFirst(records, row,
                   [&](size_t at) { return !column.IsNull(at) && column.Utf8(at) == key; });
}

// ---- Observers and events

void TDataSet::AddObserver(DataSetObserver* observer) {
  if (std::find(d_->observers.begin(), d_->observers.end(), observer) == d_->observers.end())
    d_->observers.push_back(observer);
}

void TDataSet::RemoveObserver(DataSetObserver* observer) {
  std::erase(d_->observers, observer);
}

void TDataSet::Notify(DataEvent event) {
  // A copy: an observer may leave while it is told.
  const std::vector<DataSetObserver*> observers = d_->observers;
  for (DataSetObserver* o : observers)
    if (std::find(d_->observers.begin(), d_->observers.end(), o) != d_->observers.end())
      o->DataSetEvent(this, event);
}

void TDataSet::DoAfterScroll() {
  if (AfterScroll) AfterScroll(this);
}

void TDataSet::CheckActive() const {
  if (!Active()) Fail(msg::kClosedDataSet);
}

void TDataSet::Fail(const char* message) const {
  throw EDatabaseError(NamedMessage(this, QString::fromLatin1(message)));
}

bool TDataSet::CanModify() const {
  return Active() && rows_ != nullptr && WriteDriver() != nullptr && WriteBack::CanWrite(*rows_);
}

}  // namespace db
