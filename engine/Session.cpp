#include "engine/Session.h"

#include "engine/Database.h"
#include "engine/EngineCommands.h"
#include "engine/LogFileVfs.h"
#include "engine/NativeFunctions.h"
#include "engine/SqlServerError.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <sqlite3.h>

#include <limits>

namespace kelvo::engine {
namespace {

constexpr qsizetype kStatementCacheLimit = 256;

enum class ValueKind { Unknown, Text, Int, LongLong, Double, DateTime, Blob };

ValueKind KindOfDeclaration(const char* declared) {
    if (declared == nullptr)
        return ValueKind::Unknown;
    const QByteArray type = QByteArray(declared).toUpper();
    if (type.contains("DATE") || type.contains("TIME"))
        return ValueKind::DateTime;
    if (type.contains("CHAR") || type.contains("TEXT") || type.contains("CLOB") ||
        type.contains("SYSNAME") || type.contains("UNIQUEIDENTIFIER"))
        return ValueKind::Text;
    if (type.contains("BIGINT"))
        return ValueKind::LongLong;
    if (type.contains("INT") || type.contains("BIT"))
        return ValueKind::Int;
    if (type.contains("MONEY") || type.contains("DEC") || type.contains("NUMERIC") ||
        type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB"))
        return ValueKind::Double;
    if (type.contains("BLOB") || type.contains("BINARY") || type.contains("IMAGE"))
        return ValueKind::Blob;
    return ValueKind::Unknown;
}

QMetaType::Type TypeOfKind(ValueKind kind) {
    switch (kind) {
    case ValueKind::Int:
        return QMetaType::Int;
    case ValueKind::LongLong:
        return QMetaType::LongLong;
    case ValueKind::Double:
        return QMetaType::Double;
    case ValueKind::DateTime:
        return QMetaType::QDateTime;
    case ValueKind::Blob:
        return QMetaType::QByteArray;
    case ValueKind::Text:
    case ValueKind::Unknown:
        break;
    }
    return QMetaType::QString;
}

int Digits(const char* text, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The local time's offset from UTC at an hour of a day. Working it out through the C library
// costs microseconds per value (it rereads the zone file), so each hour is asked once.
int LocalOffset(const QDate& date, int hour) {
    thread_local QHash<qint64, int> offsets;
    const qint64 key = date.toJulianDay() * 24 + hour;
    if (const auto it = offsets.constFind(key); it != offsets.constEnd())
        return *it;
    if (offsets.size() > 100000)
        offsets.clear();
    const int offset = QDateTime(date, QTime(hour, 0), Qt::LocalTime).offsetFromUtc();
    offsets.insert(key, offset);
    return offset;
}

// "YYYY-MM-DD[ HH:MM:SS[.mmm]]", the engine's stored form of a date: a local time, returned
// as that instant with the local offset of its hour.
QVariant ParseStoredDate(const char* text, int size) {
    if (size != 10 && size != 19 && size != 23)
        return {};
    const int year = Digits(text, 4);
    const int month = Digits(text + 5, 2);
    const int day = Digits(text + 8, 2);
    if (text[4] != '-' || text[7] != '-' || year < 0 || month < 0 || day < 0)
        return {};
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    if (size >= 19) {
        if ((text[10] != ' ' && text[10] != 'T') || text[13] != ':' || text[16] != ':')
            return {};
        hour = Digits(text + 11, 2);
        minute = Digits(text + 14, 2);
        second = Digits(text + 17, 2);
        if (size == 23) {
            if (text[19] != '.')
                return {};
            msec = Digits(text + 20, 3);
        }
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::OffsetFromUTC, LocalOffset(date, hour));
}

QVariant ReadValue(sqlite3_stmt* stmt, int column, ValueKind kind, const QVariant& null) {
    const int storage = sqlite3_column_type(stmt, column);
    if (storage == SQLITE_NULL)
        return null;
    auto text = [&] {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt, column));
    };
    switch (kind) {
    case ValueKind::Text:
        return text();
    case ValueKind::Int:
    case ValueKind::LongLong:
        if (storage == SQLITE_INTEGER) {
            const qint64 value = sqlite3_column_int64(stmt, column);
            if (kind == ValueKind::Int && value >= std::numeric_limits<int>::min() &&
                value <= std::numeric_limits<int>::max())
                return static_cast<int>(value);
            return value;
        }
        if (storage == SQLITE_FLOAT)
            return sqlite3_column_double(stmt, column);
        return text();
    case ValueKind::Double:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return sqlite3_column_double(stmt, column);
        return text();
    case ValueKind::DateTime:
        if (storage == SQLITE_TEXT) {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            QVariant date = ParseStoredDate(bytes, sqlite3_column_bytes(stmt, column));
            return date.isValid() ? date : text();
        }
        break;
    case ValueKind::Blob:
    case ValueKind::Unknown:
        break;
    }
    switch (storage) {
    case SQLITE_INTEGER: {
        // SQL Server's int where the value fits (counts, lengths), bigint beyond.
        const qint64 value = sqlite3_column_int64(stmt, column);
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            return static_cast<int>(value);
        return value;
    }
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                          sqlite3_column_bytes(stmt, column));
    default:
        return text();
    }
}

// A column without a declared type takes the type of its values; integers are int when every
// one fits, bigint otherwise.
QMetaType::Type TypeOfValues(const std::vector<QVariantList>& rows, int column) {
    QMetaType::Type type = QMetaType::UnknownType;
    for (const QVariantList& row : rows) {
        const QVariant& value = row[column];
        if (value.isNull())
            continue;
        const auto id = static_cast<QMetaType::Type>(value.typeId());
        if (type == QMetaType::UnknownType || type == id)
            type = id;
        else if ((type == QMetaType::Int && id == QMetaType::LongLong) ||
                 (type == QMetaType::LongLong && id == QMetaType::Int))
            type = QMetaType::LongLong;
        else
            return QMetaType::QString;
    }
    return type == QMetaType::UnknownType ? QMetaType::QString : type;
}

struct ResetOnExit {
    sqlite3_stmt* stmt;
    ~ResetOnExit() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

QString BareName(const QString& name) {
    return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
}

// How to read the columns of a statement's rows as Qt values.
struct RowReader {
    RowReader(sqlite3_stmt* stmt, const TranslatedStatement& statement) {
        const int count = sqlite3_column_count(stmt);
        kinds.resize(static_cast<size_t>(count));
        nulls.resize(static_cast<size_t>(count));
        for (int c = 0; c < count; ++c) {
            kinds[c] = KindOfDeclaration(sqlite3_column_decltype(stmt, c));
            nulls[c] = QVariant(QMetaType(TypeOfKind(kinds[c])));
            const QString name = statement.columnNames.size() == count
                                     ? statement.columnNames[c]
                                     : QString::fromUtf8(sqlite3_column_name(stmt, c));
            columns.append({name, TypeOfKind(kinds[c])});
        }
    }
    void Read(sqlite3_stmt* stmt, QVariantList& row) const {
        row.clear();
        row.reserve(columns.size());
        for (size_t c = 0; c < kinds.size(); ++c)
            row.append(ReadValue(stmt, static_cast<int>(c), kinds[c], nulls[c]));
    }

