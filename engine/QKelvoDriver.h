#pragma once

#include "engine/Session.h"

#include <QSqlDriver>
#include <QSqlResult>

#include <memory>

// The engine as a Qt SQL driver named "QKELVO": QSqlDatabase::addDatabase("QKELVO") with the
// server as host name, the login as user name and the database as database name. Errors carry
// SQL Server's message number in QSqlError::nativeErrorCode() and its text in databaseText().
// Connect option: "KELVO_BUSY_TIMEOUT=<ms>", how long a writer waits for a busy database.
// The server's messages (informational lines, DBCC findings, "N percent processed." of a backup)
// reach a client that subscribes to the notification kMessageNotification, as they happen:
// payload a QVariantMap with "number", "level" (severity) and "text".

namespace kelvo::engine {

inline constexpr char kQtDriverName[] = "QKELVO";
inline constexpr char kMessageNotification[] = "KELVO_MESSAGES";

// Makes "QKELVO" available to QSqlDatabase; call once at program start (repeat calls are
// harmless).
void RegisterQtDriver();

class QKelvoDriver : public QSqlDriver {
    Q_OBJECT

public:
    explicit QKelvoDriver(QObject* parent = nullptr);
    ~QKelvoDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString& database, const QString& user, const QString& password,
              const QString& host, int port, const QString& connectOptions) override;
    void close() override;
    QSqlResult* createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QStringList tables(QSql::TableType type) const override;
    QSqlRecord record(const QString& tableName) const override;
    QString escapeIdentifier(const QString& identifier, IdentifierType type) const override;
    QString formatValue(const QSqlField& field, bool trimStrings) const override;
    QVariant handle() const override;
    bool subscribeToNotification(const QString& name) override;
    bool unsubscribeFromNotification(const QString& name) override;
    QStringList subscribedToNotifications() const override;

    // Hands a statement's message to the subscribers.
    void PostMessage(const StatementResult& result) const;

    // The connection behind the driver, or null when it is closed.
    Session* session() const { return session_.get(); }

private:
    bool TransactionStep(void (Session::*step)(), const char* what);

    std::unique_ptr<Session> session_;
    bool messagesWanted_ = false;
};

class QKelvoResult : public QSqlResult {
public:
    explicit QKelvoResult(const QKelvoDriver* driver);

protected:
    bool reset(const QString& query) override;
    bool prepare(const QString& query) override;
    bool exec() override;
    QVariant data(int column) override;
    bool isNull(int column) override;
    bool fetch(int row) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;
    QVariant lastInsertId() const override;
    bool nextResult() override;
    void detachFromResultSet() override;

private:
    bool Run(const QString& batch, const QVariantList& parameters);
    // The current row set when it was read in full; null for the cursor or past the end.
    const StatementResult* Current() const;
    bool OnCursor() const;
    bool CursorNext();
    void Clear();

    const QKelvoDriver* driver_;
    QString prepared_;
    // Row sets in batch order. A forward-only query reads its last one through cursor_, row by
    // row, instead of holding every row.
    std::vector<StatementResult> results_;
    std::shared_ptr<Cursor> cursor_;
    // Messages that came after a row set (by its index), posted when the client moves past its
    // rows, so that a subscriber sees them in the order the server sent them.
    std::vector<std::pair<size_t, StatementResult>> later_;
    size_t current_ = 0;
    qint64 rowsAffected_ = -1;
};

} // namespace kelvo::engine
