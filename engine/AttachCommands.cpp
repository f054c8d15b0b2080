#include "engine/AttachCommands.h"

#include "engine/Database.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace kelvo::engine {
namespace {

const QString kDbccDone = QStringLiteral("DBCC execution completed. If DBCC printed error "
                                         "messages, contact your system administrator.");

// Procedure arguments by name (@dbname = ...) or by position.
class Arguments {
public:
    explicit Arguments(const TranslatedStatement& statement) : statement_(statement) {}
    QVariant Get(int position, const QString& name) const {
        for (const auto& [argName, value] : statement_.namedArguments) {
            QString bare = argName;
            if (bare.startsWith(QLatin1Char('@')))
                bare.remove(0, 1);
            if (bare.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return statement_.arguments.value(position);
    }

private:
    const TranslatedStatement& statement_;
};

QString RequireDatabaseName(const TranslatedStatement& statement) {
    const QString name = Arguments(statement).Get(0, QStringLiteral("dbname")).toString().trimmed();
    if (name.isEmpty())
        throw TsqlError(201,
                        QStringLiteral("Procedure '%1' expects parameter '@dbname', which "
                                       "was not supplied.")
                            .arg(statement.objectName.toLower()),
                        statement.line);
    return name;
}

// A DBCC command's rows, then the line that ends every DBCC command's messages unless it was
// given WITH NO_INFOMSGS.
void SinkDbcc(StatementResult rows, const TranslatedStatement& statement,
              const Session::Sink& sink) {
    sink(std::move(rows));
    if (statement.options.contains(QStringLiteral("NO_INFOMSGS")))
        return;
    StatementResult done;
    done.message = kDbccDone;
    done.messageNumber = 2528;
    done.messageLevel = 10;
    sink(std::move(done));
}

} // namespace

void AttachDb(const CommandContext& context, const TranslatedStatement& statement,
              const Session::Sink&) {
    context.RequireNoTransaction(QStringLiteral("sp_attach_db"), statement.line);
    const QString name = RequireDatabaseName(statement);
    const Arguments args(statement);
    QStringList files;
    for (int i = 1; i <= 16; ++i) {
        const QString file = args.Get(i, QStringLiteral("filename%1").arg(i)).toString();
        if (!file.trimmed().isEmpty())
            files << file;
    }
    if (files.isEmpty())
        throw TsqlError(201,
                        QStringLiteral("Procedure 'sp_attach_db' expects parameter "
                                       "'@filename1', which was not supplied."),
                        statement.line);
    if (files.size() > 2)
        throw TsqlError(5173,
                        QStringLiteral("A database of this engine has one data file and one "
                                       "log file; %1 files were given.")
                            .arg(files.size()),
                        statement.line);
    context.instance.Attach(name, files.value(0), files.value(1));
}

void AttachSingleFileDb(const CommandContext& context, const TranslatedStatement& statement,
                        const Session::Sink&) {
    context.RequireNoTransaction(QStringLiteral("sp_attach_single_file_db"), statement.line);
    const QString name = RequireDatabaseName(statement);
    const QString file = Arguments(statement).Get(1, QStringLiteral("physname")).toString();
    if (file.trimmed().isEmpty())
        throw TsqlError(201,
                        QStringLiteral("Procedure 'sp_attach_single_file_db' expects "
                                       "parameter '@physname', which was not supplied."),
                        statement.line);
    context.instance.Attach(name, file, QString());
}

void DetachDb(const CommandContext& context, const TranslatedStatement& statement,
              const Session::Sink&) {
    context.RequireNoTransaction(QStringLiteral("sp_detach_db"), statement.line);
    const QString name = RequireDatabaseName(statement);
    if (context.current.dbid != 1 && name.compare(context.current.name, Qt::CaseInsensitive) == 0)
        throw TsqlError(3703,
                        QStringLiteral("Cannot detach the database '%1' because it is "
                                       "currently in use.")
                            .arg(context.current.name),
                        statement.line);
    context.instance.Detach(name);
}

void CheckPrimaryFile(const CommandContext& context, const TranslatedStatement& statement,
                      const Session::Sink& sink) {
    QString path = statement.arguments.value(0).toString();
    while (path.endsWith(QLatin1Char(' ')))
        path.chop(1);
    const int option = statement.arguments.value(1).toInt();
    if (option < 0 || option > 3)
        throw TsqlError(2526,
                        QStringLiteral("Incorrect DBCC statement. DBCC CHECKPRIMARYFILE option "
                                       "%1 is not valid.")
                            .arg(option),
                        statement.line);

    // An attached database is read through a normal connection, so that what is still in its
    // log counts; any other file is read as it lies on disk.
    PrimaryFile primary;
    bool isPrimary = true;
    try {
        const std::optional<DatabaseEntry> attached = context.instance.FindByFile(path);
        if (attached && QFileInfo(attached->dataFile) == QFileInfo(path)) {
            if (attached->dbid == context.current.dbid) {
                primary = ReadPrimaryFile(path, context.handle);
            } else {
                HandlePtr db =
                    OpenDatabase(attached->dataFile, attached->logFile, context.busyTimeoutMs);
                primary = ReadPrimaryFile(path, db.get());
            }
        } else {
            primary = ReadPrimaryFile(path);
        }
    } catch (const TsqlError& error) {
        if (option != 0 || error.Number() != 5172)
            throw;
        isPrimary = false;
    }

    StatementResult result;
    switch (option) {
    case 0:
        result = RowSet({{"IsMDF", QMetaType::Int}});
        result.rows.push_back({isPrimary ? 1 : 0});
        break;
    case 1:
        result = RowSet({{"fileid", QMetaType::Int},
                         {"groupid", QMetaType::Int},
                         {"size", QMetaType::Int},
                         {"maxsize", QMetaType::Int},
                         {"growth", QMetaType::Int},
                         {"status", QMetaType::Int},
                         {"perf", QMetaType::Int},
                         {"name", QMetaType::QString},
                         {"filename", QMetaType::QString}});
        for (const DatabaseFileRow& file : primary.files)
            result.rows.push_back({file.fileid, file.groupid, static_cast<int>(file.size),
                                   static_cast<int>(file.maxsize), file.growth, file.status,
                                   file.perf, file.name, file.filename});
        break;
    case 2:
        result = RowSet({{"property", QMetaType::QString}, {"value", QMetaType::QString}});
        for (const auto& [property, value] : primary.properties)
            result.rows.push_back({property, value});
        break;
    default:
        result = RowSet({{"status", QMetaType::Int},
                         {"fileid", QMetaType::Int},
                         {"name", QMetaType::QString},
                         {"filename", QMetaType::QString}});
        for (const DatabaseFileRow& file : primary.files)
            result.rows.push_back({file.status, file.fileid, file.name, file.filename});
        break;
    }
    SinkDbcc(std::move(result), statement, sink);
}

void ShrinkFile(const CommandContext& context, const TranslatedStatement& statement,
                const Session::Sink& sink) {
    context.RequireNoTransaction(QStringLiteral("DBCC SHRINKFILE"), statement.line);
    const QVariant target = statement.arguments.value(0);
    const std::vector<DatabaseFileRow> files = ReadSysfiles(context.handle);
    const DatabaseFileRow* file = nullptr;
    bool isNumber = false;
    const int fileid = target.toString().trimmed().toInt(&isNumber);
    for (const DatabaseFileRow& row : files) {
        if (isNumber
                ? row.fileid == fileid
                : row.name.trimmed().compare(target.toString().trimmed(), Qt::CaseInsensitive) == 0)
            file = &row;
    }
    if (file == nullptr)
        throw TsqlError(8985,
                        QStringLiteral("Could not locate file '%1' in sysfiles.")
                            .arg(target.toString().trimmed()),
                        statement.line);
    const DatabaseEntry& current = context.current;
    if (file->fileid == 1)
        ShrinkDataFile(context.handle);
    else
        TruncateLog(context.handle);
    RecordFileSizes(context.handle, current.dataFile, current.logFile);

    Statement pages(context.handle,
                    QStringLiteral("SELECT page_count, page_count - freelist_count, page_size "
                                   "FROM pragma_page_count, pragma_freelist_count, "
                                   "pragma_page_size"));
    pages.Step();
    const qint64 pageSize = pages.Int(2);
    const auto toSqlPages = [pageSize](qint64 sqlitePages) {
        return static_cast<int>((sqlitePages * pageSize + 8191) / 8192);
    };
    const bool data = file->fileid == 1;
    const int size = static_cast<int>(FilePages(data ? current.dataFile : current.logFile));
    const int used = data ? toSqlPages(pages.Int(1)) : size;
    StatementResult result = RowSet({{"DbId", QMetaType::Int},
                                     {"FileId", QMetaType::Int},
                                     {"CurrentSize", QMetaType::Int},
                                     {"MinimumSize", QMetaType::Int},
                                     {"UsedPages", QMetaType::Int},
                                     {"EstimatedPages", QMetaType::Int}});
    result.rows.push_back({current.dbid, file->fileid, size, data ? toSqlPages(1) : 0, used, used});
    SinkDbcc(std::move(result), statement, sink);
}

void BackupLog(const CommandContext& context, const TranslatedStatement& statement,
               const Session::Sink&) {
    if (context.transactionCount > 0)
        throw TsqlError(3021,
                        QStringLiteral("Cannot perform a backup or restore operation within a "
                                       "transaction."),
                        statement.line);
    const bool truncateOnly =
        statement.options.contains(QStringLiteral("TRUNCATE_ONLY"), Qt::CaseInsensitive) ||
        statement.options.contains(QStringLiteral("NO_LOG"), Qt::CaseInsensitive);
    if (!truncateOnly)
        throw TsqlError(3206,
                        QStringLiteral("BACKUP LOG: this engine truncates the log only (WITH "
                                       "TRUNCATE_ONLY or NO_LOG); it writes no backup devices."),
                        statement.line);
    context.WithDatabase(statement.objectName, [](sqlite3* db, const DatabaseEntry& entry) {
        RecordFileSizes(db, entry.dataFile, entry.logFile);
    });
}

} // namespace kelvo::engine