    std::vector<ValueKind> kinds;
    std::vector<QVariant> nulls;
    QList<ResultColumn> columns;
};

} // namespace

struct Cursor::State {
    State(sqlite3_stmt* stmt, const TranslatedStatement& statement)
        : reader(stmt, statement), statement(statement) {}

    RowReader reader;
    TranslatedStatement statement; // for errors
    Session* session = nullptr;    // null once the session let go of the cursor
    Session::Prepared prepared;
    QVariantList row;
    bool pending = false; // the first row, read when the cursor opened
    bool done = false;
    bool abandoned = false;
};

Cursor::Cursor(std::unique_ptr<State> state) : state_(std::move(state)) {}

Cursor::~Cursor() {
    Finish();
}

const QList<ResultColumn>& Cursor::Columns() const {
    return state_->reader.columns;
}

const QVariantList& Cursor::Row() const {
    return state_->row;
}

bool Cursor::Next() {
    State& s = *state_;
    if (s.abandoned)
        throw TsqlError(50000,
                        QStringLiteral("The result set is no longer available: its connection "
                                       "changed database or closed."),
                        s.statement.line);
    if (s.pending) {
        s.pending = false;
        return true;
    }
    if (s.done)
        return false;
    const int rc = sqlite3_step(s.prepared.stmt);
    if (rc == SQLITE_ROW) {
        s.reader.Read(s.prepared.stmt, s.row);
        return true;
    }
    if (rc == SQLITE_DONE) {
        Finish();
        return false;
    }
    const TsqlError error = SqliteError(s.session->Handle(), rc, &s.statement);
    Finish();
    throw error;
}

void Cursor::Finish() {
    State& s = *state_;
    if (s.done)
        return;
    s.done = true;
    if (s.session != nullptr)
        s.session->ReturnStatement(s.prepared);
    s.prepared.stmt = nullptr;
}

void Cursor::Abandon() {
    State& s = *state_;
    if (!s.done) {
        sqlite3_finalize(s.prepared.stmt);
        s.prepared.stmt = nullptr;
        s.done = true;
        s.abandoned = true;
    }
    s.session = nullptr;
}

Session::Session(Instance instance, const Options& options)
    : instance_(std::move(instance)), options_(options) {}

Session::~Session() {
    AbandonCursors();
    ClearStatementCache();
}

std::unique_ptr<Session> Session::Open(const QString& server, const QString& login,
                                       const QString& password, const QString& database) {
    return Open(server, login, password, database, Options{});
}

std::unique_ptr<Session> Session::Open(const QString& server, const QString& login,
                                       const QString& password, const QString& database,
                                       const Options& options) {
    const QString directory = Instance::DirectoryFor(server);
    if (directory.isEmpty())
        throw TsqlError(17, QStringLiteral("SQL Server does not exist or access denied. '%1' is "
                                           "not a server this engine serves.")
                                .arg(server));
    Instance instance(directory, options.busyTimeoutMs);
    if (!instance.Exists())
        throw TsqlError(17, QStringLiteral("SQL Server does not exist or access denied. No engine "
                                           "instance exists in '%1'; create one with kelvosql "
                                           "--create-instance.")
                                .arg(directory));
    instance.VerifyLogin(login, password);
    const QString name =
        database.trimmed().isEmpty() ? instance.DefaultDatabase(login) : database.trimmed();
    const std::optional<DatabaseEntry> entry = instance.Find(name);
    if (!entry)
        throw TsqlError(4060, QStringLiteral("Cannot open database \"%1\" requested by the login. "
                                             "The login failed.")
                                  .arg(name));
    std::unique_ptr<Session> session(new Session(std::move(instance), options));
    session->Use(*entry);
    return session;
}

void Session::Use(const DatabaseEntry& entry) {
    HandlePtr handle = OpenDatabase(entry.dataFile, entry.logFile, options_.busyTimeoutMs);
    RegisterLogFile(instance_.MasterDataFile(), instance_.MasterLogFile());
    // master is visible from every database (master..sysdatabases), read-only so that a
    // transaction here never holds master's write lock.
    Statement attach(handle.get(), QStringLiteral("ATTACH DATABASE ? AS master"));
    attach.Bind(1, FileUri(instance_.MasterDataFile()) + QStringLiteral("?mode=ro"));
    attach.Step();
    RegisterTsqlRuntime(handle.get());
    {
        Statement functions(handle.get(), QStringLiteral("SELECT name FROM main.sysobjects WHERE "
                                                         "xtype IN ('FN', 'IF', 'TF')"));
        while (functions.Step())
            RegisterNativeFunction(handle.get(), functions.Text(0));
    }
    AbandonCursors();
    ClearStatementCache();
    handle_ = std::move(handle);
    current_ = entry;
    transactionCount_ = 0;
}

void Session::ClearStatementCache() {
    for (sqlite3_stmt* stmt : std::as_const(statements_))
        sqlite3_finalize(stmt);
    statements_.clear();
}

sqlite3_stmt* Session::Prepare(const QString& sqlite, const TranslatedStatement& statement) {
    if (sqlite3_stmt* cached = statements_.value(sqlite))
        return cached;
    if (statements_.size() >= kStatementCacheLimit)
        ClearStatementCache();
    const QByteArray text = sqlite.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const int rc =
        sqlite3_prepare_v3(handle_.get(), text.constData(), static_cast<int>(text.size()),
                           SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        throw SqliteError(handle_.get(), rc, &statement);
    statements_.insert(sqlite, stmt);
    return stmt;
}

void Session::Execute(const QString& batch, const QVariantList& parameters, const Sink& sink) {
    Run(batch, parameters, sink, false);
}

std::shared_ptr<Cursor>
Session::ExecuteStreaming(const QString& batch, const QVariantList& parameters, const Sink& sink) {
    return Run(batch, parameters, sink, true);
}

std::shared_ptr<Cursor> Session::Run(const QString& batch, const QVariantList& parameters,
                                     const Sink& sink, bool stream) {
    const auto statements = TranslateBatchCached(batch);
    qsizetype nextParameter = 0;
    for (size_t i = 0; i < statements->size(); ++i) {
        const TranslatedStatement& statement = (*statements)[i];
        if (stream && i + 1 == statements->size() && statement.kind == StatementKind::Select) {
            SyncTransactionCount();
            return OpenCursor(statement, parameters, nextParameter);
        }
        RunStatement(statement, parameters, nextParameter, sink);
    }
    return nullptr;
}

std::vector<StatementResult> Session::Execute(const QString& batch,
                                              const QVariantList& parameters) {
    std::vector<StatementResult> results;
    Execute(batch, parameters,
            [&results](StatementResult&& result) { results.push_back(std::move(result)); });
    return results;
}

void Session::SyncTransactionCount() {
    // SQLite ends a transaction by itself on some errors (disk full, interrupt).
    if (transactionCount_ > 0 && sqlite3_get_autocommit(handle_.get()) != 0)
        transactionCount_ = 0;
}

void Session::RunStatement(const TranslatedStatement& statement, const QVariantList& parameters,
                           qsizetype& nextParameter, const Sink& sink) {
    SyncTransactionCount();
    try {
        switch (statement.kind) {
        case StatementKind::Select:
        case StatementKind::Insert:
        case StatementKind::Update:
        case StatementKind::Delete:
        case StatementKind::CreateIndex:
            sink(RunSql(statement, parameters, nextParameter));
            break;
        case StatementKind::CreateTable:
        case StatementKind::DropTable:
            RunDdl(statement, parameters, nextParameter, sink);
            break;
        case StatementKind::CreateFunction:
            CreateFunction(statement);
            break;
        case StatementKind::Begin:
            BeginTransaction();
            break;
        case StatementKind::Commit:
            CommitTransaction();
            break;
        case StatementKind::Rollback:
            RollbackTransaction();
            break;
        case StatementKind::Use: {
            RequireNoTransaction(transactionCount_, QStringLiteral("USE"), statement.line);
            const std::optional<DatabaseEntry> entry = instance_.Find(statement.objectName);
            if (!entry)
                throw DatabaseMissing(statement.objectName);
            Use(*entry);
            StatementResult result;
            result.message = QStringLiteral("Changed database context to '%1'.").arg(entry->name);
            sink(std::move(result));
            break;
        }
        case StatementKind::CreateDatabase:
            RequireNoTransaction(transactionCount_, QStringLiteral("CREATE DATABASE"),
                                 statement.line);
            instance_.CreateDatabase(statement.objectName);
            break;
        case StatementKind::DropDatabase:
            RequireNoTransaction(transactionCount_, QStringLiteral("DROP DATABASE"),
                                 statement.line);
            if (current_.dbid != 1 &&
                statement.objectName.compare(current_.name, Qt::CaseInsensitive) == 0)
                throw TsqlError(3702, QStringLiteral("Cannot drop database \"%1\" because it is "
                                                     "currently in use.")
                                          .arg(current_.name));
            instance_.DropDatabase(statement.objectName);
            break;
        case StatementKind::Exec:
        case StatementKind::Dbcc:
        case StatementKind::BackupDatabase:
        case StatementKind::RestoreDatabase:
        case StatementKind::RestoreInfo:
        case StatementKind::BackupLog:
            RunCommand(
                {instance_, handle_.get(), current_, transactionCount_, options_.busyTimeoutMs},
                statement, sink);
            break;
        case StatementKind::SetOption:
            break;
        }
    } catch (const TsqlError& error) {
        if (error.Line() != 0 || statement.line == 0)
            throw;
        throw TsqlError(error.Number(), error.Message(), statement.line);
    }
}

void Session::BindParameters(sqlite3_stmt* stmt, const TranslatedStatement& statement,
                             const QVariantList& parameters, qsizetype& nextParameter) {
    // Positional parameters are "?N", N counting this statement's placeholders from 1; the
    // statements of a batch take the values one after the other.
    const int count = sqlite3_bind_parameter_count(stmt);
    const qsizetype base = nextParameter;
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt, i);
        if (name != nullptr && name[0] != '?')
            throw TsqlError(
                137, QStringLiteral("Must declare the variable '%1'.").arg(QString::fromUtf8(name)),
                statement.line);
        if (base + i > parameters.size())
            throw TsqlError(8178,
                            QStringLiteral("The parameterized query expects parameter #%1, which "
                                           "was not supplied.")
                                .arg(base + i),
                            statement.line);
        BindValue(stmt, i, parameters[base + i - 1]);
    }
    nextParameter = base + count;
}

