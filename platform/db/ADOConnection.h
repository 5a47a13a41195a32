#pragma once

#include "db/Component.h"

#include <memory>

namespace db {

class Driver;

/// The database connection: opens the driver its connection string and provider name, stays
/// open while no query is open, and closes when destroyed. A failed open leaves it closed and
/// a later open tries again.
class TADOConnection : public TComponent {
  Q_OBJECT
 public:
  explicit TADOConnection(QObject* owner = nullptr);
  ~TADOConnection() override;

  QString ConnectionString() const { return connectionString_; }
  void SetConnectionString(const QString& v) { connectionString_ = v; }
  QString Provider() const { return provider_; }
  void SetProvider(const QString& v) { provider_ = v; }
  bool LoginPrompt() const { return loginPrompt_; }
  void SetLoginPrompt(bool v) { loginPrompt_ = v; }
  bool KeepConnection() const { return keepConnection_; }
  void SetKeepConnection(bool v) { keepConnection_ = v; }

  void Open();
  void Close();
  bool Connected() const { return driver_ != nullptr; }
  /// While loading, only records the wish; Loaded() then connects.
  void SetConnected(bool connected);
  /// The open session; raises EDatabaseError when not connected.
  Driver& GetDriver() const;

  void Loaded() override;

 private:
  QString connectionString_;
  QString provider_ = QStringLiteral("SQLOLEDB.1");
  bool loginPrompt_ = true;
  bool keepConnection_ = true;
  bool connectedWish_ = false;
  std::unique_ptr<Driver> driver_;
};

}  // namespace db
