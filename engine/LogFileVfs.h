#pragma once

#include <QString>

// A thin SQLite VFS over the platform one. Its only job: a database's write-ahead log lives at
// the database's log file path (the .ldf) instead of "<data file>-wal". Files without a
// registered log path pass through unchanged.

namespace kelvo::engine {

// Name of the VFS to pass to sqlite3_open_v2 (registered on first use).
const char* LogFileVfsName();

// Every later open of dataFile through the VFS keeps its log at logFile.
void RegisterLogFile(const QString& dataFile, const QString& logFile);

} // namespace kelvo::engine
