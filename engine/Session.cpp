#include "engine/Session.h"

#include "engine/AdminCommands.h"
#include "engine/Database.h"
#include "engine/EngineCommands.h"
#include "engine/LogFileVfs.h"
#include "engine/NativeFunctions.h"
#include "engine/ObjectCatalog.h"
#include "engine/RowReader.h"
#include "engine/SqlServerError.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QSysInfo>
#include <QTime>

#include <sqlite3.h>

#include <atomic>
#include <limits>

namespace kelvo::engine {
namespace {

constexpr qsizetype kStatementCacheLimit = 256;

struct ResetOnExit {
    sqlite3_stmt* stmt;
    ~ResetOnExit() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// @@SERVERNAME: the machine's name, and the instance's after a backslash when one is named.
QString ServerNameOf(const QString& server) {
    QString name = QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0).toUpper();
    const qsizetype slash = server.indexOf(QLatin1Char('\\'));
    if (slash > 0 && !QDir::isAbsolutePath(server))
        name += server.mid(slash).toUpper();
    return name;
}

QString BareName(const QString& name) {
    return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
}

} // namespace

StatementResult RowSet(std::initializer_list<std::pair<const char*, QMetaType::Type>> columns) {
    StatementResult result;
    result.hasRowSet = true;
    for (const auto& [name, type] : columns)
        result.columns.append({QString::fromLatin1(name), type});
    return result;
}

struct Cursor::State {
    State(sqlite3_stmt* stmt, std::shared_ptr<const std::vector<TranslatedStatement>> batch,
          const TranslatedStatement& statement)
        : reader(stmt, statement), translation(std::move(batch)), statement(statement) {}

