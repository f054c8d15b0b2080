#pragma once

#include "engine/SqlServerError.h"
#include "engine/SqliteHandle.h"

#include <QList>
#include <QPair>
#include <QString>

#include <vector>

// One database on disk: a data file (SQLite, .mdf) whose write-ahead log is the log file (.ldf).
// Each database carries its own catalog: sysfiles (its files), sysobjects (tables and
// functions) and sysdbinfo (its name and version), so that a data file found on disk tells
// which database it is and where its log was.

namespace kelvo::engine {

// A row of sysfiles.
struct DatabaseFileRow {
    int fileid = 0;
    int groupid = 0;
    qint64 size = 0; // 8 KB pages
    qint64 maxsize = -1;
    int growth = 10;
    int status = 0;
    int perf = 0;
    QString name;     // logical name
    QString filename; // physical path
};

// What a data file says about itself without being attached.
struct PrimaryFile {
    QString databaseName;
    QList<QPair<QString, QString>> properties; // "Database name" first
    std::vector<DatabaseFileRow> files;        // data file, then log file
};

inline constexpr int kDatabaseVersion = 539; // SQL Server 2000's on-disk version
inline constexpr int kDataFileStatus = 0x108002;
inline constexpr int kLogFileStatus = 0x108042;

// The server's clock as the engine stores dates: "YYYY-MM-DD HH:MM:SS.mmm".
QString ServerTimestamp();

// Opens a database with its log at logFile. `exclusive` takes the database for this handle alone
// (fails with 1222 after busyTimeoutMs when another connection has it open).
HandlePtr OpenDatabase(const QString& dataFile, const QString& logFile, int busyTimeoutMs,
                       bool create = false, bool exclusive = false);

// Creates the catalog of a new database whose log names `binding`.
void InitializeCatalog(sqlite3* db, const QString& name, const QString& dataFile,
                       const QString& dataName, const QString& logFile, const QString& logName,
                       const QString& binding);

// Records a new name, new file paths (attach under another name or from another folder) and the
// binding its log names (none: an empty text).
void RecordIdentity(sqlite3* db, const QString& name, const QString& dataFile,
                    const QString& logFile, const QString& binding);

// Rebuilds the indexes on text when the database's text order changed since they were built (a
// database made before, or under another ICU), and records the order in use.
void RefreshTextOrder(sqlite3* db);

// Empties the log into the data file. Readers that hold an old snapshot keep the part of the
// log they still need, as SQL Server keeps the active part of its log.
void TruncateLog(sqlite3* db);

// Rebuilds the data file at its used size, then empties the log.
void ShrinkDataFile(sqlite3* db);

// Stores the current file sizes in sysfiles and leaves the log empty.
void RecordFileSizes(sqlite3* db, const QString& dataFile, const QString& logFile);

// Reads the catalog of a data file. With `handle` the open database is read; without it the file
// itself is read, unattached. Errors: 5120 missing file, 5172 not a data file.
PrimaryFile ReadPrimaryFile(const QString& dataFile, sqlite3* handle = nullptr);

std::vector<DatabaseFileRow> ReadSysfiles(sqlite3* db,
                                          const QString& schema = QStringLiteral("main"));

// The binding a data file records for its log, or an empty text for one made before bindings.
QString BindingOf(const PrimaryFile& primary);

// True when logFile can serve as dataFile's log without losing anything: an empty file, or a
// write-ahead log that names the data file's binding (both name none for files made before
// bindings) with a sound header for the data file's page size. A text, a data file, another
// database's log or any other file is not, and opening it as one would overwrite it or replay
// another database's changes into this one.
bool CanBeLogOf(const QString& logFile, const QString& dataFile, const QString& binding);

// 8 KB pages a file takes on disk.
qint64 FilePages(const QString& path);

// SQL Server's errors for files.
TsqlError FileMissing(const QString& path);
TsqlError FileInUse(const QString& path);
TsqlError FileExists(const QString& path);
TsqlError NotADataFile(const QString& path);
TsqlError NotTheLog(const QString& logFile, const QString& database);

} // namespace kelvo::engine
