#include "engine/AdminCommands.h"

#include "engine/BackupMedia.h"
#include "engine/CheckDb.h"
#include "engine/Database.h"
#include "engine/LogFileVfs.h"
#include "engine/SqlServerError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryFile>

#include <sqlite3.h>
#include <sys/file.h>

#include <optional>

namespace kelvo::engine {
namespace {

// Restore does not queue behind the database's users: an idle connection keeps its hold, so
// waiting long would only delay the "in use" answer.
constexpr int kExclusiveWaitMs = 500;
constexpr int kPagesPerStep = 256;
// What sysfiles says of a log or data file that may grow without limit, in bytes.
constexpr qint64 kUnlimitedBytes = 35184372080640;

void Message(const AdminContext& context, int number, int level, const QString& text) {
    StatementResult result;
    result.message = text;
    result.messageNumber = number;
    result.messageLevel = level;
    context.sink(std::move(result));
}

// The WITH options of one statement, checked against what the command knows.
class WithOptions {
public:
    WithOptions(const TranslatedStatement& statement, const QStringList& words,
                const QStringList& named, const char* verb) {
        auto refuse = [&](const QString& option) {
            return TsqlError(155,
                             QStringLiteral("'%1' is not a recognized %2 option.")
                                 .arg(option, QLatin1String(verb)),
                             statement.line);
        };
        for (const QString& word : statement.options) {
            if (!words.contains(word))
                throw refuse(word);
            words_.insert(word);
        }
        for (const auto& [name, value] : statement.namedArguments) {
            if (!named.contains(name))
                throw refuse(name);
            values_.insert(name, value);
        }
    }
    bool Has(const char* word) const { return words_.contains(QLatin1String(word)); }
    QVariant Value(const char* name) const { return values_.value(QLatin1String(name)); }
    // STATS alone reports every 10 percent; 0 when not asked for.
    int Stats() const {
        if (values_.contains(QStringLiteral("STATS")))
            return std::clamp(values_.value(QStringLiteral("STATS")).toInt(), 1, 100);
        return Has("STATS") ? 10 : 0;
    }

private:
    QSet<QString> words_;
    QHash<QString, QVariant> values_;
};

// "N percent processed." each time the work passes another step of `every` percent.
class Progress {
public:
    Progress(const AdminContext& context, int every)
        : context_(context), every_(every), next_(every) {}
    void Report(qint64 done, qint64 total) {
        if (every_ <= 0 || total <= 0)
            return;
        const qint64 percent = done * 100 / total;
        while (next_ <= percent && next_ <= 100) {
            Message(context_, 3211, 10, QStringLiteral("%1 percent processed.").arg(next_));
            next_ += every_;
        }
    }

private:
    const AdminContext& context_;
    int every_;
    int next_ = 0;
};

void RequireNoTransaction(const AdminContext& context, const TranslatedStatement& statement) {
    if (context.transactionCount > 0)
        throw TsqlError(3021,
                        QStringLiteral("Cannot perform a backup or restore operation within a "
                                       "transaction."),
                        statement.line);
}

// The backup file the statement names; a relative name lies in the instance directory, as one
// does in SQL Server's backup directory.
QString DevicePath(const AdminContext& context, const TranslatedStatement& statement) {
    QString path = statement.arguments.value(0).toString();
    while (path.endsWith(QLatin1Char(' ')))
        path.chop(1);
    if (path.isEmpty())
        throw TsqlError(3201,
                        QStringLiteral("Cannot open backup device ''. Operating system "
                                       "error 2(The system cannot find the file "
                                       "specified.)."),
                        statement.line);
    if (QDir::isRelativePath(path))
        path = context.instance.Directory() + QLatin1Char('/') + path;
    return QDir::cleanPath(path);
}

// A file of the engine's own in folder, removed again unless it is kept by renaming it. It stays
// open and locked while it lives, which tells it from one a killed process left.
std::unique_ptr<QTemporaryFile> StagingFile(const QString& folder, const char* what) {
    RemoveStaleStagingFiles(folder);
    auto file = std::make_unique<QTemporaryFile>(
        folder + QStringLiteral("/.kelvo-%1-XXXXXX").arg(QLatin1String(what)));
    if (!file->open() || flock(file->handle(), LOCK_EX | LOCK_NB) != 0)
        throw TsqlError(5123, QStringLiteral("CREATE FILE encountered operating system error "
                                             "while attempting to open or create a file in "
                                             "'%1': %2")
                                  .arg(folder, file->errorString()));
    return file;
}

HandlePtr OpenPlain(const QString& path, bool readOnly) {
    sqlite3* raw = nullptr;
    const QString uri = FileUri(path) + (readOnly ? QStringLiteral("?immutable=1") : QString());
    const int flags = SQLITE_OPEN_URI | (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    const int rc = sqlite3_open_v2(uri.toUtf8().constData(), &raw, flags, nullptr);
    HandlePtr handle(raw);
    if (rc != SQLITE_OK)
        throw SqliteError(raw, rc);
    sqlite3_extended_result_codes(raw, 1);
    return handle;
}

// Copies every page of source into target with SQLite's online backup, in steps, so that the
// progress can be told; a busy target is waited for up to busyTimeoutMs.
void CopyPages(sqlite3* source, sqlite3* target, int busyTimeoutMs,
               const std::function<void(qint64, qint64)>& progress) {
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (backup == nullptr)
        throw SqliteError(target, sqlite3_errcode(target));
    int rc = SQLITE_OK;
    int waited = 0;
    for (;;) {
        rc = sqlite3_backup_step(backup, kPagesPerStep);
        if (rc == SQLITE_OK || rc == SQLITE_DONE) {
            const int total = sqlite3_backup_pagecount(backup);
            progress(total - sqlite3_backup_remaining(backup), total);
            if (rc == SQLITE_DONE)
                break;
        } else if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
            if (waited >= busyTimeoutMs)
                break;
            sqlite3_sleep(10);
            waited += 10;
        } else {
            break;
        }
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw SqliteError(target, rc);
}

qint64 SqlPages(qint64 bytes) {
    return (bytes + 8191) / 8192;
}

QString Rate(qint64 pages, const QElapsedTimer& timer) {
    const double seconds = std::max<qint64>(timer.elapsed(), 1) / 1000.0;
    return QStringLiteral("%1 seconds (%2 MB/sec)")
        .arg(seconds, 0, 'f', 3)
        .arg(pages * 8192.0 / 1048576.0 / seconds, 0, 'f', 3);
}

void BackupDatabase(const TranslatedStatement& statement, const AdminContext& context) {
    RequireNoTransaction(context, statement);
    const WithOptions with(
        statement,
        {QStringLiteral("INIT"), QStringLiteral("NOINIT"), QStringLiteral("FORMAT"),
         QStringLiteral("NOFORMAT"), QStringLiteral("SKIP"), QStringLiteral("NOSKIP"),
         QStringLiteral("STATS")},
        {QStringLiteral("STATS"), QStringLiteral("NAME"), QStringLiteral("DESCRIPTION")}, "BACKUP");
    const std::optional<DatabaseEntry> entry = context.instance.Find(statement.objectName);
    if (!entry)
        throw DatabaseMissing(statement.objectName);
    const QString path = DevicePath(context, statement);
    if (QFileInfo(path).isDir())
        throw BackupDeviceError(path, QStringLiteral("5(Access is denied.)"));
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        throw BackupDeviceError(path,
                                QStringLiteral("3(The system cannot find the path specified.)"));
    // Not even FORMAT writes over a database's own files.
    if (context.instance.FindByFile(path))
        throw BackupDeviceError(path, QStringLiteral("32(The process cannot access the file "
                                                     "because it is being used by another "
                                                     "process.)"));

    // A file that holds something and is no backup is not overwritten unless FORMAT says so.
    std::vector<BackupSet> keep;
    if (QFileInfo(path).size() > 0 && !with.Has("FORMAT")) {
        keep = ReadBackupMedia(path);
        if (with.Has("INIT"))
            keep.clear();
    }

    QElapsedTimer timer;
    timer.start();
    BackupSet set;
    set.startDate = ServerTimestamp();
    set.backupName = with.Value("NAME").toString();
    set.description = with.Value("DESCRIPTION").toString();
    set.serverName = context.instance.Directory();
    set.machineName = QSysInfo::machineHostName();
    Progress progress(context, with.Stats());
    const auto image = StagingFile(QFileInfo(path).absolutePath(), "backup");
    {
        HandlePtr source = OpenDatabase(entry->dataFile, entry->logFile, context.busyTimeoutMs);
        // One read transaction over the whole copy: a snapshot that writers go on around, with
        // every transaction committed before it and nothing of those after.
        Exec(source.get(), QStringLiteral("BEGIN"));
        {
            Statement snapshot(source.get(), QStringLiteral("SELECT count(*) FROM sqlite_master"));
            snapshot.Step();
        }
        HandlePtr target = OpenPlain(image->fileName(), false);
        CopyPages(source.get(), target.get(), context.busyTimeoutMs,
                  [&](qint64 done, qint64 total) {
                      set.pageCount = total;
                      // Copying the pages is the first half of the work, writing the file
                      // the second.
                      progress.Report(done, 2 * total);
                  });
        Statement size(target.get(), QStringLiteral("PRAGMA page_size"));
        size.Step();
        set.pageSize = size.Int(0);
        Exec(source.get(), QStringLiteral("COMMIT"));
    }
    const PrimaryFile primary = ReadPrimaryFile(image->fileName());
    set.databaseName = entry->name;
    set.files = primary.files;
    for (const auto& [property, value] : primary.properties) {
        if (property == u"Database version")
            set.databaseVersion = value.toInt();
        else if (property == u"Collation")
            set.collation = value;
    }
    set.finishDate = ServerTimestamp();
    WriteBackupMedia(path, keep, set, image->fileName(),
                     [&](qint64 done, qint64 total) { progress.Report(total + done, 2 * total); });

    const qint64 pages = SqlPages(set.imageLength);
    Message(context, 4035, 10,
            QStringLiteral("Processed %1 pages for database '%2', file '%3' on file %4.")
                .arg(QString::number(pages), entry->name, entry->dataName.trimmed(),
                     QString::number(set.position)));
    Message(context, 3014, 10,
            QStringLiteral("BACKUP DATABASE successfully processed %1 pages in %2.")
                .arg(pages)
                .arg(Rate(pages, timer)));
}

const BackupSet& ChosenSet(const std::vector<BackupSet>& sets, const WithOptions& with,
                           const QString& path, int line) {
    const QVariant file = with.Value("FILE");
    const int position = file.isValid() ? file.toInt() : 1;
    if (position < 1 || position > static_cast<int>(sets.size()))
        throw TsqlError(
            4038, QStringLiteral("Cannot find file ID %1 on device '%2'.").arg(position).arg(path),
            line);
    return sets[static_cast<size_t>(position - 1)];
}

// The database's files take the logical names the restored data file records.
void RecordLogicalNames(const Instance& instance, int dbid,
                        const std::vector<DatabaseFileRow>& files) {
    HandlePtr master =
        OpenDatabase(instance.MasterDataFile(), instance.MasterLogFile(), kDefaultBusyTimeoutMs);
    for (const DatabaseFileRow& file : files) {
        Statement update(
            master.get(),
            QStringLiteral("UPDATE sysaltfiles SET name = ? WHERE dbid = ? AND fileid = ?"));
        update.Bind(1, file.name.trimmed()).Bind(2, dbid).Bind(3, file.fileid);
        update.Step();
    }
}

// Restores over an attached database: the image goes in through the database's own log, in one
// transaction, so a failure leaves the database as it was.
void RestoreOver(const DatabaseEntry& entry, const QString& image, const AdminContext& context,
                 Progress& progress) {
    HandlePtr target;
    try {
        target = OpenDatabase(entry.dataFile, entry.logFile,
                              std::min(context.busyTimeoutMs, kExclusiveWaitMs), false, true);
    } catch (const TsqlError& error) {
        if (error.Number() != 1222)
            throw;
        throw TsqlError(3101, QStringLiteral("Exclusive access could not be obtained because the "
                                             "database is in use."));
    }
    HandlePtr source = OpenPlain(image, true);
    CopyPages(source.get(), target.get(), context.busyTimeoutMs,
              [&](qint64 done, qint64 total) { progress.Report(total + done, 2 * total); });
    // The image names the binding of the database it was taken from; this one keeps its log.
    RecordIdentity(target.get(), entry.name, entry.dataFile, entry.logFile,
                   LogBinding(entry.logFile));
    RecordFileSizes(target.get(), entry.dataFile, entry.logFile);
    RecordLogicalNames(context.instance, entry.dbid, ReadSysfiles(target.get()));
}

// Restores as a new database, its files named after it in the instance directory.
void RestoreNew(const QString& name, std::unique_ptr<QTemporaryFile> image, const WithOptions& with,
                const AdminContext& context, int line) {
    if (!Instance::IsPlainFileName(name))
        throw TsqlError(1803,
                        QStringLiteral("The database name '%1' cannot be used: it must be "
                                       "a plain file name.")
                            .arg(name),
                        line);
    const QString dataFile =
        context.instance.Directory() + QLatin1Char('/') + name + QStringLiteral(".mdf");
    const QString logFile =
        context.instance.Directory() + QLatin1Char('/') + name + QStringLiteral("_log.ldf");
    for (const QString& file : {dataFile, logFile}) {
        if (!QFileInfo::exists(file))
            continue;
        if (const std::optional<DatabaseEntry> owner = context.instance.FindByFile(file))
            throw TsqlError(1834,
                            QStringLiteral("The file '%1' cannot be overwritten. It is being "
                                           "used by database '%2'.")
                                .arg(file, owner->name),
                            line);
        if (!with.Has("REPLACE"))
            throw TsqlError(3142,
                            QStringLiteral("File \"%1\" cannot be restored over the existing "
                                           "\"%1\". Reissue the RESTORE statement using WITH "
                                           "REPLACE to overwrite pre-existing files.")
                                .arg(file),
                            line);
    }
    for (const QString& file : {dataFile, logFile, dataFile + QStringLiteral("-shm")})
        QFile::remove(file);
    if (!image->rename(dataFile))
        throw TsqlError(5123,
                        QStringLiteral("CREATE FILE encountered operating system error while "
                                       "attempting to open or create the physical file '%1'.")
                            .arg(dataFile),
                        line);
    image->setAutoRemove(false);
    QFile log(logFile);
    try {
        if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw TsqlError(5123,
                            QStringLiteral("CREATE FILE encountered operating system error "
                                           "while attempting to open or create the physical "
                                           "file '%1'.")
                                .arg(logFile),
                            line);
        log.close();
        for (const QString& file : {dataFile, logFile})
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        context.instance.Attach(name, dataFile, logFile);
    } catch (...) {
        for (const QString& file : {dataFile, logFile, dataFile + QStringLiteral("-shm")})
            QFile::remove(file);
        throw;
    }
}

void RestoreDatabase(const TranslatedStatement& statement, const AdminContext& context) {
    RequireNoTransaction(context, statement);
    const WithOptions with(
        statement, {QStringLiteral("REPLACE"), QStringLiteral("RECOVERY"), QStringLiteral("STATS")},
        {QStringLiteral("FILE"), QStringLiteral("STATS")}, "RESTORE");
    const QString name = statement.objectName;
    if (name.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0)
        throw TsqlError(3108,
                        QStringLiteral("To restore the master database, the server must be "
                                       "running in single-user mode."),
                        statement.line);
    const std::optional<DatabaseEntry> existing = context.instance.Find(name);
    if (existing && existing->dbid == context.current.dbid)
        throw TsqlError(3101,
                        QStringLiteral("Exclusive access could not be obtained because the "
                                       "database is in use."),
                        statement.line);

    // Everything about the backup is checked before the database is touched.
    const QString path = DevicePath(context, statement);
    const std::vector<BackupSet> sets = ReadBackupMedia(path);
    const BackupSet& set = ChosenSet(sets, with, path, statement.line);
    if (existing && !with.Has("REPLACE")) {
        if (set.databaseName.compare(existing->name, Qt::CaseInsensitive) != 0)
            throw TsqlError(3154,
                            QStringLiteral("The backup set holds a backup of a database "
                                           "other than the existing '%1' database.")
                                .arg(existing->name),
                            statement.line);
        throw TsqlError(3159,
                        QStringLiteral("The tail of the log for the database \"%1\" has not "
                                       "been backed up. Use WITH REPLACE or WITH STOPAT "
                                       "clause of the RESTORE statement to just overwrite "
                                       "the contents of the log.")
                            .arg(existing->name),
                        statement.line);
    }
    QElapsedTimer timer;
    timer.start();
    Progress progress(context, with.Stats());
    const QString folder =
        existing ? QFileInfo(existing->dataFile).absolutePath() : context.instance.Directory();
    auto image = StagingFile(folder, "restore");
    ExtractImage(path, set, image->fileName(), [&](qint64 done, qint64 total) {
        progress.Report(done, existing ? 2 * total : total);
    });
    try {
        ReadPrimaryFile(image->fileName());
    } catch (const TsqlError&) {
        throw TsqlError(3189, QStringLiteral("Damage to the backup set was detected."),
                        statement.line);
    }
    if (existing)
        RestoreOver(*existing, image->fileName(), context, progress);
    else
        RestoreNew(name, std::move(image), with, context, statement.line);

    const qint64 pages = SqlPages(set.imageLength);
    const QString dataName = set.files.empty() ? name : set.files.front().name.trimmed();
    Message(context, 4035, 10,
            QStringLiteral("Processed %1 pages for database '%2', file '%3' on file %4.")
                .arg(QString::number(pages), name, dataName, QString::number(set.position)));
    Message(context, 3014, 10,
            QStringLiteral("RESTORE DATABASE successfully processed %1 pages in %2.")
                .arg(pages)
                .arg(Rate(pages, timer)));
}

QVariant Date(const QString& text) {
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

void RestoreInfo(const TranslatedStatement& statement, const AdminContext& context) {
    const WithOptions with(statement, {}, {QStringLiteral("FILE")}, "RESTORE");
    const QString path = DevicePath(context, statement);
    const std::vector<BackupSet> sets = ReadBackupMedia(path);
    const QString& what = statement.objectName;
    if (what == u"HEADERONLY") {
        StatementResult result = RowSet({{"BackupName", QMetaType::QString},
                                         {"BackupDescription", QMetaType::QString},
                                         {"BackupType", QMetaType::Int},
                                         {"ExpirationDate", QMetaType::QDateTime},
                                         {"Compressed", QMetaType::Int},
                                         {"Position", QMetaType::Int},
                                         {"DeviceType", QMetaType::Int},
                                         {"ServerName", QMetaType::QString},
                                         {"DatabaseName", QMetaType::QString},
                                         {"DatabaseVersion", QMetaType::Int},
                                         {"BackupSize", QMetaType::LongLong},
                                         {"BackupStartDate", QMetaType::QDateTime},
                                         {"BackupFinishDate", QMetaType::QDateTime},
                                         {"CompatibilityLevel", QMetaType::Int},
                                         {"MachineName", QMetaType::QString},
                                         {"Collation", QMetaType::QString}});
        for (const BackupSet& set : sets) {
            result.rows.push_back({set.backupName.isEmpty() ? QVariant() : set.backupName,
                                   set.description.isEmpty() ? QVariant() : set.description, 1,
                                   QVariant(), 0, set.position, 2, set.serverName, set.databaseName,
                                   set.databaseVersion, set.length, Date(set.startDate),
                                   Date(set.finishDate), 80, set.machineName, set.collation});
        }
        context.sink(std::move(result));
    } else if (what == u"FILELISTONLY") {
        const BackupSet& set = ChosenSet(sets, with, path, statement.line);
        StatementResult result = RowSet({{"LogicalName", QMetaType::QString},
                                         {"PhysicalName", QMetaType::QString},
                                         {"Type", QMetaType::QString},
                                         {"FileGroupName", QMetaType::QString},
                                         {"Size", QMetaType::LongLong},
                                         {"MaxSize", QMetaType::LongLong}});
        for (const DatabaseFileRow& file : set.files) {
            const bool data = file.fileid == 1;
            result.rows.push_back({file.name.trimmed(), file.filename.trimmed(),
                                   data ? QStringLiteral("D") : QStringLiteral("L"),
                                   data ? QVariant(QStringLiteral("PRIMARY")) : QVariant(),
                                   file.size * 8192,
                                   file.maxsize < 0 ? kUnlimitedBytes : file.maxsize * 8192});
        }
        context.sink(std::move(result));
    } else {
        const QVariant file = with.Value("FILE");
        for (const BackupSet& set : sets) {
            if (file.isValid() && set.position != file.toInt())
                continue;
            VerifyImage(path, set);
            Message(context, 3262, 10,
                    QStringLiteral("The backup set on file %1 is valid.").arg(set.position));
        }
        if (file.isValid())
            ChosenSet(sets, with, path, statement.line);
    }
}

} // namespace

void RemoveStaleStagingFiles(const QString& folder) {
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral(".kelvo-backup-*"), QStringLiteral(".kelvo-restore-*")},
                      QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        // Removed under its lock, so that no copy in use goes.
        if (file.open(QIODevice::ReadOnly) && flock(file.handle(), LOCK_EX | LOCK_NB) == 0)
            QFile::remove(file.fileName());
    }
}

bool RunAdminCommand(const TranslatedStatement& statement, const AdminContext& context) {
    switch (statement.kind) {
    case StatementKind::BackupDatabase:
        BackupDatabase(statement, context);
        return true;
    case StatementKind::RestoreDatabase:
        RestoreDatabase(statement, context);
        return true;
    case StatementKind::RestoreInfo:
        RestoreInfo(statement, context);
        return true;
    case StatementKind::Dbcc:
        if (statement.objectName != u"CHECKDB")
            return false;
        RunCheckDb(statement, context);
        return true;
    default:
        return false;
    }
}

} // namespace kelvo::engine