    RowReader reader;
    // The batch's translation, kept while the cursor may report an error about its statement.
    std::shared_ptr<const std::vector<TranslatedStatement>> translation;
    const TranslatedStatement& statement;
    Session* session = nullptr; // null once the session let go of the cursor
    Session::Prepared prepared;
    QVariantList row;
    bool pending = false; // the first row, read when the cursor opened
    qint64 rows = 0;      // rows handed out so far, for @@ROWCOUNT
    bool done = false;
    bool abandoned = false;
};

Cursor::Cursor(std::unique_ptr<State> state) : state_(std::move(state)) {}

Cursor::~Cursor() {
    Finish();
}

const QList<ResultColumn>& Cursor::Columns() const {
    return state_->reader.Columns();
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
        ++s.rows;
        return true;
    }
    if (s.done)
        return false;
    const int rc = sqlite3_step(s.prepared.stmt);
    if (rc == SQLITE_ROW) {
        s.reader.Read(s.prepared.stmt, s.row);
        ++s.rows;
        return true;
    }
    if (rc == SQLITE_DONE) {
        if (s.session != nullptr)
            s.session->counters_.Finished(s.session->handle_.get(), s.statement, s.rows);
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
    if (transactionCount_ > 0 && handle_) {
        try {
            RollbackTransaction();
        } catch (const TsqlError&) {
            // Closing the connection rolls back whatever is left.
        }
    }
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
    RemoveStaleStagingFiles(instance.Directory());
    const QString name =
        database.trimmed().isEmpty() ? instance.DefaultDatabase(login) : database.trimmed();
    const std::optional<DatabaseEntry> entry = instance.Find(name);
    if (!entry)
        throw TsqlError(4060, QStringLiteral("Cannot open database \"%1\" requested by the login. "
                                             "The login failed.")
                                  .arg(name));
    std::unique_ptr<Session> session(new Session(std::move(instance), options));
    session->serverName_ = ServerNameOf(server);
    // Connections of users start at 51 on SQL Server; the numbers below are its own.
    static std::atomic<int> nextSpid{51};
    session->spid_ = nextSpid++;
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
    counters_.Register(handle.get());
    {
        Statement functions(handle.get(), QStringLiteral("SELECT name FROM main.sysobjects WHERE "
                                                         "xtype IN ('FN', 'IF', 'TF')"));
        while (functions.Step())
            RegisterNativeFunction(handle.get(), functions.Text(0));
    }
    RefreshTextOrder(handle.get());
    AbandonCursors();
    ClearStatementCache();
    catalog_.reset();
    turn_ = std::make_unique<WriteTurn>(instance_.Directory(), entry.dataFile);
    handle_ = std::move(handle);
    SetLockTimeout(options_.lockTimeoutMs);
    catalog_ = std::make_unique<tsql::SqliteCatalog>(handle_.get());
    current_ = entry;
    transactionCount_ = 0;
}

void Session::ClearStatementCache() {
    for (const CachedStatement& cached : std::as_const(statements_))
        sqlite3_finalize(cached.stmt);
    statements_.clear();
}

sqlite3_stmt* Session::Cached(const QString& sqlite) const {
    const auto it = statements_.constFind(sqlite.constData());
    return it != statements_.constEnd() && it->sql.size() == sqlite.size() ? it->stmt : nullptr;
}

sqlite3_stmt* Session::Prepare(const QString& sqlite, const TranslatedStatement& statement) {
    if (sqlite3_stmt* cached = Cached(sqlite))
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
    statements_.insert(sqlite.constData(), {sqlite, stmt});
    return stmt;
}

void Session::Execute(const QString& batch, const QVariantList& parameters, const Sink& sink) {
    Run(batch, parameters, sink, false);
}

std::shared_ptr<Cursor>
Session::ExecuteStreaming(const QString& batch, const QVariantList& parameters, const Sink& sink) {
    return Run(batch, parameters, sink, true);
}

std::shared_ptr<const std::vector<TranslatedStatement>> Session::Translate(const QString& batch) {
    catalog_->Refresh();
    return TranslateBatchCached(batch, catalog_.get());
}

void Session::Check(const QString& batch) {
    Translate(batch);
}

std::shared_ptr<Cursor> Session::Run(const QString& batch, const QVariantList& parameters,
                                     const Sink& sink, bool stream) {
    auto statements = Translate(batch);
    batch_.Reset();
    // A statement takes the positional values its place in the batch's text gives it, whichever
    // statements the batch's flow ran before it.
    std::vector<qsizetype> firstParameter;
    qsizetype parameterCount = 0;
    for (const TranslatedStatement& statement : *statements) {
        firstParameter.push_back(parameterCount);
        parameterCount += statement.parameterNames.count(QStringLiteral("?"));
    }
    size_t next = 0;
    while (next < statements->size()) {
        const size_t i = next++;
        const TranslatedStatement& statement = (*statements)[i];
        qsizetype nextParameter = firstParameter[i];
        if (stream && i + 1 == statements->size() && statement.kind == StatementKind::Select) {
            SyncTransactionCount();
            return OpenCursor(statements, statement, parameters, nextParameter);
        }
        const StatementKind kind = statement.kind;
        if (kind >= StatementKind::Assign) {
            next = RunFlow(statement, i, parameters, nextParameter, sink);
            continue;
        }
        RunStatement(statement, parameters, nextParameter, sink);
        batch_.SetError(0);
        // The statements after a definition or a change of database read the new catalog.
        if (kind == StatementKind::CreateTable || kind == StatementKind::DropTable ||
            kind == StatementKind::CreateIndex || kind == StatementKind::Use) {
            catalog_->Invalidate();
            statements = Translate(batch);
        }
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
    if (transactionCount_ > 0 && sqlite3_get_autocommit(handle_.get()) != 0) {
        transactionCount_ = 0;
        turn_->Leave();
    }
}

void Session::SetLockTimeout(int milliseconds) {
    options_.lockTimeoutMs = milliseconds < 0 ? -1 : milliseconds;
    // Once a writer has its turn, SQLite waits only for work outside the queue (the instance's
    // administration, a checkpoint), with the same patience.
    sqlite3_busy_timeout(handle_.get(), milliseconds < 0 ? std::numeric_limits<int>::max()
                                                         : std::max(milliseconds, 1));
}

bool Session::TakeTurnFor(const TranslatedStatement& statement) {
    switch (statement.kind) {
    case StatementKind::Insert:
    case StatementKind::Update:
    case StatementKind::Delete:
    case StatementKind::CreateTable:
    case StatementKind::CreateIndex:
    case StatementKind::DropTable:
    case StatementKind::CreateFunction:
        break;
    default:
        return false;
    }
    if (transactionCount_ > 0 || turn_->Held())
        return false;
    turn_->Take(options_.lockTimeoutMs);
    return true;
}

void Session::RunStatement(const TranslatedStatement& statement, const QVariantList& parameters,
                           qsizetype& nextParameter, const Sink& sink) {
    SyncTransactionCount();
    struct TurnForStatement {
        WriteTurn* turn;
        ~TurnForStatement() {
            if (turn != nullptr)
                turn->Leave();
        }
    } const ownTurn{TakeTurnFor(statement) ? turn_.get() : nullptr};
    try {
        switch (statement.kind) {
        case StatementKind::Insert:
        case StatementKind::Select:
        case StatementKind::Update:
        case StatementKind::Delete: {
            if (statement.kind == StatementKind::Insert)
                CheckIdentityInsert(statement);
            StatementResult result = RunSql(statement, parameters, nextParameter);
            counters_.Finished(handle_.get(), statement,
                               result.hasRowSet ? static_cast<qint64>(result.rows.size())
                                                : result.rowsAffected);
            sink(std::move(result));
            return;
        }
        case StatementKind::CreateTable:
        case StatementKind::CreateIndex:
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
        case StatementKind::Assign:
        case StatementKind::Branch:
        case StatementKind::Jump:
        case StatementKind::Print:
        case StatementKind::RaiseError:
            // The batch's flow is RunFlow's.
            break;
        case StatementKind::SetOption:
            // One table of a session at a time takes explicit identity values.
            if (statement.objectName == QLatin1String("LOCK_TIMEOUT"))
                SetLockTimeout(statement.options.value(0).toInt());
            if (statement.objectName == QLatin1String("IDENTITY_INSERT")) {
                if (statement.options.value(1) == QLatin1String("ON"))
                    identityInsert_ = statement.options.value(0);
                else if (statement.options.value(0).compare(identityInsert_, Qt::CaseInsensitive) ==
                         0)
                    identityInsert_.clear();
            }
            break;
        }
        counters_.Finished(handle_.get(), statement, 0);
    } catch (const TsqlError& error) {
        if (error.Line() != 0 || statement.line == 0)
            throw;
        throw TsqlError(error.Number(), error.Message(), statement.line);
    }
}

size_t Session::RunFlow(const TranslatedStatement& statement, size_t index,
                        const QVariantList& parameters, qsizetype& nextParameter,
                        const Sink& sink) {
    if (statement.kind == StatementKind::Jump)
        return static_cast<size_t>(statement.jump);
    SyncTransactionCount();
    size_t next = index + 1;
    StatementResult message;
    try {
        sqlite3_stmt* stmt = Prepare(statement.sqlite, statement);
        ResetOnExit reset{stmt};
        BindParameters(stmt, statement, parameters, nextParameter);
        int rc;
        // SELECT @v = ... assigns from every row in turn; no row leaves the variables as they were.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            switch (statement.kind) {
            case StatementKind::Assign:
                batch_.Assign(stmt, statement);
                break;
            case StatementKind::Branch:
                if (sqlite3_column_int(stmt, 0) == 0)
                    next = static_cast<size_t>(statement.jump);
                break;
            case StatementKind::Print: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                // An empty line for an empty text or NULL, as on SQL Server.
                message.message = text != nullptr && *text != 0
                                      ? QString::fromUtf8(text, sqlite3_column_bytes(stmt, 0))
                                      : QStringLiteral("");
                break;
            }
            default: {
                const RaisedMessage raised = FormatRaisedMessage(stmt, statement);
                // From severity 20 on SQL Server ends the connection; here it ends the batch.
                if (raised.severity >= 20)
                    throw TsqlError(raised.number, raised.text, statement.line);
                message.message = raised.text.isEmpty() ? QStringLiteral("") : raised.text;
                message.messageNumber = raised.number;
                message.messageLevel = raised.severity;
                break;
            }
            }
        }
        if (rc != SQLITE_DONE)
            throw SqliteError(handle_.get(), rc, &statement);
    } catch (const TsqlError& error) {
        if (error.Line() != 0)
            throw;
        throw TsqlError(error.Number(), error.Message(), statement.line);
    }
    // An error of severity 11 or more is not the end of the batch; @@ERROR tells it.
    batch_.SetError(message.messageLevel > 10 ? message.messageNumber : 0);
    if (!message.message.isNull())
        sink(std::move(message));
    return next;
}

