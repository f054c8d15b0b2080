#pragma once

#include <QString>

// A thin SQLite VFS over the platform one. A database's write-ahead log lives at the database's
// log file path (the .ldf) instead of "<data file>-wal", and a log may begin with a header that
// names the database it belongs to (its binding, also kept in the data file's catalog): SQLite
// keeps no link between a log and its data file, and replaying another database's log would
// overwrite pages with that database's. SQLite sees the log after the header. Files without a
// registered log path pass through unchanged; logs made before the header existed are read as
// they are.

namespace kelvo::engine {

// Bytes the header takes at the start of a log that has one.
inline constexpr qint64 kLogHeaderBytes = 4096;

// Name of the VFS to pass to sqlite3_open_v2 (registered on first use).
const char* LogFileVfsName();

// Every later open of dataFile through the VFS keeps its log at logFile.
void RegisterLogFile(const QString& dataFile, const QString& logFile);

// A new random binding.
QString NewLogBinding();
// The binding a log's header names, or an empty text for a log without one (or no log).
QString LogBinding(const QString& logFile);
// Writes the header into an empty log; false when it cannot be written.
bool WriteLogBinding(const QString& logFile, const QString& binding);

} // namespace kelvo::engine