StatementResult Session::RunSql(const TranslatedStatement& statement,
                                const QVariantList& parameters, qsizetype& nextParameter) {
    sqlite3_stmt* stmt = Prepare(statement.sqlite, statement);
    ResetOnExit reset{stmt};
    BindParameters(stmt, statement, parameters, nextParameter);

    StatementResult result;
    if (statement.kind == StatementKind::Select && sqlite3_column_count(stmt) > 0) {
        result.hasRowSet = true;
        const RowReader reader(stmt, statement);
        result.columns = reader.columns;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QVariantList row;
            reader.Read(stmt, row);
            result.rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE)
            throw SqliteError(handle_.get(), rc, &statement);
        for (qsizetype c = 0; c < result.columns.size(); ++c) {
            if (reader.kinds[static_cast<size_t>(c)] == ValueKind::Unknown)
                result.columns[c].type = TypeOfValues(result.rows, static_cast<int>(c));
        }
        return result;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throw SqliteError(handle_.get(), rc, &statement);
    if (statement.kind == StatementKind::Insert || statement.kind == StatementKind::Update ||
        statement.kind == StatementKind::Delete)
        result.rowsAffected = sqlite3_changes64(handle_.get());
    return result;
}

std::shared_ptr<Cursor> Session::OpenCursor(const TranslatedStatement& statement,
                                            const QVariantList& parameters,
                                            qsizetype& nextParameter) {
    const Prepared prepared = TakeStatement(statement.sqlite, statement);
    try {
        BindParameters(prepared.stmt, statement, parameters, nextParameter);
    } catch (...) {
        ReturnStatement(prepared);
        throw;
    }
    auto state = std::make_unique<Cursor::State>(prepared.stmt, statement);
    state->session = this;
    state->prepared = prepared;
    std::shared_ptr<Cursor> cursor(new Cursor(std::move(state)));
    std::erase_if(cursors_, [](const std::weak_ptr<Cursor>& open) { return open.expired(); });
    cursors_.push_back(cursor);

    Cursor::State& s = *cursor->state_;
    const int rc = sqlite3_step(prepared.stmt);
    if (rc == SQLITE_ROW) {
        s.reader.Read(prepared.stmt, s.row);
        s.pending = true;
    } else if (rc == SQLITE_DONE) {
        cursor->Finish();
    } else {
        const TsqlError error = SqliteError(handle_.get(), rc, &statement);
        cursor->Finish();
        throw error;
    }
    // Computed columns take the type of their first value.
    for (qsizetype c = 0; c < s.reader.columns.size(); ++c) {
        if (s.reader.kinds[static_cast<size_t>(c)] == ValueKind::Unknown && !s.row.isEmpty() &&
            !s.row[c].isNull())
            s.reader.columns[c].type = static_cast<QMetaType::Type>(s.row[c].typeId());
    }
    return cursor;
}

