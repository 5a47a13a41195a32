/*
 * Keeps a query's SQL as lines and turns it into the command a driver runs. Text set in one piece
 * is cut at its line breaks and joined again when the command is sent. Running the query opens the
 * connection and passes command and parameters to its driver, while the lock type can veto changes
 * before the base class is asked.
 */
#include "db/ADOQuery.h"

#include "db/ADOConnection.h"
#include "db/DbMessages.h"
#include "db/Driver.h"
#include "db/Errors.h"

namespace db {

void TADOQuery::SetSQLText(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    lines << text.mid(start, i - start);
    // Steps over the LF of a CR LF pair, so "a\r\n\r\nb" gives "a", "" and "b" with no extra blank
    // lines.
    if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  // A break at the very end closes the last line and opens none.
  if (start < text.size()) lines << text.mid(start);
  sql_ = lines;
}

QString TADOQuery::CommandText() const {
  QString command;
  for (const QString& line : sql_) {
    command += line;
    command += QLatin1String("\r\n");
  }
  return command;
}

std::unique_ptr<RowSet> TADOQuery::RunCommand() {
  if (connection_ == nullptr)
    throw EDatabaseError(NamedMessage(this, QString::fromLatin1(msg::kNoConnection)));
  connection_->Open();
  try {
    return connection_->GetDriver().OpenRowSet(CommandText(), params_);
  } catch (const ENoResultSet& e) {
    // The layer's own complaint names the query; the server's text goes on as it came.
    throw ENoResultSet(NamedMessage(this, e.Message()));
  }
}

Driver* TADOQuery::WriteDriver() const {
  // Unlike RunCommand, this does not open a closed connection; the caller gets null instead.
  if (connection_ == nullptr || !connection_->Connected()) return nullptr;
  return &connection_->GetDriver();
}

bool TADOQuery::CanModify() const {
  switch (lockType_) {
    case TADOLockType::ltUnspecified:
    case TADOLockType::ltOptimistic:
    case TADOLockType::ltPessimistic:
      return TDataSet::CanModify();
    case TADOLockType::ltReadOnly:
    case TADOLockType::ltBatchOptimistic:
      break;
  }
  return false;
}

}  // namespace db