void Session::BindSessionValue(sqlite3_stmt* stmt, int index, const char* name,
                               const TranslatedStatement& statement) const {
    const QByteArray value(name);
    if (value == "$error")
        sqlite3_bind_int(stmt, index, batch_.Error());
    else if (value == "$trancount")
        sqlite3_bind_int(stmt, index, transactionCount_);
    else if (value == "$spid")
        sqlite3_bind_int(stmt, index, spid_);
    else if (value == "$servername")
        BindValue(stmt, index, serverName_);
    else
        throw TsqlError(137, QStringLiteral("Must declare the variable '%1'.").arg(name),
                        statement.line);
}

void Session::CheckIdentityInsert(const TranslatedStatement& statement) const {
    if (!statement.namesIdentity)
        return;
    const bool on = statement.objectName.compare(identityInsert_, Qt::CaseInsensitive) == 0;
    if (*statement.namesIdentity && !on)
        throw TsqlError(544, QStringLiteral("Cannot insert explicit value for identity column in "
                                            "table '%1' when IDENTITY_INSERT is set to OFF.")
                                 .arg(statement.objectName));
    if (!*statement.namesIdentity && on)
        throw TsqlError(545, QStringLiteral("Explicit value must be specified for identity column "
                                            "in table '%1' either when IDENTITY_INSERT is set to "
                                            "ON or when a replication user is inserting into a "
                                            "NOT FOR REPLICATION identity column.")
                                 .arg(statement.objectName));
}