Session::Prepared Session::TakeStatement(const QString& sqlite,
                                         const TranslatedStatement& statement) {
    if (auto it = statements_.find(sqlite); it != statements_.end()) {
        Prepared prepared{*it, sqlite};
        statements_.erase(it);
        return prepared;
    }
    sqlite3_stmt* stmt = Prepare(sqlite, statement);
    statements_.remove(sqlite);
    return {stmt, sqlite};
}

void Session::ReturnStatement(const Prepared& prepared) {
    sqlite3_reset(prepared.stmt);
    sqlite3_clear_bindings(prepared.stmt);
    if (statements_.contains(prepared.key) || statements_.size() >= kStatementCacheLimit)
        sqlite3_finalize(prepared.stmt);
    else
        statements_.insert(prepared.key, prepared.stmt);
}

void Session::AbandonCursors() {
    for (const std::weak_ptr<Cursor>& open : cursors_) {
        if (const std::shared_ptr<Cursor> cursor = open.lock())
            cursor->Abandon();
    }
    cursors_.clear();
}

void Session::RunDdl(const TranslatedStatement& statement, const QVariantList& parameters,
                     qsizetype& nextParameter, const Sink& sink) {
    // Temporary tables live outside the database and its catalog.
    const bool catalogued = !statement.objectName.startsWith(QLatin1Char('#'));
    Exec(handle_.get(), QStringLiteral("SAVEPOINT kelvo_ddl"));
    try {
        if (catalogued && statement.kind == StatementKind::CreateTable)
            RequireFreeNames(statement);
        StatementResult result = RunSql(statement, parameters, nextParameter);
        for (const QString& after : statement.sqliteAfter) {
            TranslatedStatement follow = statement;
            follow.sqlite = after;
            follow.sqliteAfter.clear();
            qsizetype none = 0;
            RunSql(follow, {}, none);
        }
        if (catalogued)
            RecordTable(statement);
        Exec(handle_.get(), QStringLiteral("RELEASE kelvo_ddl"));
        sink(std::move(result));
    } catch (...) {
        Exec(handle_.get(), QStringLiteral("ROLLBACK TO kelvo_ddl; RELEASE kelvo_ddl"));
        throw;
    }
}

