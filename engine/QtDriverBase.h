#pragma once

#include "engine/tsql/TsqlTranslator.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariantList>

#include <memory>
#include <mutex>
#include <vector>

// What every Qt SQL driver of the engine shares, whatever runs the T-SQL behind it: the result
// set's row handling, transactions, identifier quoting and literals as T-SQL writes them, the
// server's messages as notifications, and SQL Server's error numbers in
// QSqlError::nativeErrorCode(). A back end adds how it connects and how it runs a batch.

namespace kelvo::engine {

// The notification that carries the server's messages (informational lines, DBCC findings,
// "N percent processed." of a backup) as they happen: payload a QVariantMap with "number",
// "level" (severity) and "text".
inline constexpr char kMessageNotification[] = "KELVO_MESSAGES";

QSqlError ToSqlError(const TsqlError& error, const QString& driverText, QSqlError::ErrorType type);

// Makes a driver class available to QSqlDatabase under a name; repeat calls are harmless.
template <typename Driver> void RegisterDriverClass(const char* name) {
    static std::once_flag once;
    std::call_once(once, [name] {
        QSqlDatabase::registerSqlDriver(QString::fromLatin1(name), new QSqlDriverCreator<Driver>);
    });
}

// One row set of a batch as the Qt result reads it.
class ResultRows {
public:
    virtual ~ResultRows() = default;

    virtual QSqlRecord Record() const = 0;
    // The number of rows, or -1 while they are still coming (a forward-only cursor).
    virtual int Size() const = 0;
    // Makes `row` the current one: any row of a row set read in full, only the next one of a
    // cursor. Throws TsqlError.
    virtual bool Fetch(int row) = 0;
    // A value of the current row `row`; an invalid QVariant out of range.
    virtual QVariant Value(int row, int column) const = 0;
    virtual bool IsNull(int row, int column) const { return Value(row, column).isNull(); }
};

// An informational message of a statement, such as DBCC's closing line.
struct BatchMessage {
    int number = 0;
    int level = 0;
    QString text;
};

// What a batch gave: its row sets in batch order and the last count of rows it changed.
struct BatchRows {
    std::vector<std::unique_ptr<ResultRows>> sets;
    qint64 rowsAffected = -1;
    // Messages that came after a row set (by its index): posted when the client moves past its
    // rows, so that a subscriber sees them in the order the server sent them.
    std::vector<std::pair<size_t, BatchMessage>> later;
};

class QtDriverBase : public QSqlDriver {
    Q_OBJECT

public:
    enum class TransactionStep { Begin, Commit, Rollback };

    explicit QtDriverBase(QObject* parent = nullptr);

    bool hasFeature(DriverFeature feature) const override;
    QSqlResult* createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QString escapeIdentifier(const QString& identifier, IdentifierType type) const override;
    QString formatValue(const QSqlField& field, bool trimStrings) const override;
    bool subscribeToNotification(const QString& name) override;
    bool unsubscribeFromNotification(const QString& name) override;
    QStringList subscribedToNotifications() const override;

    // Runs a batch with its positional values. forwardOnly: the last row set may be read row
    // by row as the caller moves on. Throws TsqlError.
    virtual BatchRows RunBatch(const QString& batch, const QVariantList& values,
                               bool forwardOnly) = 0;
    // Fails with TsqlError when the back end cannot read the statement, before it runs.
    virtual void Check(const QString& batch);
    virtual QVariant InsertedId() const;

protected:
    // The features a back end has beyond the ones all share.
    virtual bool HasOwnFeature(DriverFeature feature) const;
    // Throws TsqlError.
    virtual void Transact(TransactionStep step) = 0;
    // A statement's message of the batch being run: to the subscribers now when no row set came
    // before it, otherwise once the client has read that row set. Nothing when it is empty.
    void Report(BatchRows& rows, int number, int level, const QString& text);

private:
    friend class QtResultBase;
    void PostMessage(const BatchMessage& message);

    bool RunStep(TransactionStep step, const char* what);

    bool messagesWanted_ = false;
};

class QtResultBase : public QSqlResult {
public:
    explicit QtResultBase(const QtDriverBase* driver);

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
    bool Run(const QString& batch, const QVariantList& values);
    ResultRows* Current() const;
    bool Fetch(ResultRows& rows, int row);
    void Clear();

    QtDriverBase* Driver() const;

    QString prepared_;
    std::vector<std::unique_ptr<ResultRows>> sets_;
    std::vector<std::pair<size_t, BatchMessage>> later_;
    size_t current_ = 0;
    qint64 rowsAffected_ = -1;
};

} // namespace kelvo::engine