void Session::BindParameters(sqlite3_stmt* stmt, const TranslatedStatement& statement,
                             const QVariantList& parameters, qsizetype& nextParameter) {
    // Positional parameters are "?N", N counting this statement's placeholders from 1; the
    // statements of a batch take the values one after the other.
    const int count = sqlite3_bind_parameter_count(stmt);
    const qsizetype base = nextParameter;
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt, i);
        if (name != nullptr && name[0] == '@') {
            batch_.Bind(stmt, i, name);
            continue;
        }
        if (name != nullptr && name[0] == '$') {
            BindSessionValue(stmt, i, name, statement);
            continue;
        }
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
        RowReader reader(stmt, statement);
        QVariantList row;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            reader.Read(stmt, row);
            result.rows.push_back(row);
        }
        if (rc != SQLITE_DONE)
            throw SqliteError(handle_.get(), rc, &statement);
        reader.TypeFromValues(result.rows);
        result.columns = reader.Columns();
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

std::shared_ptr<Cursor>
Session::OpenCursor(const std::shared_ptr<const std::vector<TranslatedStatement>>& translation,
                    const TranslatedStatement& statement, const QVariantList& parameters,
                    qsizetype& nextParameter) {
    const Prepared prepared = TakeStatement(statement.sqlite, statement);
    try {
        BindParameters(prepared.stmt, statement, parameters, nextParameter);
    } catch (...) {
        ReturnStatement(prepared);
        throw;
    }
    auto state = std::make_unique<Cursor::State>(prepared.stmt, translation, statement);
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
    // Columns of no known type take the type of their first value.
    if (s.pending)
        s.reader.TypeFromValues({s.row});
    return cursor;
}

Session::Prepared Session::TakeStatement(const QString& sqlite,
                                         const TranslatedStatement& statement) {
    sqlite3_stmt* stmt = Cached(sqlite);
    if (stmt == nullptr)
        stmt = Prepare(sqlite, statement);
    statements_.remove(sqlite.constData());
    return {stmt, sqlite};
}

void Session::ReturnStatement(const Prepared& prepared) {
    sqlite3_reset(prepared.stmt);
    sqlite3_clear_bindings(prepared.stmt);
    if (statements_.contains(prepared.key.constData()) ||
        statements_.size() >= kStatementCacheLimit)
        sqlite3_finalize(prepared.stmt);
    else
        statements_.insert(prepared.key.constData(), {prepared.key, prepared.stmt});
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
        if (catalogued && statement.kind == StatementKind::CreateTable) {
            for (const KeyConstraint& constraint : statement.constraints)
                RequireFreeName(handle_.get(), constraint.name, statement.line);
        }
        StatementResult result = RunSql(statement, parameters, nextParameter);
        for (const QString& after : statement.sqliteAfter) {
            TranslatedStatement follow = statement;
            follow.sqlite = after;
            follow.sqliteAfter.clear();
            qsizetype none = 0;
            RunSql(follow, {}, none);
        }
        if (catalogued && statement.kind == StatementKind::CreateTable)
            RecordTable(handle_.get(), BareName(statement.objectName), statement.constraints);
        else if (catalogued && statement.kind == StatementKind::DropTable)
            ForgetTable(handle_.get(), BareName(statement.objectName));
        Exec(handle_.get(), QStringLiteral("RELEASE kelvo_ddl"));
        sink(std::move(result));
    } catch (...) {
        Exec(handle_.get(), QStringLiteral("ROLLBACK TO kelvo_ddl; RELEASE kelvo_ddl"));
        throw;
    }
}