void Session::RequireFreeNames(const TranslatedStatement& statement) {
    // Constraints are objects of the database, as tables are: one namespace for both.
    for (const KeyConstraint& constraint : statement.constraints) {
        Statement taken(handle_.get(),
                        QStringLiteral("SELECT 1 FROM main.sysobjects WHERE name = ?"));
        taken.Bind(1, constraint.name);
        if (taken.Step())
            throw TsqlError(2714,
                            QStringLiteral("There is already an object named '%1' in the database.")
                                .arg(constraint.name),
                            statement.line);
    }
}

void Session::RecordTable(const TranslatedStatement& statement) {
    sqlite3* db = handle_.get();
    // Catalog rows are no inserts of the user's: @@IDENTITY stays as it was.
    const qint64 lastInsert = sqlite3_last_insert_rowid(db);
    {
        // Catalogs made before keys were recorded lack their tables' column.
        Statement owner(db, QStringLiteral("SELECT 1 FROM pragma_table_info('sysobjects', "
                                           "'main') WHERE name = 'parent_obj'"));
        if (!owner.Step())
            Exec(db, QStringLiteral("ALTER TABLE main.sysobjects ADD COLUMN parent_obj INT NOT "
                                    "NULL DEFAULT 0"));
    }
    const QString table = BareName(statement.objectName);
    if (statement.kind == StatementKind::CreateTable) {
        Statement record(db, QStringLiteral("INSERT INTO main.sysobjects (name, xtype, crdate) "
                                            "VALUES (?, 'U', ?)"));
        record.Bind(1, table).Bind(2, ServerTimestamp());
        record.Step();
        const qint64 id = sqlite3_last_insert_rowid(db);
        for (const KeyConstraint& constraint : statement.constraints) {
            Statement key(db, QStringLiteral("INSERT INTO main.sysobjects (name, xtype, "
                                             "parent_obj, crdate) VALUES (?, ?, ?, ?)"));
            key.Bind(1, constraint.name)
                .Bind(2, constraint.primaryKey ? QStringLiteral("PK") : QStringLiteral("UQ"))
                .Bind(3, id)
                .Bind(4, ServerTimestamp());
            key.Step();
        }
    } else {
        Statement keys(db, QStringLiteral("DELETE FROM main.sysobjects WHERE parent_obj IN "
                                          "(SELECT id FROM main.sysobjects WHERE name = ? AND "
                                          "xtype = 'U')"));
        keys.Bind(1, table);
        keys.Step();
        Statement record(db, QStringLiteral("DELETE FROM main.sysobjects WHERE name = ? AND "
                                            "xtype = 'U'"));
        record.Bind(1, table);
        record.Step();
    }
    sqlite3_set_last_insert_rowid(db, lastInsert);
}

