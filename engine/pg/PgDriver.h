#pragma once

#include "engine/pg/PgResult.h"

#include <QHash>
#include <QSqlDriver>

#include <memory>
#include <vector>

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

class PgDriver : public QSqlDriver {
    Q_OBJECT

public:
    explicit PgDriver(QObject* parent = nullptr);
    ~PgDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString& database, const QString& user, const QString& password,
              const QString& host, int port, const QString& connectOptions) override;
    void close() override;
    QSqlResult* createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QVariant handle() const override;

    // Runs a T-SQL batch with its positional values; the row sets in batch order. Throws
    // TsqlError.
    std::vector<PgRowSet> Run(const QString& batch, const QVariantList& values);

private:
    bool Command(const char* sql, const char* what);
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
