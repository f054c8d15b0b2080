#pragma once

#include "engine/Instance.h"
#include "engine/RowReader.h"
#include "engine/SqliteHandle.h"
#include "engine/StatementCounters.h"
#include "engine/WriteTurn.h"
#include "engine/tsql/TsqlBatchState.h"
#include "engine/tsql/TsqlCatalog.h"
#include "engine/tsql/TsqlTranslator.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// One authenticated connection to an engine instance: a current database, T-SQL batches in,
// result sets out, SQL Server's transaction counting and error numbers.

namespace kelvo::engine {

// What one statement of a batch gives back: a row set, a count of rows changed, or neither.
struct StatementResult {
    bool hasRowSet = false;
    QList<ResultColumn> columns;
    std::vector<QVariantList> rows;
    qint64 rowsAffected = -1;
    QString message; // an informational line such as "Changed database context to 'x'."
    // The message's number and severity when it has them; a severity above 10 is an error
    // reported without ending the batch (DBCC CHECKDB's findings).
    int messageNumber = 0;
    int messageLevel = 0;
};

// A row set of these columns, its rows still to come.
StatementResult RowSet(std::initializer_list<std::pair<const char*, QMetaType::Type>> columns);

class Session;

// The rows of a SELECT read one at a time, straight from the database. Ends when its rows are
// read, when it is destroyed, or when its session changes database or closes (then Next
// throws).
class Cursor {
public:
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    const QList<ResultColumn>& Columns() const;
    // Moves to the next row; false after the last. Throws TsqlError.
    bool Next();
    // The row Next moved to; after the end, the last row read.
    const QVariantList& Row() const;

private:
    friend class Session;
    struct State;
    explicit Cursor(std::unique_ptr<State> state);
    void Finish();
    void Abandon();

    std::unique_ptr<State> state_;
};

class Session {
public:
    struct Options {
        // How long the instance's own catalog work waits for another program.
        int busyTimeoutMs = kDefaultBusyTimeoutMs;
        // How long a write waits for the writers before it (SET LOCK_TIMEOUT): -1, SQL Server's
        // default, as long as it takes.
        int lockTimeoutMs = -1;
    };

    // Connects to the instance a server name stands for. An empty database starts in the
    // login's default database. Errors: 17 no such instance, 18456 login refused, 4060 database
    // missing.
    static std::unique_ptr<Session> Open(const QString& server, const QString& login,
                                         const QString& password, const QString& database,
                                         const Options& options);
    static std::unique_ptr<Session> Open(const QString& server, const QString& login,
                                         const QString& password, const QString& database = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    using Sink = std::function<void(StatementResult&&)>;

    // Runs one batch (no GO lines). Positional parameters fill the batch's placeholders in
    // order. Each statement's result reaches the sink as it completes; the first error ends the
    // batch with a TsqlError.
    void Execute(const QString& batch, const QVariantList& parameters, const Sink& sink);
    std::vector<StatementResult> Execute(const QString& batch, const QVariantList& parameters = {});
    // The same, except that a SELECT that ends the batch is not read: the returned cursor reads
    // it (null when the batch ends otherwise). Its first row is already read, so that errors in
    // it surface here.
    std::shared_ptr<Cursor> ExecuteStreaming(const QString& batch, const QVariantList& parameters,
                                             const Sink& sink);

    // Translates a batch against the current database without running it: the errors SQL Server
    // gives when it compiles a batch. Throws TsqlError.
    void Check(const QString& batch);

    void BeginTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    int TransactionCount() const { return transactionCount_; }

    const QString& CurrentDatabase() const { return current_.name; }
    const Instance& Server() const { return instance_; }
    qint64 LastInsertId() const;
    QStringList UserTables(bool views) const;
    QList<ResultColumn> TableColumns(const QString& table) const;
    sqlite3* Handle() const { return handle_.get(); }

private:
    friend class Cursor;
    struct Prepared {
        sqlite3_stmt* stmt = nullptr;
        QString key;
    };

    Session(Instance instance, const Options& options);

    void Use(const DatabaseEntry& entry);
    std::shared_ptr<const std::vector<TranslatedStatement>> Translate(const QString& batch);
    std::vector<std::pair<QString, qint64>> IdentitiesTaken() const;
    void KeepIdentities(const std::vector<std::pair<QString, qint64>>& taken);
    std::shared_ptr<Cursor> Run(const QString& batch, const QVariantList& parameters,
                                const Sink& sink, bool stream);
    sqlite3_stmt* Cached(const QString& sqlite) const;
    sqlite3_stmt* Prepare(const QString& sqlite, const TranslatedStatement& statement);
    // A statement for a cursor's own use, taken out of the cache while the cursor reads it.
    Prepared TakeStatement(const QString& sqlite, const TranslatedStatement& statement);
    void ReturnStatement(const Prepared& prepared);
    void ClearStatementCache();
    void AbandonCursors();
    void BindParameters(sqlite3_stmt* stmt, const TranslatedStatement& statement,
                        const QVariantList& parameters, qsizetype& nextParameter);
    std::shared_ptr<Cursor>
    OpenCursor(const std::shared_ptr<const std::vector<TranslatedStatement>>& translation,
               const TranslatedStatement& statement, const QVariantList& parameters,
               qsizetype& nextParameter);
    StatementResult RunSql(const TranslatedStatement& statement, const QVariantList& parameters,
                           qsizetype& nextParameter);
    void RunStatement(const TranslatedStatement& statement, const QVariantList& parameters,
                      qsizetype& nextParameter, const Sink& sink);
    // Runs a statement of the batch's own flow at `index`; returns the index of the next.
    size_t RunFlow(const TranslatedStatement& statement, size_t index,
                   const QVariantList& parameters, qsizetype& nextParameter, const Sink& sink);
    void BindSessionValue(sqlite3_stmt* stmt, int index, const char* name,
                          const TranslatedStatement& statement) const;
    void RunDdl(const TranslatedStatement& statement, const QVariantList& parameters,
                qsizetype& nextParameter, const Sink& sink);
    void CreateFunction(const TranslatedStatement& statement);
    void SyncTransactionCount();
    // 544 for an identity value given while IDENTITY_INSERT is off, 545 for one missing while on.
    void CheckIdentityInsert(const TranslatedStatement& statement) const;
    void SetLockTimeout(int milliseconds);
    // A statement that writes outside a transaction takes its turn for as long as it runs.
    bool TakeTurnFor(const TranslatedStatement& statement);

    Instance instance_;
    Options options_;
    QString serverName_; // @@SERVERNAME
    int spid_ = 0;       // @@SPID
    BatchState batch_;   // the variables and @@ERROR of the batch running
    DatabaseEntry current_;
    HandlePtr handle_;
    std::unique_ptr<tsql::SqliteCatalog> catalog_;
    QString identityInsert_; // the table SET IDENTITY_INSERT turned on, if any
    StatementCounters counters_;
    // Prepared statements by their SQLite text. A translation's text is one shared string, so a
    // statement is found by the address of its characters; the entry keeps the string, so no
    // other text can take that address while it lives.
    struct CachedStatement {
        QString sql;
        sqlite3_stmt* stmt = nullptr;
    };
    QHash<const QChar*, CachedStatement> statements_;
    std::vector<std::weak_ptr<Cursor>> cursors_;
    int transactionCount_ = 0;
    // Held from the start of a transaction, or of a write outside one, to its end.
    std::unique_ptr<WriteTurn> turn_;
};

} // namespace kelvo::engine