void Session::CreateFunction(const TranslatedStatement& statement) {
    const QString name = BareName(statement.objectName);
    if (!HasNativeFunction(name))
        throw TsqlError(50000,
                        QStringLiteral("CREATE FUNCTION: this engine has no native body for "
                                       "function '%1'.")
                            .arg(name),
                        statement.line);
    Statement exists(handle_.get(), QStringLiteral("SELECT 1 FROM main.sysobjects WHERE name = ?"));
    exists.Bind(1, name);
    if (exists.Step())
        throw TsqlError(
            2714,
            QStringLiteral("There is already an object named '%1' in the database.").arg(name),
            statement.line);
    Statement record(handle_.get(), QStringLiteral("INSERT INTO main.sysobjects (name, xtype, "
                                                   "crdate) VALUES (?, 'FN', ?)"));
    record.Bind(1, name).Bind(2, ServerTimestamp());
    record.Step();
    RegisterNativeFunction(handle_.get(), name);
}

void Session::BeginTransaction() {
    SyncTransactionCount();
    if (transactionCount_ == 0)
        Exec(handle_.get(), QStringLiteral("BEGIN IMMEDIATE"));
    ++transactionCount_;
}

void Session::CommitTransaction() {
    SyncTransactionCount();
    if (transactionCount_ == 0)
        throw TsqlError(3902, QStringLiteral("The COMMIT TRANSACTION request has no "
                                             "corresponding BEGIN TRANSACTION."));
    if (transactionCount_ == 1)
        Exec(handle_.get(), QStringLiteral("COMMIT"));
    --transactionCount_;
}

