// Editing of a data set's records and their writing back to the base table.

#include "db/DataSet.h"

#include "db/DataSetImpl.h"
#include "db/DbMessages.h"
#include "db/Errors.h"
#include "db/WriteBack.h"

namespace db {

void TDataSet::CheckBrowseMode() {
  if (!Editing()) return;
  if (modified_)
    Post();
  else
    Cancel();
}

void TDataSet::Edit() {
  CheckActive();
  if (Editing()) return;
  // There is no record to edit: a change begun on an empty set makes a new one.
  if (d_->records == 0) return Insert();
  if (!CanModify()) Fail(msg::kReadOnlyDataSet);
  const size_t row = d_->Row(d_->current);
  const auto columns = static_cast<size_t>(rows_->ColumnCount());
  d_->buffer.resize(columns);
  for (size_t c = 0; c < columns; ++c) d_->buffer[c] = rows_->Data(static_cast<int>(c)).Get(row);
  d_->changed.assign(columns, 0);
  modified_ = false;
  state_ = TDataSetState::dsEdit;
  Notify(DataEvent::StateChanged);
}

void TDataSet::Insert() {
  StartInsert(false);
}

void TDataSet::Append() {
  StartInsert(true);
}

void TDataSet::StartInsert(bool append) {
  CheckActive();
  CheckBrowseMode();
  if (!CanModify()) Fail(msg::kReadOnlyDataSet);
  d_->MaterializeIndex();
  // The new record gets a store row of its own at the end of the store; the index puts it
  // where it stands among the records.
  const auto row = static_cast<uint32_t>(rows_->RowCount());
  for (int c = 0; c < rows_->ColumnCount(); ++c) rows_->Data(c).AppendNull();
  rows_->RowAppended();
  const int position = append ? d_->records : std::max(d_->current, 0);
  d_->index.insert(d_->index.begin() + position, row);
  d_->beforeInsert = d_->current;
  ++d_->records;
  d_->current = position;
  const auto columns = static_cast<size_t>(rows_->ColumnCount());
  d_->buffer.assign(columns, Variant());
  d_->changed.assign(columns, 0);
  modified_ = false;
  bof_ = false;
  eof_ = append;
  state_ = TDataSetState::dsInsert;
  Notify(DataEvent::DataSetChanged);
  Notify(DataEvent::StateChanged);
  DoAfterScroll();
}

void TDataSet::Post() {
  CheckActive();
  if (!Editing()) return;
  const size_t row = d_->Row(d_->current);
  const bool inserting = state_ == TDataSetState::dsInsert;
  bool anyChange = inserting;
  for (uint8_t c : d_->changed) anyChange = anyChange || c != 0;
  if (anyChange) {
    Driver* driver = WriteDriver();
    if (driver == nullptr) Fail(msg::kReadOnlyDataSet);
    WriteBack writer(*driver, *rows_);
    // A failure leaves the record in its state, so the user can correct or abandon it.
    if (inserting)
      writer.Insert(d_->buffer);
    else
      writer.Update(row, d_->buffer, d_->changed);
    // The server holds what was sent; the store takes the same values without a re-read.
    for (int c = 0; c < rows_->ColumnCount(); ++c)
      if (inserting || d_->changed[static_cast<size_t>(c)] != 0)
        rows_->Data(c).Set(row, d_->buffer[static_cast<size_t>(c)]);
    ++d_->version;
  }
  LeaveEditState();
  Notify(DataEvent::StateChanged);
}

void TDataSet::Cancel() {
  if (state_ == TDataSetState::dsEdit) {
    LeaveEditState();
    Notify(DataEvent::StateChanged);
    return;
  }
  if (state_ != TDataSetState::dsInsert) return;
  // The new record leaves the index; its store row stays unused.
  d_->index.erase(d_->index.begin() + d_->current);
  --d_->records;
  d_->current = d_->records == 0 ? -1 : std::clamp(d_->beforeInsert, 0, d_->records - 1);
  bof_ = eof_ = d_->records == 0;
  LeaveEditState();
  Notify(DataEvent::DataSetChanged);
  Notify(DataEvent::StateChanged);
  DoAfterScroll();
}

void TDataSet::LeaveEditState() {
  d_->buffer.clear();
  d_->changed.clear();
  modified_ = false;
  state_ = TDataSetState::dsBrowse;
}

void TDataSet::Delete() {
  CheckActive();
  // A record not yet posted has nothing on the server to delete.
  if (state_ == TDataSetState::dsInsert) return Cancel();
  if (state_ == TDataSetState::dsEdit) Cancel();
  if (d_->records == 0) Fail(msg::kEmptyDataSet);
  if (!CanModify()) Fail(msg::kReadOnlyDataSet);
  WriteBack(*WriteDriver(), *rows_).Delete(d_->Row(d_->current));
  d_->MaterializeIndex();
  d_->index.erase(d_->index.begin() + d_->current);
  --d_->records;
  if (d_->current >= d_->records) d_->current = d_->records - 1;
  bof_ = eof_ = d_->records == 0;
  ++d_->version;
  Notify(DataEvent::DataSetChanged);
  DoAfterScroll();
}

}  // namespace db
