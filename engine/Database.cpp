#include "engine/Database.h"

#include "engine/LogFileVfs.h"
#include "engine/tsql/ServerClock.h"
#include "engine/tsql/TsqlCollation.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sqlite3.h>

namespace kelvo::engine {
namespace {

// Copies every field of row into sysfiles; the caller chooses fileid, so reusing one fails on the
// primary key.
void InsertFileRow(sqlite3* db, const DatabaseFileRow& row) {
    Statement insert(db, QStringLiteral("INSERT INTO sysfiles (fileid, groupid, size, maxsize, "
                                        "growth, status, perf, name, filename) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    insert.Bind(1, row.fileid)
        .Bind(2, row.groupid)
        .Bind(3, row.size)
        .Bind(4, row.maxsize)
        .Bind(5, row.growth)
        .Bind(6, row.status)
        .Bind(7, row.perf)
        .Bind(8, row.name)
        .Bind(9, row.filename);
    insert.Step();
}

// The name is matched ignoring case, and only entries of type 'table' count. Step returns true
// when a row came back.
bool HasTable(sqlite3* db, const QString& name) {
    Statement query(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                       "name = ? COLLATE NOCASE"));
    query.Bind(1, name);
    return query.Step();
}

} // namespace

// Dates are kept as text in this fixed form, so two stamps sort the same way as text and as time.
QString ServerTimestamp() {
    return ServerNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Without create, a missing data file fails with 5120 here, before SQLite could make an empty one.
// RegisterLogFile runs before the open so that the VFS named at the open call can map this data
// file to logFile.
HandlePtr OpenDatabase(const QString& dataFile, const QString& logFile, int busyTimeoutMs,
                       bool create, bool exclusive) {
    if (!create && !QFileInfo(dataFile).isFile())
        throw FileMissing(dataFile);
    RegisterLogFile(dataFile, logFile);
    sqlite3* raw = nullptr;
    // SQLITE_OPEN_NOMUTEX puts the connection in SQLite's multi-thread mode: one handle must not
    // be used by two threads at once.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    const int rc =
        sqlite3_open_v2(FileUri(dataFile).toUtf8().constData(), &raw, flags, LogFileVfsName());
    // The handle is wrapped before rc is checked, so whatever sqlite3_open_v2 returned is already
    // held by HandlePtr when the error is thrown.
    HandlePtr handle(raw);
    if (rc != SQLITE_OK)
        throw SqliteError(raw, rc);
    // With extended codes on, a busy result can arrive as a variant of SQLITE_BUSY; TruncateLog
    // masks the code with 0xff for that reason.
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, busyTimeoutMs);
    // The log outlives every connection: closing the last one empties it, never deletes it.
    int persist = 1;
    sqlite3_file_control(raw, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    try {
        if (exclusive)
            Exec(raw, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        // Reads go through a memory map and a larger page cache than SQLite's 2 MB default: the
        // list statements scan whole tables.
        Exec(raw, QStringLiteral("PRAGMA journal_size_limit = 0; PRAGMA synchronous = FULL; "
                                 "PRAGMA cache_size = -16384; PRAGMA mmap_size = 268435456; "
                                 "PRAGMA journal_mode = WAL"));
        // Exclusive locking mode takes its lock only on first use; the empty immediate transaction
        // takes it now, so a database that another connection holds fails at open time rather than
        // at a later write.
        if (exclusive)
            Exec(raw, QStringLiteral("BEGIN IMMEDIATE; COMMIT"));
    } catch (const TsqlError& error) {
        // An error numbered 824 while these statements run is reported as 5172 for the data file;
        // any other error passes through unchanged.
        if (error.Number() == 824)
            throw NotADataFile(dataFile);
        throw;
    }
    return handle;
}

// The tables are created in one immediate transaction that the fill below commits; any failure
// while filling rolls the whole catalog back.
void InitializeCatalog(sqlite3* db, const QString& name, const QString& dataFile,
                       const QString& dataName, const QString& logFile, const QString& logName,
                       const QString& binding) {
    Exec(db, QStringLiteral(
                 "BEGIN IMMEDIATE;"
                 "CREATE TABLE sysfiles (fileid SMALLINT PRIMARY KEY, groupid SMALLINT NOT NULL, "
                 "size INT NOT NULL, maxsize INT NOT NULL, growth INT NOT NULL, "
                 "status INT NOT NULL, perf INT NOT NULL, name NCHAR(128) NOT NULL COLLATE "
                 "NOCASE, filename NCHAR(260) NOT NULL);"
                 "CREATE TABLE sysobjects (name SYSNAME NOT NULL COLLATE NOCASE, "
                 "id INTEGER PRIMARY KEY, xtype CHAR(2) NOT NULL, uid SMALLINT NOT NULL DEFAULT 1, "
                 "crdate DATETIME NOT NULL, parent_obj INT NOT NULL DEFAULT 0);"
                 "CREATE UNIQUE INDEX sysobjects_name ON sysobjects (name);"
                 "CREATE TABLE sysdbinfo (property NVARCHAR(128) PRIMARY KEY COLLATE NOCASE, "
                 "value NVARCHAR(260));"));
    try {
        const QString now = ServerTimestamp();
        // Each catalog table lists itself in sysobjects as xtype 'S'. The INTEGER PRIMARY KEY
        // assigns the id and the column defaults give uid 1 and parent_obj 0; a repeated name
        // fails on the unique index.
        for (const char* table : {"sysobjects", "sysfiles", "sysdbinfo"}) {
            Statement insert(db, QStringLiteral("INSERT INTO sysobjects (name, xtype, crdate) "
                                                "VALUES (?, 'S', ?)"));
            insert.Bind(1, QString::fromLatin1(table)).Bind(2, now);
            insert.Step();
        }
        // The data file is fileid 1 in group 1 and the log is fileid 2 in group 0. size, maxsize
        // (-1) and growth (10) keep the struct defaults, and RecordFileSizes fills size after the
        // commit.
        DatabaseFileRow data;
        data.fileid = 1;
        data.groupid = 1;
        data.status = kDataFileStatus;
        data.name = dataName;
        data.filename = dataFile;
        InsertFileRow(db, data);
        DatabaseFileRow log;
        log.fileid = 2;
        log.groupid = 0;
        log.status = kLogFileStatus;
        log.name = logName;
        log.filename = logFile;
        InsertFileRow(db, log);
        // 'Database name' is the first row inserted; ReadPrimaryFile requires it to sort first and
        // takes the database name from it.
        Statement info(db, QStringLiteral("INSERT INTO sysdbinfo (property, value) VALUES "
                                          "('Database name', ?), ('Database version', ?), "
                                          "('Collation', 'Chinese_PRC_CI_AS'), "
                                          "('BindingID', ?)"));
        info.Bind(1, name).Bind(2, kDatabaseVersion).Bind(3, binding);
        info.Step();
        // The text-order version is stored in the same transaction that creates the indexes, so
        // RefreshTextOrder finds it current and does no REINDEX on a new database.
        Exec(db,
             QStringLiteral("PRAGMA main.user_version = %1; COMMIT").arg(tsql::TextOrderVersion()));
    } catch (...) {
        Exec(db, QStringLiteral("ROLLBACK"));
        throw;
    }
    // This runs after the commit: the checkpoint inside moves the new pages into the data file
    // before its size is measured.
    RecordFileSizes(db, dataFile, logFile);
}

// The binding row is always deleted first and is inserted again only for a non-empty binding.
// Name, binding and both paths change together or, on failure, not at all.
void RecordIdentity(sqlite3* db, const QString& name, const QString& dataFile,
                    const QString& logFile, const QString& binding) {
    Exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        Statement unbind(db, QStringLiteral("DELETE FROM sysdbinfo WHERE property = 'BindingID'"));
        unbind.Step();
        if (!binding.isEmpty()) {
            Statement bind(db, QStringLiteral("INSERT INTO sysdbinfo (property, value) VALUES "
                                              "('BindingID', ?)"));
            bind.Bind(1, binding);
            bind.Step();
        }
        Statement rename(db, QStringLiteral("UPDATE sysdbinfo SET value = ? WHERE property = "
                                            "'Database name'"));
        rename.Bind(1, name);
        rename.Step();
        // CASE sends the first parameter to fileid 1 (data) and the second to the other row that
        // IN allows, fileid 2 (log).
        Statement files(db, QStringLiteral("UPDATE sysfiles SET filename = CASE fileid WHEN 1 "
                                           "THEN ? ELSE ? END WHERE fileid IN (1, 2)"));
        files.Bind(1, dataFile).Bind(2, logFile);
        files.Step();
        Exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        Exec(db, QStringLiteral("ROLLBACK"));
        throw;
    }
}

// The stored user_version is compared with the current text order. When they match, the function
// returns without writing. Otherwise every index on the TSQL and TSQLDATE collations is rebuilt
// and the new version is stored in the same transaction.
void RefreshTextOrder(sqlite3* db) {
    Statement version(db, QStringLiteral("PRAGMA main.user_version"));
    if (version.Step() && version.Int(0) == tsql::TextOrderVersion())
        return;
    try {
        // ROLLBACK runs only when a transaction is still open (autocommit 0). A failure at BEGIN
        // itself leaves none open, and the error is not passed on.
        Exec(db, QStringLiteral("BEGIN IMMEDIATE; REINDEX TSQL; REINDEX TSQLDATE; "
                                "PRAGMA main.user_version = %1; COMMIT")
                     .arg(tsql::TextOrderVersion()));
    } catch (const TsqlError&) {
        // Busy or read-only: the next connection tries again.
        if (sqlite3_get_autocommit(db) == 0)
            Exec(db, QStringLiteral("ROLLBACK"));
    }
}

void TruncateLog(sqlite3* db) {
    const int rc =
        sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // TRUNCATE mode copies the whole log into the data file and then cuts the log file down. A
    // busy result, reduced to its primary code by & 0xff, means readers still need part of the log
    // and is not an error; any other code throws.
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY)
        throw SqliteError(db, rc);
}

// In WAL mode VACUUM writes the rebuilt pages through the log. The truncate that follows moves
// them into the data file and empties the log.
void ShrinkDataFile(sqlite3* db) {
    Exec(db, QStringLiteral("VACUUM"));
    TruncateLog(db);
}

void RecordFileSizes(sqlite3* db, const QString& dataFile, const QString& logFile) {
    // The first truncate puts every committed page into the data file before it is measured. The
    // UPDATE writes to the log again, so a second truncate is needed to leave it empty.
    TruncateLog(db);
    Statement update(db, QStringLiteral("UPDATE sysfiles SET size = CASE fileid WHEN 1 THEN ? "
                                        "ELSE ? END WHERE fileid IN (1, 2)"));
    // FilePages rounds up: a 8193-byte file counts as 2 pages.
    update.Bind(1, FilePages(dataFile)).Bind(2, FilePages(logFile));
    update.Step();
    TruncateLog(db);
}

// schema is spliced into the SQL text, so an attached schema's sysfiles can be read. ORDER BY
// fileid returns the data file (1) before the log (2). size and maxsize stay 64-bit; the other
// numbers are narrowed to int.
std::vector<DatabaseFileRow> ReadSysfiles(sqlite3* db, const QString& schema) {
    std::vector<DatabaseFileRow> rows;
    Statement query(db, QStringLiteral("SELECT fileid, groupid, size, maxsize, growth, status, "
                                       "perf, name, filename FROM %1.sysfiles ORDER BY fileid")
                            .arg(schema));
    while (query.Step()) {
        DatabaseFileRow row;
        row.fileid = static_cast<int>(query.Int(0));
        row.groupid = static_cast<int>(query.Int(1));
        row.size = query.Int(2);
        row.maxsize = query.Int(3);
        row.growth = static_cast<int>(query.Int(4));
        row.status = static_cast<int>(query.Int(5));
        row.perf = static_cast<int>(query.Int(6));
        row.name = query.Text(7);
        row.filename = query.Text(8);
        rows.push_back(row);
    }
    return rows;
}

// Uses the caller's handle when one is given. Otherwise it opens a read-only, immutable connection
// of its own; `own` holds that connection and closes it on every return path. A missing path fails
// with 5120, and a path that is not a regular file fails with 5172.
PrimaryFile ReadPrimaryFile(const QString& dataFile, sqlite3* handle) {
    HandlePtr own;
    sqlite3* db = handle;
    if (db == nullptr) {
        const QFileInfo info(dataFile);
        if (!info.exists())
            throw FileMissing(dataFile);
        if (!info.isFile())
            throw NotADataFile(dataFile);
        sqlite3* raw = nullptr;
        // An unattached file is read as it lies on disk: no log, no locks, no writes.
        const QString uri = FileUri(dataFile) + QStringLiteral("?immutable=1");
        const int rc = sqlite3_open_v2(uri.toUtf8().constData(), &raw,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        own.reset(raw);
        // Any failure to open the file is reported as the file missing (5120).
        if (rc != SQLITE_OK)
            throw FileMissing(dataFile);
        db = raw;
    }
    PrimaryFile result;
    try {
        // Both catalog tables must exist before either is queried; a SQLite file without them is
        // not a data file of this engine.
        if (!HasTable(db, QStringLiteral("sysdbinfo")) || !HasTable(db, QStringLiteral("sysfiles")))
            throw NotADataFile(dataFile);
        // 'Database name' sorts first; the other properties follow in insertion (rowid) order.
        Statement info(db, QStringLiteral("SELECT property, value FROM sysdbinfo ORDER BY CASE "
                                          "property WHEN 'Database name' THEN 0 ELSE 1 END, "
                                          "rowid"));
        while (info.Step())
            result.properties.append({info.Text(0), info.Text(1)});
        result.files = ReadSysfiles(db);
    } catch (const TsqlError& error) {
        // Errors numbered 824 or 208 while reading are reported as 5172; any other error passes
        // through.
        if (error.Number() == 824 || error.Number() == 208)
            throw NotADataFile(dataFile);
        throw;
    }
    // This final check guarantees that the first property is 'Database name' and that at least two
    // file rows exist. That is what lets Attach index files[0] and files[1] without a bounds
    // check.
    if (result.properties.isEmpty() || result.properties.first().first != u"Database name" ||
        result.files.size() < 2)
        throw NotADataFile(dataFile);
    result.databaseName = result.properties.first().second;
    return result;
}

QString BindingOf(const PrimaryFile& primary) {
    // Returns the value of the first BindingID property, or a null QString when there is none.
    for (const auto& [property, value] : primary.properties) {
        if (property == u"BindingID")
            return value;
    }
    return {};
}

// Either file failing to open gives false. A zero-length log is accepted at once, since it holds
// nothing to replay.
bool CanBeLogOf(const QString& logFile, const QString& dataFile, const QString& binding) {
    QFile log(logFile);
    QFile data(dataFile);
    if (!log.open(QIODevice::ReadOnly) || !data.open(QIODevice::ReadOnly))
        return false;
    if (log.size() == 0)
        return true;
    // The comparison is exact, so a log with no binding matches only a data file that records
    // none.
    const QString logBinding = LogBinding(logFile);
    // A log without a header was made before logs named their database; once a data file
    // names its log, such a log is not its own.
    if (logBinding != binding)
        return false;
    // A bound log begins with a header of kLogHeaderBytes, and the SQLite log starts after it. A
    // log that is only that header is empty and is accepted.
    const qint64 start = logBinding.isEmpty() ? 0 : kLogHeaderBytes;
    if (log.size() == start)
        return true;
    // SQLite's file formats: the database header holds the page size at offset 16 (1 stands
    // for 65536); a log's 32-byte header starts with its magic number, version and page size
    // and ends with a checksum over the first 24 bytes, in the byte order the magic names.
    constexpr quint32 kLogMagic = 0x377f0682;
    constexpr quint32 kLogVersion = 3007000;
    // 100 bytes is the length of the SQLite database header that is checked here.
    const QByteArray head = data.read(100);
    const QByteArray header = log.seek(start) ? log.read(32) : QByteArray();
    if (head.size() < 100 || !head.startsWith("SQLite format 3") || header.size() < 32)
        return false;
    // The page size is a big-endian 16-bit value. For example, bytes 0x10 0x00 give 4096, and the
    // value 1 is turned into 65536.
    quint32 pageSize = qFromBigEndian<quint16>(head.constData() + 16);
    if (pageSize == 1)
        pageSize = 65536;
    const auto word = [&](int i) {
        return qFromBigEndian<quint32>(header.constData() + 4 * i);
    };
    // Clearing the low bit accepts the magic number with either value of its byte-order bit;
    // version and page size must match exactly.
    if ((word(0) & ~1u) != kLogMagic || word(1) != kLogVersion || word(2) != pageSize)
        return false;
    // A set low bit means the checksum words are read big-endian; a clear one means little-endian.
    const bool bigEndian = (word(0) & 1u) != 0;
    quint32 s0 = 0;
    quint32 s1 = 0;
    // Three passes, each over a pair of words, cover bytes 0 to 23 (words 0 to 5). Each pass folds
    // both running sums into each other, and unsigned overflow wraps modulo 2^32. The result must
    // equal words 6 and 7, which word() reads big-endian.
    for (int i = 0; i < 6; i += 2) {
        const char* at = header.constData() + 4 * i;
        const quint32 x0 = bigEndian ? qFromBigEndian<quint32>(at) : qFromLittleEndian<quint32>(at);
        const quint32 x1 =
            bigEndian ? qFromBigEndian<quint32>(at + 4) : qFromLittleEndian<quint32>(at + 4);
        s0 += x0 + s1;
        s1 += x1 + s0;
    }
    return s0 == word(6) && s1 == word(7);
}

qint64 FilePages(const QString& path) {
    // Rounds up to whole 8192-byte pages: 1 byte gives 1 page, 8192 gives 1, 8193 gives 2, and a
    // missing file (size 0) gives 0.
    const qint64 bytes = QFileInfo(path).size();
    return (bytes + 8191) / 8192;
}

// Each builder returns the error rather than throwing it, so callers write `throw
// FileMissing(path)`. FileMissing and FileInUse share number 5120 and differ only in the
// operating-system error text.
TsqlError FileMissing(const QString& path) {
    return TsqlError(5120, QStringLiteral("Unable to open the physical file \"%1\". Operating "
                                          "system error 2: \"2(The system cannot find the file "
                                          "specified.)\".")
                               .arg(path));
}

TsqlError FileInUse(const QString& path) {
    return TsqlError(5120, QStringLiteral("Unable to open the physical file \"%1\". Operating "
                                          "system error 32: \"32(The process cannot access the "
                                          "file because it is being used by another process.)\".")
                               .arg(path));
}

TsqlError FileExists(const QString& path) {
    return TsqlError(
        5170, QStringLiteral("Cannot create file '%1' because it already exists.").arg(path));
}

TsqlError NotTheLog(const QString& logFile, const QString& database) {
    return TsqlError(5173, QStringLiteral("One or more files do not match the primary file of the "
                                          "database. The file '%1' is not the log of database "
                                          "'%2'; nothing was written to it.")
                               .arg(logFile, database));
}

TsqlError NotADataFile(const QString& path) {
    return TsqlError(5172, QStringLiteral("The header for file '%1' is not a valid database file "
                                          "header.")
                               .arg(path));
}

} // namespace kelvo::engine
