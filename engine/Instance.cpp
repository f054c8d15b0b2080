/*
 * Manages an engine instance: a directory whose master.mdf and mastlog.ldf hold sysdatabases,
 * sysaltfiles and sysxlogins, which list the instance's databases and logins. Create builds master
 * once, behind a file claimed with NewOnly. CreateDatabase, Attach, Detach and DropDatabase change
 * files on disk, then register or unregister the database in master, and every lookup opens its
 * own master connection through OpenMaster. Attach checks the data file's catalog and the log's
 * binding before it writes anything. An empty log is bound only after the database has been
 * closed. FindByFile compares resolved path keys, so one file cannot be registered twice under
 * different spellings.
 */
#include "engine/Instance.h"

#include "engine/Database.h"
#include "engine/LogFileVfs.h"
#include "engine/LoginGuard.h"
#include "engine/PasswordHash.h"
#include "engine/SqlServerError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <sqlite3.h>

namespace kelvo::engine {
namespace {

// Register gives the first user database dbid 5, even when the highest registered dbid is lower.
constexpr int kFirstUserDbid = 5; // 1 to 4 are SQL Server's system databases

QString InstancesRoot() {
    // XDG_DATA_HOME is used only when it is set and absolute; otherwise the base is
    // ~/.local/share.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/kelvo/instances");
}

bool IsLocalHost(const QString& host) {
    // Matching ignores case; the empty name counts as local, so a server text such as "\\name"
    // with no host before the backslash is local.
    static const char* const names[] = {"", ".", "(local)", "localhost", "127.0.0.1"};
    for (const char* name : names) {
        if (host.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    // Any other host is local only when it equals this machine's host name, ignoring case.
    return host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

// A path as the commands receive it: trailing blanks dropped, made absolute and clean.
QString CleanPath(const QString& path) {
    QString trimmed = path;
    while (trimmed.endsWith(QLatin1Char(' ')))
        trimmed.chop(1);
    // Text made only of spaces comes back empty; Attach reports that as 5105. For example,
    // "x/../a.mdf " becomes the cleaned absolute path of "a.mdf" under the current directory.
    if (trimmed.isEmpty())
        return trimmed;
    return QDir::cleanPath(QFileInfo(trimmed).absoluteFilePath());
}

// One text for every name of a file: links and ".." resolved, also for a file not made yet
// (through its folder), so that a database's companion files are known before they exist.
QString SamePathKey(const QString& path) {
    // canonicalFilePath is empty for a path that does not exist. In that case the folder is
    // resolved and the file name appended; when the folder is missing too, the plain absolute path
    // is the key.
    const QFileInfo info(CleanPath(path));
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

// The files of a database on disk: its data file and log, and the files SQLite keeps beside the
// data file (shared memory, a rollback journal, a log under its own default name).
QStringList FilesOf(const QString& dataFile, const QString& logFile) {
    // FindByFile checks all five paths, so naming a database's -wal, -shm or -journal file also
    // finds that database.
    return {dataFile, logFile, dataFile + QStringLiteral("-wal"), dataFile + QStringLiteral("-shm"),
            dataFile + QStringLiteral("-journal")};
}

// The results of QFile::remove are not checked, so paths that do not exist are passed over.
void RemoveFiles(std::initializer_list<QString> paths) {
    for (const QString& path : paths)
        QFile::remove(path);
}

// Detach and drop do not queue behind other users: an idle connection keeps its hold on a
// database, so waiting long would only delay the "in use" answer.
constexpr int kExclusiveWaitMs = 500;

QString ShmFile(const QString& dataFile) {
    return dataFile + QStringLiteral("-shm");
}

TsqlError CannotCreate(const QString& path) {
    return TsqlError(5123, QStringLiteral("CREATE FILE encountered operating system error while "
                                          "attempting to open or create the physical file '%1'.")
                               .arg(path));
}

// A failure of WriteLogBinding is reported as 5123 for the log file.
void BindEmptyLog(const QString& logFile, const QString& binding) {
    if (!WriteLogBinding(logFile, binding))
        throw CannotCreate(logFile);
}

TsqlError InUse(const char* verb, const QString& name) {
    // Only the verb "drop" gives 3702; any other verb gives the detach message 3703.
    if (QLatin1String(verb) == QLatin1String("drop"))
        return TsqlError(3702, QStringLiteral("Cannot drop database \"%1\" because it is "
                                              "currently in use.")
                                   .arg(name));
    return TsqlError(3703, QStringLiteral("Cannot detach the database '%1' because it is "
                                          "currently in use.")
                               .arg(name));
}

// The log's file name as the data file records it, whatever the separators of that path.
QString RecordedFileName(const QString& path) {
    // Cuts at whichever separator comes last, so "C:\data\x_log.ldf" and "/d/x_log.ldf" both give
    // "x_log.ldf". A path with neither separator is kept whole, then trimmed.
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1).trimmed();
}

} // namespace

// busyTimeoutMs_ applies to every master and database connection this instance opens.
Instance::Instance(const QString& directory, int busyTimeoutMs)
    : directory_(QDir::cleanPath(directory)), busyTimeoutMs_(busyTimeoutMs) {}

bool Instance::IsPlainFileName(const QString& name) {
    // Rejects empty names, names longer than 123 characters and names starting with a dot, which
    // covers "." and "..". The same test guards instance names and database names, which become
    // file names.
    if (name.isEmpty() || name.size() > 123 || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

QString Instance::DirectoryFor(const QString& serverName) {
    // A server text starting with "/" is taken as the directory itself. Otherwise the text is
    // "host" or "host\name", and a host that is not local gives an empty result.
    const QString server = serverName.trimmed();
    if (server.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(server);
    const qsizetype slash = server.indexOf(QLatin1Char('\\'));
    const QString host = slash < 0 ? server : server.left(slash);
    if (!IsLocalHost(host.trimmed()))
        return {};
    if (slash < 0) {
        // With no instance name, KELVO_INSTANCE_DIR wins when it is set. Otherwise the directory
        // is "default" under the instances root.
        const QString overridden = qEnvironmentVariable("KELVO_INSTANCE_DIR");
        return overridden.isEmpty() ? InstancesRoot() + QStringLiteral("/default")
                                    : QDir::cleanPath(QFileInfo(overridden).absoluteFilePath());
    }
    // Instance names are lower-cased, so "(local)\Sales" and "localhost\SALES" give the same
    // folder, "sales".
    const QString name = server.mid(slash + 1).trimmed().toLower();
    if (!IsPlainFileName(name))
        return {};
    return InstancesRoot() + QLatin1Char('/') + name;
}

QString Instance::MasterDataFile() const {
    return directory_ + QStringLiteral("/master.mdf");
}

QString Instance::MasterLogFile() const {
    return directory_ + QStringLiteral("/mastlog.ldf");
}

bool Instance::Exists() const {
    // Only master.mdf is checked; an instance with that file but no log still counts as existing.
    return QFileInfo(MasterDataFile()).isFile();
}

void Instance::Create(const QString& directory, const QString& saPassword) {
    // Checks run in order: empty password (15118), existing master (50000), then directory
    // creation (5123). The directory is made readable by its owner only.
    if (saPassword.isEmpty())
        throw TsqlError(15118, QStringLiteral("The sa password must not be empty."));
    const Instance instance(directory);
    if (instance.Exists())
        throw TsqlError(
            50000,
            QStringLiteral("An engine instance already exists in '%1'.").arg(instance.Directory()));
    if (!QDir().mkpath(instance.Directory()))
        throw TsqlError(5123, QStringLiteral("CREATE FILE encountered operating system error "
                                             "while attempting to create the directory '%1'.")
                                  .arg(instance.Directory()));
    QFile::setPermissions(instance.Directory(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Claim the name first, so that two creators cannot both build a master here.
    QFile claim(instance.MasterDataFile());
    // NewOnly fails when the file already exists, so only one of two creators racing here
    // proceeds; the other gets 5170. A leftover mastlog.ldf is removed so the new database does
    // not start from an old log.
    if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw FileExists(instance.MasterDataFile());
    claim.close();
    QFile::remove(instance.MasterLogFile());

    const QString hash = HashPassword(saPassword);
    const QString binding = NewLogBinding();
    try {
        // create=true opens the zero-length file that was just claimed and turns it into a SQLite
        // database.
        HandlePtr master = OpenDatabase(instance.MasterDataFile(), instance.MasterLogFile(),
                                        kDefaultBusyTimeoutMs, true);
        // The tables only master has are committed on their own, before the per-database catalog
        // is added.
        Exec(master.get(),
             QStringLiteral(
                 "BEGIN IMMEDIATE;"
                 "CREATE TABLE sysdatabases (name SYSNAME NOT NULL COLLATE NOCASE UNIQUE, "
                 "dbid SMALLINT NOT NULL UNIQUE, sid VARBINARY(85), mode SMALLINT NOT NULL, "
                 "status INT NOT NULL, status2 INT NOT NULL, crdate DATETIME NOT NULL, "
                 "reserved DATETIME NOT NULL, category INT NOT NULL, cmptlevel TINYINT NOT NULL, "
                 "filename NVARCHAR(260), version SMALLINT NOT NULL);"
                 "CREATE TABLE sysaltfiles (fileid SMALLINT NOT NULL, groupid SMALLINT NOT NULL, "
                 "size INT NOT NULL, maxsize INT NOT NULL, growth INT NOT NULL, "
                 "status INT NOT NULL, perf INT NOT NULL, dbid SMALLINT NOT NULL, "
                 "name NCHAR(128) NOT NULL COLLATE NOCASE, filename NCHAR(260) NOT NULL, "
                 "PRIMARY KEY (dbid, fileid));"
                 "CREATE TABLE sysxlogins (sid VARBINARY(85) NOT NULL, name SYSNAME NOT NULL "
                 "COLLATE NOCASE UNIQUE, password NVARCHAR(256) NOT NULL, dbname SYSNAME NOT NULL, "
                 "createdate DATETIME NOT NULL, updatedate DATETIME NOT NULL);"
                 "COMMIT;"));
        // The sa login runs in autocommit, outside any explicit transaction. It gets sid x'01',
        // default database master, and the password hash rather than the password.
        Statement login(master.get(),
                        QStringLiteral("INSERT INTO sysxlogins (sid, name, password, dbname, "
                                       "createdate, updatedate) VALUES (x'01', 'sa', ?, 'master', "
                                       "?, ?)"));
        const QString now = ServerTimestamp();
        login.Bind(1, hash).Bind(2, now).Bind(3, now);
        login.Step();
        // This adds sysfiles, sysobjects and sysdbinfo to master. Register then records master
        // itself as dbid 1.
        InitializeCatalog(master.get(), QStringLiteral("master"), instance.MasterDataFile(),
                          QStringLiteral("master"), instance.MasterLogFile(),
                          QStringLiteral("mastlog"), binding);
        instance.Register(master.get(), QStringLiteral("master"), instance.MasterDataFile(),
                          QStringLiteral("master"), instance.MasterLogFile(),
                          QStringLiteral("mastlog"));
        // Master's own tables are listed in sysobjects after the three catalog tables
        // InitializeCatalog listed.
        for (const char* table : {"sysdatabases", "sysaltfiles", "sysxlogins"}) {
            Statement system(master.get(), QStringLiteral("INSERT INTO sysobjects (name, xtype, "
                                                          "crdate) VALUES (?, 'S', ?)"));
            system.Bind(1, QString::fromLatin1(table)).Bind(2, now);
            system.Step();
        }
        TruncateLog(master.get());
        // SQLite replaces the log of an empty data file when it opens it: a new database's log
        // is bound once the database is built and closed, which leaves the log empty.
        master.reset();
        // The binding is written to the log only after the connection is closed.
        BindEmptyLog(instance.MasterLogFile(), binding);
    } catch (...) {
        // Any failure removes master's data file, log and shared-memory file, so Create can be run
        // again; the directory is left in place.
        RemoveFiles({instance.MasterDataFile(), instance.MasterLogFile(),
                     ShmFile(instance.MasterDataFile())});
        throw;
    }
    // Permissions are tightened again after the build, since the log may have been replaced during
    // it.
    for (const QString& file : {instance.MasterDataFile(), instance.MasterLogFile()})
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Every call opens a fresh connection. A missing master is reported as error 17, naming the
// directory.
HandlePtr Instance::OpenMaster() const {
    if (!Exists())
        throw TsqlError(17, QStringLiteral("SQL Server does not exist or access denied. No engine "
                                           "instance exists in '%1'; create one with kelvosql "
                                           "--create-instance.")
                                .arg(directory_));
    return OpenDatabase(MasterDataFile(), MasterLogFile(), busyTimeoutMs_);
}

void Instance::VerifyLogin(const QString& login, const QString& password) const {
    HandlePtr master = OpenMaster();
    Statement query(master.get(), QStringLiteral("SELECT password FROM sysxlogins WHERE name = ?"));
    query.Bind(1, login);
    // An unknown login is passed as nullopt and a known one as its stored hash; LoginGuard decides
    // the outcome, so this function neither returns a result nor throws one itself.
    LoginGuard::Process().Check(login, query.Step() ? std::optional(query.Text(0)) : std::nullopt,
                                password);
}

QString Instance::DefaultDatabase(const QString& login) const {
    HandlePtr master = OpenMaster();
    Statement query(master.get(), QStringLiteral("SELECT dbname FROM sysxlogins WHERE name = ?"));
    query.Bind(1, login);
    // A login not in sysxlogins defaults to master.
    return query.Step() ? query.Text(0) : QStringLiteral("master");
}

namespace {

// Both joins are inner joins, so a database lacking either its fileid 1 or its fileid 2 row is
// never returned. The trailing space lets a WHERE clause be appended.
const char* const kEntryQuery =
    "SELECT d.name, d.dbid, f.filename, l.filename, f.name, l.name FROM sysdatabases d "
    "JOIN sysaltfiles f ON f.dbid = d.dbid AND f.fileid = 1 "
    "JOIN sysaltfiles l ON l.dbid = d.dbid AND l.fileid = 2 ";

// Reads columns in the order kEntryQuery selects them.
DatabaseEntry ReadEntry(const Statement& query) {
    DatabaseEntry entry;
    entry.name = query.Text(0);
    entry.dbid = static_cast<int>(query.Int(1));
    entry.dataFile = query.Text(2);
    entry.logFile = query.Text(3);
    entry.dataName = query.Text(4);
    entry.logName = query.Text(5);
    return entry;
}

} // namespace

std::optional<DatabaseEntry> Instance::Find(const QString& name) const {
    HandlePtr master = OpenMaster();
    Statement query(master.get(),
                    QString::fromLatin1(kEntryQuery) + QStringLiteral("WHERE d.name = ?"));
    query.Bind(1, name);
    if (!query.Step())
        return std::nullopt;
    return ReadEntry(query);
}

std::optional<DatabaseEntry> Instance::FindByFile(const QString& path) const {
    const QString key = SamePathKey(path);
    HandlePtr master = OpenMaster();
    Statement query(master.get(), QString::fromLatin1(kEntryQuery));
    // Every registered database is read, and each of its five paths is resolved and compared with
    // key; the first database that matches is returned.
    while (query.Step()) {
        DatabaseEntry entry = ReadEntry(query);
        for (const QString& file : FilesOf(entry.dataFile, entry.logFile)) {
            if (SamePathKey(file) == key)
                return entry;
        }
    }
    return std::nullopt;
}

DatabaseEntry Instance::Register(sqlite3* master, const QString& name, const QString& dataFile,
                                 const QString& dataName, const QString& logFile,
                                 const QString& logName) const {
    // Master always gets dbid 1. Any other database gets the highest dbid plus one, but never less
    // than 5: with only master registered, max(1) + 1 = 2 is raised to 5, and the next database
    // gets 6.
    int dbid = 1;
    if (name.compare(QLatin1String("master"), Qt::CaseInsensitive) != 0) {
        Statement next(master, QStringLiteral("SELECT max(dbid) + 1 FROM sysdatabases"));
        next.Step();
        dbid = std::max<int>(kFirstUserDbid, static_cast<int>(next.Int(0)));
    }
    const QString now = ServerTimestamp();
    Statement database(master,
                       QStringLiteral("INSERT INTO sysdatabases (name, dbid, sid, mode, status, "
                                      "status2, crdate, reserved, category, cmptlevel, filename, "
                                      "version) VALUES (?, ?, x'01', 0, ?, 1090519040, ?, "
                                      "'1900-01-01 00:00:00.000', 0, 80, ?, ?)"));
    // Status 8 ("trunc. log on chkpt.") is what this engine's log does; 16 is torn page
    // detection, which the log's checksums give.
    database.Bind(1, name)
        .Bind(2, dbid)
        .Bind(3, 24)
        .Bind(4, now)
        .Bind(5, dataFile)
        .Bind(6, kDatabaseVersion);
    // Register opens no transaction of its own; CreateDatabase and Attach wrap it in theirs.
    database.Step();
    // Two sysaltfiles rows are written: fileid 1 is the data file in group 1, and fileid 2 is the
    // log in group 0. Each size is measured from disk now, with maxsize -1 and growth 10.
    for (int fileid : {1, 2}) {
        Statement file(master, QStringLiteral("INSERT INTO sysaltfiles (fileid, groupid, size, "
                                              "maxsize, growth, status, perf, dbid, name, "
                                              "filename) VALUES (?, ?, ?, -1, 10, ?, 0, ?, ?, ?)"));
        const bool data = fileid == 1;
        file.Bind(1, fileid)
            .Bind(2, data ? 1 : 0)
            .Bind(3, FilePages(data ? dataFile : logFile))
            .Bind(4, data ? kDataFileStatus : kLogFileStatus)
            .Bind(5, dbid)
            .Bind(6, data ? dataName : logName)
            .Bind(7, data ? dataFile : logFile);
        file.Step();
    }
    return DatabaseEntry{name, dbid, dataFile, logFile, dataName, logName};
}

DatabaseEntry Instance::CreateDatabase(const QString& name) const {
    // The name must pass IsPlainFileName because it becomes the file names name.mdf and
    // name_log.ldf in the instance directory.
    if (!IsPlainFileName(name))
        throw TsqlError(1803, QStringLiteral("The database name '%1' cannot be used: it must be "
                                             "a plain file name.")
                                  .arg(name));
    HandlePtr master = OpenMaster();
    // The immediate transaction on master holds its write lock from the name check to the final
    // commit. Two sessions creating the same name therefore cannot both pass the check.
    Exec(master.get(), QStringLiteral("BEGIN IMMEDIATE"));
    const QString dataFile = directory_ + QLatin1Char('/') + name + QStringLiteral(".mdf");
    const QString logFile = directory_ + QLatin1Char('/') + name + QStringLiteral("_log.ldf");
    bool filesMade = false;
    try {
        Statement exists(master.get(), QStringLiteral("SELECT 1 FROM sysdatabases WHERE name = ?"));
        exists.Bind(1, name);
        if (exists.Step())
            throw TsqlError(1801, QStringLiteral("Database '%1' already exists.").arg(name));
        for (const QString& file : {dataFile, logFile}) {
            if (QFileInfo::exists(file))
                throw FileExists(file);
        }
        // Set only after both existence checks, so cleanup never removes a file that existed
        // before this call; it does remove a file made here even when the second one fails.
        filesMade = true;
        // Made readable by their owner only before SQLite opens them: the log and shared memory
        // it makes take the data file's mode.
        for (const QString& file : {dataFile, logFile}) {
            QFile made(file);
            if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
                !made.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                throw CannotCreate(file);
        }
        const QString binding = NewLogBinding();
        {
            // Opened with create and exclusive. The block closes the connection before the log is
            // bound, because SQLite would replace the log of an empty data file it opens.
            HandlePtr db = OpenDatabase(dataFile, logFile, busyTimeoutMs_, true, true);
            InitializeCatalog(db.get(), name, dataFile, name, logFile,
                              name + QStringLiteral("_log"), binding);
        }
        // As for master; the log SQLite made in place of the first one is the owner's alone too.
        BindEmptyLog(logFile, binding);
        // The permission is set again because the log is the one SQLite made in place of the first
        // file.
        if (!QFile::setPermissions(logFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw CannotCreate(logFile);
        QFile::remove(ShmFile(dataFile));
        // The master row is written last, and the commit makes the database visible. On any
        // failure the catch rolls master back and removes the new files.
        DatabaseEntry entry =
            Register(master.get(), name, dataFile, name, logFile, name + QStringLiteral("_log"));
        Exec(master.get(), QStringLiteral("COMMIT"));
        return entry;
    } catch (...) {
        Exec(master.get(), QStringLiteral("ROLLBACK"));
        if (filesMade)
            RemoveFiles({dataFile, logFile, ShmFile(dataFile)});
        throw;
    }
}

HandlePtr Instance::TakeExclusive(const DatabaseEntry& entry, const char* verb) const {
    // A database whose data file has gone can still leave the catalog.
    if (!QFileInfo(entry.dataFile).isFile())
        return nullptr;
    try {
        // The wait is capped at min(busy timeout, 500 ms). A busy failure (1222) becomes 3702 for
        // drop or 3703 for detach, and any other error passes through.
        return OpenDatabase(entry.dataFile, entry.logFile,
                            std::min(busyTimeoutMs_, kExclusiveWaitMs), false, true);
    } catch (const TsqlError& error) {
        if (error.Number() != 1222)
            throw;
        throw InUse(verb, entry.name);
    }
}

// Both deletes share one immediate transaction: sysaltfiles first, then sysdatabases.
void Instance::Unregister(int dbid) const {
    HandlePtr master = OpenMaster();
    Exec(master.get(), QStringLiteral("BEGIN IMMEDIATE"));
    for (const char* table : {"sysaltfiles", "sysdatabases"}) {
        Statement remove(master.get(),
                         QStringLiteral("DELETE FROM %1 WHERE dbid = ?").arg(QLatin1String(table)));
        remove.Bind(1, dbid);
        remove.Step();
    }
    Exec(master.get(), QStringLiteral("COMMIT"));
}

void Instance::DropDatabase(const QString& name) const {
    // Checks run in order: unknown name (3701), then master (dbid 1, 3708).
    const std::optional<DatabaseEntry> entry = Find(name);
    if (!entry)
        throw TsqlError(3701, QStringLiteral("Cannot drop the database '%1', because it does not "
                                             "exist in the system catalog.")
                                  .arg(name));
    if (entry->dbid == 1)
        throw TsqlError(3708, QStringLiteral("Cannot drop the database '%1' because it is a "
                                             "system database.")
                                  .arg(entry->name));
    {
        // The exclusive handle is held while the catalog rows are removed, so no other connection
        // can open the database in between. It closes at the end of the block, before the files
        // are deleted.
        HandlePtr db = TakeExclusive(*entry, "drop");
        Unregister(entry->dbid);
    }
    RemoveFiles({entry->dataFile, entry->logFile, ShmFile(entry->dataFile)});
}

DatabaseEntry Instance::Attach(const QString& name, const QString& dataFileArg,
                               const QString& logFileArg) const {
    // An empty or all-blank name, or one over 128 characters, fails with 15110.
    if (name.trimmed().isEmpty() || name.size() > 128)
        throw TsqlError(15110, QStringLiteral("The database name '%1' is not valid.").arg(name));
    const QString dataFile = CleanPath(dataFileArg);
    if (dataFile.isEmpty())
        throw TsqlError(5105, QStringLiteral("Device activation error. The physical file name "
                                             "'%1' may be incorrect.")
                                  .arg(dataFileArg));
    // Checks run in order: name already registered (1801), data file missing (5120), data file
    // already belonging to some database under any spelling or as a companion file (5120, in use).
    if (Find(name))
        throw TsqlError(1801, QStringLiteral("Database '%1' already exists.").arg(name));
    if (!QFileInfo::exists(dataFile))
        throw FileMissing(dataFile);
    if (FindByFile(dataFile))
        throw FileInUse(dataFile);

    // Read unattached; it throws unless files[0] and files[1] exist, so both references below are
    // valid.
    const PrimaryFile primary = ReadPrimaryFile(dataFile);
    const QString recorded = BindingOf(primary);
    const DatabaseFileRow& dataRow = primary.files[0];
    const DatabaseFileRow& logRow = primary.files[1];
    QString logFile = CleanPath(logFileArg);
    const bool newLog = logFileArg.trimmed().isEmpty();
    if (newLog) {
        // With no log given, the log keeps the file name the data file recorded, placed in the
        // data file's folder. When that name is empty, "/d/sales.mdf" gives "/d/sales_log.ldf".
        QString logName = RecordedFileName(logRow.filename);
        if (logName.isEmpty())
            logName = QFileInfo(dataFile).completeBaseName() + QStringLiteral("_log.ldf");
        logFile = QFileInfo(dataFile).absolutePath() + QLatin1Char('/') + logName;
        // A log that still holds something is not ours to overwrite; the database's own log
        // left empty by a detach is taken as it is.
        const qint64 size = QFileInfo(logFile).size();
        // A log that is missing or has zero bytes is accepted. So is one exactly kLogHeaderBytes
        // long whose binding equals a non-empty binding recorded by the data file. Anything else
        // at that path fails with 5170.
        if (size > 0 &&
            (size != kLogHeaderBytes || recorded.isEmpty() || LogBinding(logFile) != recorded))
            throw FileExists(logFile);
    } else if (!QFileInfo(logFile).isFile()) {
        // A log named by the caller must already exist as a regular file.
        throw FileMissing(logFile);
    }
    // Whatever the data file records and whatever the caller names, the log is written only
    // when it is one: the data file itself, another database's file or any other file is not.
    if (SamePathKey(logFile) == SamePathKey(dataFile) ||
        (QFileInfo::exists(logFile) && !CanBeLogOf(logFile, dataFile, recorded)))
        throw NotTheLog(logFile, name);
    // A log already used by another registered database fails as in use.
    if (FindByFile(logFile))
        throw FileInUse(logFile);
    // An empty log (a new one, or one left by a detach before logs named their database) is
    // bound to the data file before it is used; a log made before that is once it is emptied.
    const QString logBinding = LogBinding(logFile);
    // A bound log keeps its binding and nothing is written to it. An unbound log that is missing
    // or empty gets a new binding now. An unbound log that still holds data is bound only after
    // the open and checkpoints below have emptied it.
    const QString binding = logBinding.isEmpty() ? NewLogBinding() : logBinding;
    const bool unboundLog = logBinding.isEmpty() && QFileInfo(logFile).size() > 0;
    const bool boundNow = logBinding.isEmpty() && !unboundLog;
    if (boundNow)
        BindEmptyLog(logFile, binding);

    bool recordedNow = false;
    try {
        HandlePtr db;
        try {
            // Exclusive open with the capped wait; a busy failure (1222) is reported as the data
            // file in use.
            db = OpenDatabase(dataFile, logFile, std::min(busyTimeoutMs_, kExclusiveWaitMs), false,
                              true);
        } catch (const TsqlError& error) {
            if (error.Number() != 1222)
                throw;
            throw FileInUse(dataFile);
        }
        // Once RecordIdentity commits, the data file names the binding, so the log header written
        // above is kept even if a later step fails.
        RecordIdentity(db.get(), name, dataFile, logFile, binding);
        recordedNow = true;
        RecordFileSizes(db.get(), dataFile, logFile);
    } catch (...) {
        // Unless the data file names the binding, the log goes back to empty, as it came.
        if (boundNow && !recordedNow)
            QFile::resize(logFile, 0);
        throw;
    }
    // The connection has closed at the end of the try block, which leaves the log empty; only then
    // are the shared-memory file removed and an unbound log given its binding.
    QFile::remove(ShmFile(dataFile));
    if (unboundLog)
        BindEmptyLog(logFile, binding);

    HandlePtr master = OpenMaster();
    // The name is checked again under master's write lock, because another session may have
    // registered it since the check at the start.
    Exec(master.get(), QStringLiteral("BEGIN IMMEDIATE"));
    try {
        Statement exists(master.get(), QStringLiteral("SELECT 1 FROM sysdatabases WHERE name = ?"));
        exists.Bind(1, name);
        if (exists.Step())
            throw TsqlError(1801, QStringLiteral("Database '%1' already exists.").arg(name));
        // The logical file names come from the data file's own sysfiles, not from the new name.
        DatabaseEntry entry =
            Register(master.get(), name, dataFile, dataRow.name, logFile, logRow.name);
        Exec(master.get(), QStringLiteral("COMMIT"));
        return entry;
    } catch (...) {
        Exec(master.get(), QStringLiteral("ROLLBACK"));
        throw;
    }
}

void Instance::Detach(const QString& name) const {
    // Checks run in order: unknown name (15010), then master (dbid 1, 3708).
    const std::optional<DatabaseEntry> entry = Find(name);
    if (!entry)
        throw TsqlError(15010, QStringLiteral("The database '%1' does not exist. Supply a valid "
                                              "database name.")
                                   .arg(name));
    if (entry->dbid == 1)
        throw TsqlError(3708, QStringLiteral("Cannot detach the database '%1' because it is a "
                                             "system database.")
                                  .arg(entry->name));
    {
        // With the data file present, its sizes are stored and the log emptied while the exclusive
        // handle is held. A database whose data file is gone is only unregistered.
        HandlePtr db = TakeExclusive(*entry, "detach");
        if (db)
            RecordFileSizes(db.get(), entry->dataFile, entry->logFile);
        Unregister(entry->dbid);
        // Closing the only connection checkpoints and leaves the log empty.
    }
    // Runs after the exclusive connection has closed at the end of the block.
    QFile::remove(ShmFile(entry->dataFile));
}

} // namespace kelvo::engine