void Session::RollbackTransaction() {
    SyncTransactionCount();
    if (transactionCount_ == 0)
        throw TsqlError(3903, QStringLiteral("The ROLLBACK TRANSACTION request has no "
                                             "corresponding BEGIN TRANSACTION."));
    Exec(handle_.get(), QStringLiteral("ROLLBACK"));
    transactionCount_ = 0;
}

qint64 Session::LastInsertId() const {
    return sqlite3_last_insert_rowid(handle_.get());
}

QStringList Session::UserTables(bool views) const {
    QStringList names;
    Statement query(handle_.get(),
                    QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = ? AND name "
                                   "NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name NOT IN (SELECT "
                                   "name FROM main.sysobjects WHERE xtype = 'S') ORDER BY name"));
    query.Bind(1, views ? QStringLiteral("view") : QStringLiteral("table"));
    while (query.Step())
        names << query.Text(0);
    return names;
}

QList<ResultColumn> Session::TableColumns(const QString& table) const {
    QList<ResultColumn> columns;
    Statement query(handle_.get(),
                    QStringLiteral("SELECT name, type FROM pragma_table_info(?, 'main')"));
    query.Bind(1, table);
    while (query.Step()) {
        const QByteArray declared = query.Text(1).toUtf8();
        columns.append({query.Text(0), TypeOfKind(KindOfDeclaration(declared.constData()))});
    }
    return columns;
}

} // namespace kelvo::engine
