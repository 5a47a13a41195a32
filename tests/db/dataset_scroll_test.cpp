// When the audit query raises AfterScroll, and where its current record and its begin and end
// marks stand after each operation.

#include "dataset_support.h"

#include <functional>

using namespace support;
using db::TADOQuery;

namespace {

using Step = std::function<void(AuditComponents&)>;

// Drives the audit query through its operations as a table of cases. Each case is built from
// steps, small functions that act on the components they are given: one brings the set to its
// starting state, the other is the operation under test. The first suite compares the AfterScroll
// calls, the current record and both marks after the operation. The second listens as an observer
// and checks that the controls are told before the handler runs. The last test lets the handler
// throw.
struct ScrollCase {
  const char* name;
  // At most 9, because the day in the inserted dates is a zero followed by one digit.
  int rows;        // records in the table
  Step before;     // brings the set to the state the operation starts from
  Step operation;  // the one whose AfterScroll calls are counted
  // Either 0 or 1: an operation raises the event at most once, however many records it passes.
  int afterScroll;
  // 0 stands for no record, as in an empty or closed set.
  int recNo;
  // The marks do not simply mean "on the first record" or "on the last". Opening sets bof, but
  // coming back to record 1 with Prior leaves it false until another Prior runs into the
  // beginning.
  bool bof;
  bool eof;
};
void PrintTo(const ScrollCase& c, std::ostream* os) {
  *os << c.name;
}

void Open(AuditComponents& c) {
  c.audit->Open();
}

// The steps are copied into a vector that the returned function owns, because the array behind an
// initializer_list is gone once the full expression ends, long before the case runs.
Step Then(std::initializer_list<Step> steps) {
  std::vector<Step> all(steps);
  return [all](AuditComponents& c) {
    for (const Step& s : all) s(c);
  };
}

const Step kNone = [](AuditComponents&) {};
const Step kOpen = Open;
// Running into the end counts as a scroll although the record stays the same: on record 3 of 3 the
// first Next sets eof and raises the event, the second does nothing.
const Step kNext = [](AuditComponents& c) { c.audit->Next(); };
// Straight after opening bof is already set, so Prior raises nothing there.
const Step kPrior = [](AuditComponents& c) { c.audit->Prior(); };
// First and Last raise the event even without movement and even in an empty set, unlike Next and
// Prior.
const Step kFirst = [](AuditComponents& c) { c.audit->First(); };
const Step kLast = [](AuditComponents& c) { c.audit->Last(); };
// The new record takes the number of the current one, 2 of 3 in the cases, and in an empty set it
// becomes record 1 with both marks cleared.
const Step kInsert = [](AuditComponents& c) { c.audit->Insert(); };
// The new record follows the last one: with three records it is number 4, and eof is set.
const Step kAppend = [](AuditComponents& c) { c.audit->Append(); };
const Step kEdit = [](AuditComponents& c) { c.audit->Edit(); };
// Posting raises no AfterScroll, neither after an edit nor after an insertion.
const Step kPost = [](AuditComponents& c) { c.audit->Post(); };
// Cancelling an insertion returns to the record that was current before it and raises the event;
// cancelling an edit stays in place and raises nothing.
const Step kCancel = [](AuditComponents& c) { c.audit->Cancel(); };
// The next record moves up into the gap, so the number stays 2 when 2 of 3 goes. Deleting the last
// one steps back to the new last, and deleting the only one leaves record 0 with both marks set.
const Step kDelete = [](AuditComponents& c) { c.audit->Delete(); };
const Step kClose = [](AuditComponents& c) { c.audit->Close(); };
// A distance too great stops at the edge and sets its mark: 5 forward from record 1 of 3 ends on 3
// with eof, while 2 forward ends on 3 without it.
Step MoveBy(int n) {
  return [n](AuditComponents& c) { c.audit->MoveBy(n); };
}
// Going to the current number is no scroll and leaves the marks alone; going to another record
// raises the event and sets neither mark, even on the last record.
Step RecNo(int n) {
  return [n](AuditComponents& c) { c.audit->SetRecNo(n); };
}
// Record k's EvDate is 2024-01-0k 10:00:00.
Step LocateDay(int day) {
  return [day](AuditComponents& c) {
    c.audit->Locate(QStringLiteral("EvDate"),
                    db::Variant(db::DateTime::FromParts(2024, 1, day, 10)));
  };
}
// Keeps only the pointer, so the text must outlive the step, as a string literal does.
Step SetLogin(const char* text) {
  return [text](AuditComponents& c) { c.login->SetValue(db::Variant(text)); };
}

class AfterScrollRules : public ::testing::TestWithParam<ScrollCase> {};

// The set is built anew for each case, so no state passes from one to the next.
TEST_P(AfterScrollRules, CountRecordAndMarks) {
  const ScrollCase& tc = GetParam();
  TestDb file;
  file.Exec(kAuditTable);
  for (int i = 1; i <= tc.rows; ++i)
    file.Exec("INSERT INTO J4Protocol VALUES ('2024-01-0" + std::to_string(i) +
              " 10:00:00', 'user" + std::to_string(i) + "', 1, 1, 1, 1, 'text " +
              std::to_string(i) + "')");
  AuditComponents c(file.ConnectionString());
  tc.before(c);
  // Opening and moving in the first step have raised the event already; only calls from here on
  // are compared.
  c.afterScroll = 0;
  tc.operation(c);
  EXPECT_EQ(c.afterScroll, tc.afterScroll);
  EXPECT_EQ(c.audit->RecNo(), tc.recNo);
  EXPECT_EQ(c.audit->Bof(), tc.bof);
  EXPECT_EQ(c.audit->Eof(), tc.eof);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Operations, AfterScrollRules, ::testing::Values(
    //          name                          rows before                                 operation      AS rec  bof    eof
    ScrollCase{"OpenWithRecords",              3, kNone,                                  kOpen,          1, 1, true,  false},
    ScrollCase{"OpenEmpty",                    0, kNone,                                  kOpen,          0, 0, true,  true},
    ScrollCase{"OpenWhenOpen",                 3, Then({kOpen, kNext}),                   kOpen,          0, 2, false, false},
    ScrollCase{"Next",                         3, kOpen,                                  kNext,          1, 2, false, false},
    ScrollCase{"MoveByTwo",                    3, kOpen,                                  MoveBy(2),      1, 3, false, false},
    ScrollCase{"MoveByPastEnd",                3, kOpen,                                  MoveBy(5),      1, 3, false, true},
    ScrollCase{"NextRunsIntoEnd",              3, Then({kOpen, MoveBy(2)}),               kNext,          1, 3, false, true},
    ScrollCase{"NextWithEndMarked",            3, Then({kOpen, MoveBy(2), kNext}),        kNext,          0, 3, false, true},
    ScrollCase{"NextAfterLast",                3, Then({kOpen, kLast}),                   kNext,          0, 3, false, true},
    ScrollCase{"PriorAfterOpen",               3, kOpen,                                  kPrior,         0, 1, true,  false},
    ScrollCase{"PriorAfterNext",               3, Then({kOpen, kNext}),                   kPrior,         1, 1, false, false},
    ScrollCase{"PriorRunsIntoBeginning",       3, Then({kOpen, kNext, kPrior}),           kPrior,         1, 1, true,  false},
    ScrollCase{"MoveBackPastBeginning",        3, Then({kOpen, kLast}),                   MoveBy(-5),     1, 1, true,  false},
    ScrollCase{"MoveByZero",                   3, Then({kOpen, kNext}),                   MoveBy(0),      0, 2, false, false},
    ScrollCase{"NextEmpty",                    0, kOpen,                                  kNext,          0, 0, true,  true},
    ScrollCase{"PriorEmpty",                   0, kOpen,                                  kPrior,         0, 0, true,  true},
    ScrollCase{"First",                        3, Then({kOpen, kLast}),                   kFirst,         1, 1, true,  false},
    ScrollCase{"FirstWhenFirst",               3, kOpen,                                  kFirst,         1, 1, true,  false},
    ScrollCase{"FirstEmpty",                   0, kOpen,                                  kFirst,         1, 0, true,  true},
    ScrollCase{"Last",                         3, kOpen,                                  kLast,          1, 3, false, true},
    ScrollCase{"LastWhenLast",                 3, Then({kOpen, kLast}),                   kLast,          1, 3, false, true},
    ScrollCase{"LastEmpty",                    0, kOpen,                                  kLast,          1, 0, true,  true},
    ScrollCase{"RecNoOther",                   3, kOpen,                                  RecNo(3),       1, 3, false, false},
    ScrollCase{"RecNoCurrent",                 3, kOpen,                                  RecNo(1),       0, 1, true,  false},
    ScrollCase{"LocateFound",                  3, kOpen,                                  LocateDay(2),   1, 2, false, false},
    ScrollCase{"LocateFoundCurrent",           3, kOpen,                                  LocateDay(1),   1, 1, false, false},
    ScrollCase{"LocateNotFound",               3, kOpen,                                  LocateDay(9),   0, 1, true,  false},
    ScrollCase{"Insert",                       3, Then({kOpen, kNext}),                   kInsert,        1, 2, false, false},
    ScrollCase{"InsertEmpty",                  0, kOpen,                                  kInsert,        1, 1, false, false},
    ScrollCase{"Append",                       3, kOpen,                                  kAppend,        1, 4, false, true},
    ScrollCase{"DeleteMiddle",                 3, Then({kOpen, kNext}),                   kDelete,        1, 2, false, false},
    ScrollCase{"DeleteLast",                   3, Then({kOpen, kLast}),                   kDelete,        1, 2, false, false},
    ScrollCase{"DeleteOnly",                   1, kOpen,                                  kDelete,        1, 0, true,  true},
    ScrollCase{"CancelInsert",                 3, Then({kOpen, kNext, kInsert}),          kCancel,        1, 2, false, false},
    ScrollCase{"CancelAppend",                 3, Then({kOpen, kNext, kAppend}),          kCancel,        1, 2, false, false},
    ScrollCase{"CancelInsertEmpty",            0, Then({kOpen, kInsert}),                 kCancel,        1, 0, true,  true},
    ScrollCase{"Edit",                         3, kOpen,                                  kEdit,          0, 1, true,  false},
    ScrollCase{"PostEdit",                     3, Then({kOpen, kEdit, SetLogin("x")}),    kPost,          0, 1, true,  false},
    ScrollCase{"CancelEdit",                   3, Then({kOpen, kEdit, SetLogin("x")}),    kCancel,        0, 1, true,  false},
    ScrollCase{"PostInsert",                   3, Then({kOpen, kInsert, SetLogin("x")}),  kPost,          0, 1, false, false},
    ScrollCase{"Close",                        3, Then({kOpen, kNext}),                   kClose,         0, 0, true,  true}),
    [](const ::testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });
// clang-format on

// What the controls were told, and where the current record stood when AfterScroll ran.
struct Recorder : db::DataSetObserver {
  // Observer events and the handler's own entry go into one list, so their order can be compared.
  std::vector<std::string> log;
  void DataSetEvent(db::TDataSet*, db::DataEvent event) override {
    // The event's numeric value is the index, so the names must stand in the order of DataEvent's
    // enumerators.
    static const char* kNames[] = {"ActiveChanged", "DataSetChanged", "RecordChanged", "Scrolled",
                                   "StateChanged"};
    log.push_back(kNames[static_cast<int>(event)]);
  }
};

// Holds only operations that do raise AfterScroll, as the test waits for the handler's entry.
struct LastStepCase {
  const char* name;
  Step before;
  Step operation;
  const char* observerEvent;  // what the controls hear before AfterScroll
  int recNoSeen;              // the current record as the handler sees it
};
void PrintTo(const LastStepCase& c, std::ostream* os) {
  *os << c.name;
}

class AfterScrollIsLastStep : public ::testing::TestWithParam<LastStepCase> {};

// The handler must find the operation finished: the controls already told and the new record
// current. It is therefore the last entry of the log, and the record number is taken inside the
// handler, not after the operation returns.
TEST_P(AfterScrollIsLastStep, ObserversHearFirst) {
  const LastStepCase& tc = GetParam();
  TestDb file;
  file.Exec(kAuditTable);
  file.Exec(
      "INSERT INTO J4Protocol VALUES ('2024-01-01 10:00:00', 'a', 1, 1, 1, 1, 'one'),"
      "('2024-01-02 10:00:00', 'b', 1, 1, 1, 1, 'two'),"
      "('2024-01-03 10:00:00', 'c', 1, 1, 1, 1, 'three')");
  AuditComponents c(file.ConnectionString());
  Recorder recorder;
  c.audit->AddObserver(&recorder);
  tc.before(c);
  // Drops what the first step has logged, so an event from the opening cannot pass for one of the
  // operation.
  recorder.log.clear();
  // No record has this number, so a handler that never runs shows up as a mismatch.
  int recNoSeen = -1;
  std::string logText;
  c.audit->AfterScroll = [&](db::TDataSet* set) {
    recNoSeen = set->RecNo();
    recorder.log.push_back("AfterScroll");
  };
  tc.operation(c);
  // One event and the handler's entry at least. An assertion, because the search below steps back
  // from the end of the log.
  ASSERT_GE(recorder.log.size(), 2u);
  EXPECT_EQ(recorder.log.back(), "AfterScroll");
  // The search leaves out the last entry, so the event must come before the handler. Other events
  // may stand beside it; just its presence is required.
  EXPECT_NE(std::find(recorder.log.begin(), recorder.log.end() - 1, tc.observerEvent),
            recorder.log.end() - 1);
  EXPECT_EQ(recNoSeen, tc.recNoSeen);
  c.audit->RemoveObserver(&recorder);
}

// For Delete the handler sees number 2 again, which is now the former third record. For Append it
// sees 4, the new record after the three stored ones.
INSTANTIATE_TEST_SUITE_P(
    Operations, AfterScrollIsLastStep,
    ::testing::Values(LastStepCase{"Open", kNone, kOpen, "ActiveChanged", 1},
                      LastStepCase{"Next", kOpen, kNext, "Scrolled", 2},
                      LastStepCase{"Last", kOpen, kLast, "Scrolled", 3},
                      LastStepCase{"Locate", kOpen, LocateDay(3), "Scrolled", 3},
                      LastStepCase{"Insert", Then({kOpen, kNext}), kInsert, "DataSetChanged", 2},
                      LastStepCase{"Append", kOpen, kAppend, "DataSetChanged", 4},
                      LastStepCase{"Delete", Then({kOpen, kNext}), kDelete, "DataSetChanged", 2},
                      LastStepCase{"CancelInsert", Then({kOpen, kLast, kInsert}), kCancel,
                                   "DataSetChanged", 3}),
    [](const ::testing::TestParamInfo<LastStepCase>& info) {
      return std::string(info.param.name);
    });

TEST(AfterScroll, FailureInHandlerLeavesOperationDone) {
  // The handler's failure leaves the operation, whose own work is done by then.
  TestDb file;
  // LogText is NULL in both records, so the handler below throws on each scroll.
  file.Exec(kAuditTable);
  file.Exec(
      "INSERT INTO J4Protocol VALUES ('2024-01-01 10:00:00', 'a', 1, 1, 1, 1, NULL),"
      "('2024-01-02 10:00:00', 'b', 1, 1, 1, 1, NULL)");
  AuditComponents c(file.ConnectionString());
  c.audit->AfterScroll = [&](db::TDataSet*) { (void)c.logText->Value().ToString(); };
  EXPECT_EQ(Str(ErrorOf<core::Exception>([&] { c.audit->Open(); })),
            "Could not convert variant of type (Null) into type (String)");
  // An exception from Open does not always mean a closed set: a failed field check leaves it
  // closed, a failing handler leaves it open on record 1. A caller that catches it has to ask
  // Active.
  EXPECT_TRUE(c.audit->Active());
  EXPECT_EQ(c.audit->RecNo(), 1);
  // The same holds for moving: Next throws, yet record 2 is current afterwards.
  EXPECT_THROW(c.audit->Next(), db::EVariantTypeCastError);
  EXPECT_EQ(c.audit->RecNo(), 2);
}

}  // namespace
