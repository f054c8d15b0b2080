#pragma once

#include "engine/pg/PgResult.h"

#include <QHash>

#include <memory>

typedef struct pg_conn PGconn;

// A PostgreSQL server as a Qt SQL driver named "QKELVOPG" that speaks T-SQL: each batch is
// translated by the engine's front end into PostgreSQL (with the runtime of kelvo-postgres.sql,
// installed on the first connection) and PostgreSQL's errors come back with SQL Server's numbers
// in nativeErrorCode() and its texts in databaseText(), as the embedded engine's driver gives
// them. Host: a host name or a Unix socket folder; connect option "connect_timeout=<seconds>".
// A connection the server dropped is opened again by the next statement outside a transaction.

namespace kelvo::engine {

inline constexpr char kPgDriverName[] = "QKELVOPG";

// Makes "QKELVOPG" available to QSqlDatabase; repeat calls are harmless.
void RegisterPgDriver();

namespace pg {

class PgCatalog;

class PgDriver : public QtDriverBase {
    Q_OBJECT

public:
    explicit PgDriver(QObject* parent = nullptr);
    ~PgDriver() override;

    bool open(const QString& database, const QString& user, const QString& password,
              const QString& host, int port, const QString& connectOptions) override;
    void close() override;
    QVariant handle() const override;

    BatchRows RunBatch(const QString& batch, const QVariantList& values, bool forwardOnly) override;

protected:
    void Transact(TransactionStep step) override;

private:
    void Reconnect();
    // A query run as a statement prepared on the server, so that a list read again is not
    // planned again; the result as PQexecParams gives it. guarded: the query runs after the
    // savepoint kelvo_statement.
    pg_result* RunPrepared(const QByteArray& sql, int count, const char* const* data,
                           const int* lengths, const int* formats, bool guarded);

    PGconn* connection_ = nullptr;
    std::unique_ptr<PgCatalog> catalog_;
    QString user_;
    QString clockSent_;
    qint64 rowCount_ = 0; // @@ROWCOUNT
    bool inTransaction_ = false;
    QHash<QByteArray, QByteArray> prepared_; // text -> name of its prepared statement
    int preparedCount_ = 0;
};

} // namespace pg
} // namespace kelvo::engine
