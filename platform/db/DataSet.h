#pragma once

#include "db/Component.h"
#include "db/Field.h"
#include "db/RowSet.h"
#include "db/Variant.h"

#include <QList>
#include <functional>
#include <memory>
#include <vector>

namespace db {

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

/// What a data set tells the controls that show it. Observers are told before AfterScroll
/// runs, so a grid already shows the new current record when the program's handler runs.
/// Open and Close send ActiveChanged; every move (First, Last, MoveBy, SetRecNo, a Locate that
/// finds) sends Scrolled; Edit, Post and Cancel of an edit send StateChanged; setting a value
/// sends RecordChanged; Insert, Append and Cancel of an insert send DataSetChanged then
/// StateChanged; Delete sends DataSetChanged. After DataSetChanged, read RecordCount and RecNo
/// afresh.
enum class DataEvent {
  ActiveChanged,   ///< opened or closed
  DataSetChanged,  ///< rows added, removed or reloaded
  RecordChanged,   ///< a value of the current record changed
  Scrolled,        ///< the current record moved
  StateChanged,    ///< browse / edit / insert changed
};

class DataSetObserver {
 public:
  virtual ~DataSetObserver() = default;
  virtual void DataSetEvent(class TDataSet* dataSet, DataEvent event) = 0;
};

/// A data set with a static client cursor: opening reads every row into a column store, the
/// first record current. Records are numbered from 1. The begin and end marks (Bof, Eof)
/// follow the classic rules: both set on an empty result; Bof after opening, First and a move
/// that runs into the beginning; Eof after Last and a move that runs into the end.
/// AfterScroll runs as the last step of: an opening that yields records, a move (unless by
/// zero records or blocked by an end already marked), First and Last (always), going to a
/// record number other than the current one, a Locate that finds, the start of an insert or
/// an append, a delete, and the cancelling of an insert; never after Edit, Post, Cancel of an
/// edit, or Close.
class TDataSet : public TComponent {
  Q_OBJECT
 public:
  explicit TDataSet(QObject* owner = nullptr);
  ~TDataSet() override;

  void Open();
  void Close();
  bool Active() const { return state_ != TDataSetState::dsInactive; }
  /// While loading, only records the wish; Loaded() then opens.
  void SetActive(bool active);
  TDataSetState State() const { return state_; }
  /// In edit or insert state: the current record is being changed.
  bool Editing() const {
    return state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert;
  }

  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  int MoveBy(int distance);
  /// The current record's number, from 1; 0 when there is none (empty or closed).
  int RecNo() const;
  void SetRecNo(int recNo);
  int RecordCount() const;
  bool IsEmpty() const { return RecordCount() == 0; }

  const QList<TField*>& Fields() const { return fields_; }
  TField* FindField(const QString& name) const;
  /// Raises EDatabaseError "<set name>: Field '<name>' not found".
  TField* FieldByName(const QString& name) const;

  /// Searches `keyFields` (one field) for `keyValue` in ascending key order without moving
  /// the current record; date-times are compared to the second. Found: the record becomes
  /// current and AfterScroll runs. Not found, or any failure inside: nothing moves, false.
  bool Locate(const QString& keyFields, const Variant& keyValue);

  /// Starts editing the current record (on an empty set: starts an insert). Raises
  /// "<set>: Cannot modify a read-only dataset" when CanModify() is false.
  void Edit();
  /// A new record, all fields NULL, at the current position (Insert) or at the end (Append).
  void Insert();
  void Append();
  /// Writes the record being edited or inserted to the base table, in a transaction that must
  /// touch exactly one row; on failure the record stays in its state.
  void Post();
  /// Drops the change; a cancelled insert returns to the record current before it.
  void Cancel();
  /// Deletes the current record in the base table at once (in insert state: cancels).
  void Delete();
  /// Whether the rows come from one base table the set can write back to.
  virtual bool CanModify() const;
  bool Modified() const { return modified_; }

  /// Runs as the last step of each operation named above.
  std::function<void(TDataSet*)> AfterScroll;

  void AddObserver(DataSetObserver* observer);
  void RemoveObserver(DataSetObserver* observer);

  /// The open result's store and the number of the store's row that holds a record (inserted
  /// and deleted records make the two differ). For fast readers such as the grid's model.
  const RowSet* Rows() const { return rows_.get(); }
  /// The store row that holds record `recNo` (from 1); -1 when there is no such record.
  int StoreRow(int recNo) const;

  void Loaded() override;

  // Used by TField.
  Variant FieldValue(const TField* field, int recNo) const;
  Variant CurrentValue(const TField* field) const;
  void SetCurrentValue(TField* field, const Variant& value);
  void AddField(TField* field);
  void RemoveField(TField* field);

 protected:
  /// Runs the set's command and returns its first set of rows.
  virtual std::unique_ptr<RowSet> RunCommand() = 0;
  /// The driver that writes changes back; nullptr when the set cannot write.
  virtual class Driver* WriteDriver() const { return nullptr; }

 private:
  friend class TField;
  void Notify(DataEvent event);
  void DoAfterScroll();
  void CheckActive() const;
  /// Posts a modified record being edited or inserted, cancels an unmodified one.
  void CheckBrowseMode();
  /// Checks every field against the result and binds it; opens closed lookup sets.
  void BindFields(RowSet& rows);
  void UnbindFields();
  [[noreturn]] void Fail(const char* message) const;
  void StartInsert(bool append);
  /// The first record whose `field` holds `keyValue`, in Locate's terms; -1 when none does.
  /// Raises when the key is no value of the field's type.
  int FindKey(const TField& field, const Variant& keyValue) const;
  /// Drops the record's changes and returns to browsing; the caller tells the observers.
  void LeaveEditState();

  struct Impl;
  std::unique_ptr<Impl> d_;
  QList<TField*> fields_;
  std::unique_ptr<RowSet> rows_;
  TDataSetState state_ = TDataSetState::dsInactive;
  bool bof_ = true;
  bool eof_ = true;
  bool modified_ = false;
  bool activeWish_ = false;
};

}  // namespace db
