#include "db/ADOConnection.h"

#include "db/DataLink.h"
#include "db/DbMessages.h"
#include "db/Driver.h"
#include "db/Errors.h"

namespace db {

TADOConnection::TADOConnection(QObject* owner) : TComponent(owner) {}

// The session ends with the connection, and with it the session's temporary tables.
TADOConnection::~TADOConnection() = default;

void TADOConnection::Open() {
  if (driver_ != nullptr) return;
  // A failed connect leaves driver_ empty, so the next Open tries again.
  driver_ = OpenDriver(connectionString_, provider_);
}

void TADOConnection::Close() {
  driver_.reset();
}

void TADOConnection::SetConnected(bool connected) {
  if (Loading()) {
    connectedWish_ = connected;
    return;
  }
  if (connected)
    Open();
  else
    Close();
}

Driver& TADOConnection::GetDriver() const {
  if (driver_ == nullptr)
    throw EDatabaseError(NamedMessage(this, QString::fromLatin1(msg::kConnectionClosed)));
  return *driver_;
}

void TADOConnection::Loaded() {
  TComponent::Loaded();
  if (connectedWish_) Open();
}

}  // namespace db
