#include "engine/QKelvoDriver.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <sqlite3.h>

#include <mutex>

Q_DECLARE_OPAQUE_POINTER(sqlite3*)
Q_DECLARE_METATYPE(sqlite3*)

namespace kelvo::engine {
namespace {

QSqlError ToSqlError(const TsqlError& error, const QString& driverText, QSqlError::ErrorType type) {
    return QSqlError(driverText, error.Message(), type, QString::number(error.Number()));
}

class DriverCreator : public QSqlDriverCreatorBase {
public:
    QSqlDriver* createObject() const override { return new QKelvoDriver; }
};

QMetaType ColumnMetaType(QMetaType::Type type) {
    return QMetaType(static_cast<int>(type));
}

} // namespace

void RegisterQtDriver() {
    static std::once_flag once;
    std::call_once(once, [] {
        QSqlDatabase::registerSqlDriver(QString::fromLatin1(kQtDriverName), new DriverCreator);
    });
}

QKelvoDriver::QKelvoDriver(QObject* parent) : QSqlDriver(parent) {}

QKelvoDriver::~QKelvoDriver() = default;

bool QKelvoDriver::hasFeature(DriverFeature feature) const {
    switch (feature) {
    case Transactions:
    case QuerySize:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LastInsertId:
    case FinishQuery:
    case MultipleResultSets:
    case EventNotifications:
        return true;
    case LowPrecisionNumbers:
    case NamedPlaceholders:
    case BatchOperations:
    case SimpleLocking:
    case CancelQuery:
        return false;
    }
    return false;
}

bool QKelvoDriver::open(const QString& database, const QString& user, const QString& password,
                        const QString& host, int, const QString& connectOptions) {
    if (isOpen())
        close();
    Session::Options options;
    for (const QString& option : connectOptions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = option.section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = option.section(QLatin1Char('='), 1).trimmed();
        bool ok = false;
        const int number = value.toInt(&ok);
        if (name.compare(QLatin1String("KELVO_BUSY_TIMEOUT"), Qt::CaseInsensitive) == 0 && ok &&
            number >= 0) {
            options.busyTimeoutMs = number;
        } else {
            setLastError(QSqlError(QStringLiteral("Unable to open database"),
                                   QStringLiteral("Unknown connect option '%1'.").arg(option),
                                   QSqlError::ConnectionError));
            setOpenError(true);
            return false;
        }
    }
    try {
        session_ = Session::Open(host, user, password, database, options);
    } catch (const TsqlError& error) {
        setLastError(ToSqlError(error, QStringLiteral("Unable to open database"),
                                QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }
    setOpen(true);
    setOpenError(false);
    return true;
}

void QKelvoDriver::close() {
    session_.reset();
    setOpen(false);
    setOpenError(false);
}

QSqlResult* QKelvoDriver::createResult() const {
    return new QKelvoResult(this);
}

bool QKelvoDriver::TransactionStep(void (Session::*step)(), const char* what) {
    if (!session_) {
        setLastError(QSqlError(QString::fromLatin1(what), QStringLiteral("Driver not open"),
                               QSqlError::TransactionError));
        return false;
    }
    try {
        (session_.get()->*step)();
        return true;
    } catch (const TsqlError& error) {
        setLastError(ToSqlError(error, QString::fromLatin1(what), QSqlError::TransactionError));
        return false;
    }
}

bool QKelvoDriver::beginTransaction() {
    return TransactionStep(&Session::BeginTransaction, "Unable to begin transaction");
}

bool QKelvoDriver::commitTransaction() {
    return TransactionStep(&Session::CommitTransaction, "Unable to commit transaction");
}

bool QKelvoDriver::rollbackTransaction() {
    return TransactionStep(&Session::RollbackTransaction, "Unable to roll back transaction");
}

QStringList QKelvoDriver::tables(QSql::TableType type) const {
    if (!session_)
        return {};
    QStringList names;
    try {
        if (type & QSql::Tables)
            names << session_->UserTables(false);
        if (type & QSql::Views)
            names << session_->UserTables(true);
    } catch (const TsqlError&) {
        return {};
    }
    return names;
}

QSqlRecord QKelvoDriver::record(const QString& tableName) const {
    QSqlRecord record;
    if (!session_)
        return record;
    QString table = tableName;
    if (isIdentifierEscaped(table, TableName))
        table = stripDelimiters(table, TableName);
    try {
        for (const ResultColumn& column : session_->TableColumns(table))
            record.append(QSqlField(column.name, ColumnMetaType(column.type), table));
    } catch (const TsqlError&) {
        return {};
    }
    return record;
}

QString QKelvoDriver::escapeIdentifier(const QString& identifier, IdentifierType type) const {
    if (identifier.isEmpty() || isIdentifierEscaped(identifier, type))
        return identifier;
    QString escaped = identifier;
    escaped.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + escaped + QLatin1Char(']');
}

QString QKelvoDriver::formatValue(const QSqlField& field, bool trimStrings) const {
    if (field.isNull())
        return QStringLiteral("NULL");
    switch (field.metaType().id()) {
    case QMetaType::QString: {
        QString text = field.value().toString();
        if (trimStrings) {
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
        }
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QStringLiteral("N'") + text + QLatin1Char('\'');
    }
    case QMetaType::QDateTime:
        return QLatin1Char('\'') +
               field.value().toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
               QLatin1Char('\'');
    case QMetaType::QDate:
        return QLatin1Char('\'') + field.value().toDate().toString(QStringLiteral("yyyy-MM-dd")) +
               QLatin1Char('\'');
    default:
        return QSqlDriver::formatValue(field, trimStrings);
    }
}

QVariant QKelvoDriver::handle() const {
    return session_ ? QVariant::fromValue(session_->Handle()) : QVariant();
}

bool QKelvoDriver::subscribeToNotification(const QString& name) {
    if (name != QLatin1String(kMessageNotification))
        return false;
    messagesWanted_ = true;
    return true;
}

bool QKelvoDriver::unsubscribeFromNotification(const QString& name) {
    if (name != QLatin1String(kMessageNotification) || !messagesWanted_)
        return false;
    messagesWanted_ = false;
    return true;
}

QStringList QKelvoDriver::subscribedToNotifications() const {
    return messagesWanted_ ? QStringList{QString::fromLatin1(kMessageNotification)} : QStringList{};
}

void QKelvoDriver::PostMessage(const StatementResult& result) const {
    if (!messagesWanted_ || result.message.isEmpty())
        return;
    const QVariantMap payload{{QStringLiteral("number"), result.messageNumber},
                              {QStringLiteral("level"), result.messageLevel},
                              {QStringLiteral("text"), result.message}};
    // The signal belongs to the driver object, which a const result only sees as const.
    Q_EMIT const_cast<QKelvoDriver*>(this)->notification(QString::fromLatin1(kMessageNotification),
                                                         QSqlDriver::SelfSource, payload);
}

QKelvoResult::QKelvoResult(const QKelvoDriver* driver) : QSqlResult(driver), driver_(driver) {}

void QKelvoResult::Clear() {
    results_.clear();
    cursor_.reset();
    later_.clear();
    current_ = 0;
    rowsAffected_ = -1;
    setAt(QSql::BeforeFirstRow);
    setSelect(false);
    setActive(false);
}

const StatementResult* QKelvoResult::Current() const {
    return current_ < results_.size() ? &results_[current_] : nullptr;
}

bool QKelvoResult::OnCursor() const {
    return current_ == results_.size() && cursor_ != nullptr;
}

bool QKelvoResult::CursorNext() {
    try {
        return cursor_->Next();
    } catch (const TsqlError& error) {
        setLastError(
            ToSqlError(error, QStringLiteral("Unable to fetch row"), QSqlError::UnknownError));
        return false;
    }
}

bool QKelvoResult::Run(const QString& batch, const QVariantList& parameters) {
    Clear();
    Session* session = driver_->session();
    if (session == nullptr) {
        setLastError(QSqlError(QStringLiteral("Unable to execute statement"),
                               QStringLiteral("Driver not open"), QSqlError::ConnectionError));
        return false;
    }
    auto sink = [this](StatementResult&& result) {
        if (results_.empty()) {
            driver_->PostMessage(result);
        } else if (!result.message.isEmpty()) {
            StatementResult message;
            message.message = result.message;
            message.messageNumber = result.messageNumber;
            message.messageLevel = result.messageLevel;
            later_.emplace_back(results_.size() - 1, std::move(message));
        }
        if (result.rowsAffected >= 0)
            rowsAffected_ = result.rowsAffected;
        if (result.hasRowSet)
            results_.push_back(std::move(result));
    };
    try {
        if (isForwardOnly())
            cursor_ = session->ExecuteStreaming(batch, parameters, sink);
        else
            session->Execute(batch, parameters, sink);
    } catch (const TsqlError& error) {
        results_.clear();
        cursor_.reset();
        setLastError(ToSqlError(error, QStringLiteral("Unable to execute statement"),
                                error.Number() == 102 ? QSqlError::StatementError
                                                      : QSqlError::UnknownError));
        return false;
    }
    setLastError(QSqlError());
    setSelect(Current() != nullptr || OnCursor());
    setActive(true);
    return true;
}

bool QKelvoResult::reset(const QString& query) {
    return Run(query, {});
}

bool QKelvoResult::prepare(const QString& query) {
    Clear();
    prepared_ = query;
    // Translate now, so that a statement the engine cannot read fails at prepare time.
    try {
        if (Session* session = driver_->session())
            session->Check(query);
    } catch (const TsqlError& error) {
        setLastError(ToSqlError(error, QStringLiteral("Unable to prepare statement"),
                                QSqlError::StatementError));
        return false;
    }
    return true;
}

bool QKelvoResult::exec() {
    return Run(prepared_, boundValues());
}

QVariant QKelvoResult::data(int column) {
    if (at() < 0)
        return {};
    if (OnCursor())
        return cursor_->Row().value(column);
    const StatementResult* result = Current();
    if (result == nullptr || static_cast<size_t>(at()) >= result->rows.size() || column < 0 ||
        column >= result->columns.size())
        return {};
    return result->rows[static_cast<size_t>(at())][column];
}

bool QKelvoResult::isNull(int column) {
    return data(column).isNull();
}

bool QKelvoResult::fetch(int row) {
    if (OnCursor()) {
        // Forward only: the next row is the only one to move to.
        if (row != at() + 1 || !CursorNext())
            return false;
        setAt(row);
        return true;
    }
    const StatementResult* result = Current();
    if (result == nullptr || row < 0 || static_cast<size_t>(row) >= result->rows.size())
        return false;
    setAt(row);
    return true;
}

bool QKelvoResult::fetchFirst() {
    if (OnCursor() && at() != QSql::BeforeFirstRow)
        return false;
    return fetch(0);
}

bool QKelvoResult::fetchLast() {
    if (OnCursor()) {
        int row = at() < 0 ? -1 : at();
        while (CursorNext())
            ++row;
        if (row < 0 || lastError().isValid())
            return false;
        setAt(row);
        return true;
    }
    const StatementResult* result = Current();
    return result != nullptr && !result->rows.empty() &&
           fetch(static_cast<int>(result->rows.size()) - 1);
}

int QKelvoResult::size() {
    const StatementResult* result = Current();
    return result == nullptr ? -1 : static_cast<int>(result->rows.size());
}

int QKelvoResult::numRowsAffected() {
    return static_cast<int>(rowsAffected_);
}

QSqlRecord QKelvoResult::record() const {
    QSqlRecord record;
    const QList<ResultColumn>* columns = nullptr;
    if (OnCursor())
        columns = &cursor_->Columns();
    else if (const StatementResult* result = Current())
        columns = &result->columns;
    if (columns != nullptr) {
        for (const ResultColumn& column : *columns)
            record.append(QSqlField(column.name, ColumnMetaType(column.type)));
    }
    return record;
}

QVariant QKelvoResult::lastInsertId() const {
    Session* session = driver_->session();
    return session == nullptr ? QVariant() : QVariant(session->LastInsertId());
}

bool QKelvoResult::nextResult() {
    if (current_ >= results_.size())
        return false;
    for (const auto& [after, message] : later_) {
        if (after == current_)
            driver_->PostMessage(message);
    }
    ++current_;
    setAt(QSql::BeforeFirstRow);
    const bool more = Current() != nullptr || OnCursor();
    setSelect(more);
    return more;
}

void QKelvoResult::detachFromResultSet() {
    results_.clear();
    cursor_.reset();
    later_.clear();
    current_ = 0;
}

} // namespace kelvo::engine
