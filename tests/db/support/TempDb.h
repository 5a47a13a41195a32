#pragma once

#include <QString>
#include <QTemporaryDir>

namespace support {

/// A fresh directory for one test's files, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  /// The path of `name` inside the directory.
  QString Path(const QString& name) const;

 private:
  QTemporaryDir dir_;
};

/// Creates the SQLite database file `path` (replacing nothing: it must not exist yet) and runs
/// `sql` on it, any number of ';'-separated statements. Throws std::runtime_error with the
/// engine's text on a failure.
void MakeDb(const QString& path, const char* sql);

/// Runs `sql` on an existing SQLite file through a connection of its own.
void ExecOn(const QString& path, const char* sql);

}  // namespace support
