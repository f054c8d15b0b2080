#pragma once

#include "engine/QtDriverBase.h"
#include "engine/Session.h"

#include <memory>

// The engine as a Qt SQL driver named "QKELVO": QSqlDatabase::addDatabase("QKELVO") with the
// server as host name, the login as user name and the database as database name. Errors carry
// SQL Server's message number in QSqlError::nativeErrorCode() and its text in databaseText().
// Connect option: "KELVO_BUSY_TIMEOUT=<ms>", how long a writer waits for a busy database.
// The server's messages reach a client that subscribes to kMessageNotification.

namespace kelvo::engine {

inline constexpr char kQtDriverName[] = "QKELVO";

// Makes "QKELVO" available to QSqlDatabase; call once at program start (repeat calls are
// harmless).
void RegisterQtDriver();

class QKelvoDriver : public QtDriverBase {
    Q_OBJECT

public:
    explicit QKelvoDriver(QObject* parent = nullptr);
    ~QKelvoDriver() override;

    bool open(const QString& database, const QString& user, const QString& password,
              const QString& host, int port, const QString& connectOptions) override;
    void close() override;
    QStringList tables(QSql::TableType type) const override;
    QSqlRecord record(const QString& tableName) const override;
    QVariant handle() const override;

    BatchRows RunBatch(const QString& batch, const QVariantList& values, bool forwardOnly) override;
    void Check(const QString& batch) override;
    QVariant InsertedId() const override;

    // The connection behind the driver, or null when it is closed.
    Session* session() const { return session_.get(); }

protected:
    bool HasOwnFeature(DriverFeature feature) const override;
    void Transact(TransactionStep step) override;

private:
    std::unique_ptr<Session> session_;
};

} // namespace kelvo::engine