void Session::CreateFunction(const TranslatedStatement& statement) {
    const QString name = BareName(statement.objectName);
    if (!HasNativeFunction(name))
        throw TsqlError(50000,
                        QStringLiteral("CREATE FUNCTION: this engine has no native body for "
                                       "function '%1'.")
                            .arg(name),
                        statement.line);
    RequireFreeName(handle_.get(), name, statement.line);
    RecordFunction(handle_.get(), name);
    RegisterNativeFunction(handle_.get(), name);
}

void Session::BeginTransaction() {
    SyncTransactionCount();
    if (transactionCount_ == 0) {
        turn_->Take(options_.lockTimeoutMs);
        try {
            Exec(handle_.get(), QStringLiteral("BEGIN IMMEDIATE"));
        } catch (const TsqlError&) {
            turn_->Leave();
            throw;
        }
    }
    ++transactionCount_;
}

void Session::CommitTransaction() {
    SyncTransactionCount();
    if (transactionCount_ == 0)
        throw TsqlError(3902, QStringLiteral("The COMMIT TRANSACTION request has no "
                                             "corresponding BEGIN TRANSACTION."));
    if (transactionCount_ == 1) {
        Exec(handle_.get(), QStringLiteral("COMMIT"));
        turn_->Leave();
    }
    --transactionCount_;
}

void Session::RollbackTransaction() {
    SyncTransactionCount();
    if (transactionCount_ == 0)
        throw TsqlError(3903, QStringLiteral("The ROLLBACK TRANSACTION request has no "
                                             "corresponding BEGIN TRANSACTION."));
    const std::vector<std::pair<QString, qint64>> identities = IdentitiesTaken();
    Exec(handle_.get(), QStringLiteral("ROLLBACK"));
    transactionCount_ = 0;
    KeepIdentities(identities);
    turn_->Leave();
}

std::vector<std::pair<QString, qint64>> Session::IdentitiesTaken() const {
    std::vector<std::pair<QString, qint64>> taken;
    Statement exists(handle_.get(), QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE name "
                                                   "= 'sqlite_sequence'"));
    if (!exists.Step())
        return taken;
    Statement sequences(handle_.get(),
                        QStringLiteral("SELECT name, seq FROM main.sqlite_sequence"));
    while (sequences.Step())
        taken.emplace_back(sequences.Text(0), sequences.Int(1));
    return taken;
}

void Session::KeepIdentities(const std::vector<std::pair<QString, qint64>>& taken) {
    // Identity values are not transactional on SQL Server: a value a rolled-back insert took is
    // never handed out again.
    std::vector<std::pair<QString, qint64>> lost;
    for (const auto& [table, value] : taken) {
        Statement now(handle_.get(),
                      QStringLiteral("SELECT seq FROM main.sqlite_sequence WHERE name = ?"));
        now.Bind(1, table);
        if (!now.Step() || now.Int(0) < value)
            lost.emplace_back(table, value);
    }
    if (lost.empty())
        return;
    try {
        Exec(handle_.get(), QStringLiteral("BEGIN IMMEDIATE"));
        for (const auto& [table, value] : lost) {
            Statement keep(
                handle_.get(),
                QStringLiteral("UPDATE main.sqlite_sequence SET seq = ? WHERE name = ?"));
            keep.Bind(1, value).Bind(2, table);
            keep.Step();
            if (sqlite3_changes(handle_.get()) == 0) {
                Statement add(handle_.get(), QStringLiteral("INSERT INTO main.sqlite_sequence "
                                                            "(name, seq) VALUES (?, ?)"));
                add.Bind(1, table).Bind(2, value);
                add.Step();
            }
        }
        Exec(handle_.get(), QStringLiteral("COMMIT"));
    } catch (const TsqlError&) {
        // Another writer holds the database: the rollback stands, only the gap is lost.
        if (sqlite3_get_autocommit(handle_.get()) == 0)
            Exec(handle_.get(), QStringLiteral("ROLLBACK"));
    }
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
        columns.append({query.Text(0), TypeOfDeclaration(declared.constData())});
    }
    return columns;
}

} // namespace kelvo::engine
