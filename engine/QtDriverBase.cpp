#include "engine/QtDriverBase.h"

#include <QDateTime>
#include <QSqlField>

namespace kelvo::engine {

QSqlError ToSqlError(const TsqlError& error, const QString& driverText, QSqlError::ErrorType type) {
    return QSqlError(driverText, error.Message(), type, QString::number(error.Number()));
}

QtDriverBase::QtDriverBase(QObject* parent) : QSqlDriver(parent) {}

bool QtDriverBase::hasFeature(DriverFeature feature) const {
    switch (feature) {
    case Transactions:
    case QuerySize:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case FinishQuery:
    case MultipleResultSets:
    case EventNotifications:
        return true;
    case NamedPlaceholders:
    case BatchOperations:
    case SimpleLocking:
    case CancelQuery:
    case LowPrecisionNumbers:
        return false;
    case LastInsertId:
        break;
    }
    return HasOwnFeature(feature);
}

bool QtDriverBase::HasOwnFeature(DriverFeature) const {
    return false;
}

QSqlResult* QtDriverBase::createResult() const {
    return new QtResultBase(this);
}

void QtDriverBase::Check(const QString&) {}

QVariant QtDriverBase::InsertedId() const {
    return {};
}

bool QtDriverBase::RunStep(TransactionStep step, const char* what) {
    if (!isOpen()) {
        setLastError(QSqlError(QString::fromLatin1(what), QStringLiteral("Driver not open"),
                               QSqlError::TransactionError));
        return false;
    }
    try {
        Transact(step);
        return true;
    } catch (const TsqlError& error) {
        setLastError(ToSqlError(error, QString::fromLatin1(what), QSqlError::TransactionError));
        return false;
    }
}

bool QtDriverBase::beginTransaction() {
    return RunStep(TransactionStep::Begin, "Unable to begin transaction");
}

bool QtDriverBase::commitTransaction() {
    return RunStep(TransactionStep::Commit, "Unable to commit transaction");
}

bool QtDriverBase::rollbackTransaction() {
    return RunStep(TransactionStep::Rollback, "Unable to roll back transaction");
}

QString QtDriverBase::escapeIdentifier(const QString& identifier, IdentifierType type) const {
    if (identifier.isEmpty() || isIdentifierEscaped(identifier, type))
        return identifier;
    QString escaped = identifier;
    escaped.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + escaped + QLatin1Char(']');
}

QString QtDriverBase::formatValue(const QSqlField& field, bool trimStrings) const {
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

bool QtDriverBase::subscribeToNotification(const QString& name) {
    if (name != QLatin1String(kMessageNotification))
        return false;
    messagesWanted_ = true;
    return true;
}

bool QtDriverBase::unsubscribeFromNotification(const QString& name) {
    if (name != QLatin1String(kMessageNotification) || !messagesWanted_)
        return false;
    messagesWanted_ = false;
    return true;
}

QStringList QtDriverBase::subscribedToNotifications() const {
    return messagesWanted_ ? QStringList{QString::fromLatin1(kMessageNotification)} : QStringList{};
}

void QtDriverBase::Report(BatchRows& rows, int number, int level, const QString& text) {
    // An empty text is a message too (PRINT ''); a null one is none.
    if (text.isNull())
        return;
    BatchMessage message{number, level, text};
    if (rows.sets.empty())
        PostMessage(message);
    else
        rows.later.emplace_back(rows.sets.size() - 1, std::move(message));
}

void QtDriverBase::PostMessage(const BatchMessage& message) {
    if (!messagesWanted_)
        return;
    const QVariantMap payload{{QStringLiteral("number"), message.number},
                              {QStringLiteral("level"), message.level},
                              {QStringLiteral("text"), message.text}};
    Q_EMIT notification(QString::fromLatin1(kMessageNotification), QSqlDriver::SelfSource, payload);
}

QtResultBase::QtResultBase(const QtDriverBase* driver) : QSqlResult(driver) {}

QtDriverBase* QtResultBase::Driver() const {
    // Running a batch changes the connection's state; Qt hands a result its driver as const.
    return const_cast<QtDriverBase*>(static_cast<const QtDriverBase*>(driver()));
}

void QtResultBase::Clear() {
    sets_.clear();
    later_.clear();
    current_ = 0;
    rowsAffected_ = -1;
    setAt(QSql::BeforeFirstRow);
    setSelect(false);
    setActive(false);
}

ResultRows* QtResultBase::Current() const {
    return current_ < sets_.size() ? sets_[current_].get() : nullptr;
}

bool QtResultBase::Run(const QString& batch, const QVariantList& values) {
    Clear();
    QtDriverBase* driver = Driver();
    if (!driver->isOpen()) {
        setLastError(QSqlError(QStringLiteral("Unable to execute statement"),
                               QStringLiteral("Driver not open"), QSqlError::ConnectionError));
        return false;
    }
    try {
        BatchRows rows = driver->RunBatch(batch, values, isForwardOnly());
        sets_ = std::move(rows.sets);
        later_ = std::move(rows.later);
        rowsAffected_ = rows.rowsAffected;
    } catch (const TsqlError& error) {
        sets_.clear();
        setLastError(ToSqlError(error, QStringLiteral("Unable to execute statement"),
                                error.Number() == 102 ? QSqlError::StatementError
                                                      : QSqlError::UnknownError));
        return false;
    }
    setLastError(QSqlError());
    setSelect(Current() != nullptr);
    setActive(true);
    return true;
}

bool QtResultBase::reset(const QString& query) {
    return Run(query, {});
}

bool QtResultBase::prepare(const QString& query) {
    Clear();
    prepared_ = query;
    // A statement the back end cannot read fails at prepare time.
    try {
        if (Driver()->isOpen())
            Driver()->Check(query);
    } catch (const TsqlError& error) {
        setLastError(ToSqlError(error, QStringLiteral("Unable to prepare statement"),
                                QSqlError::StatementError));
        return false;
    }
    return true;
}

bool QtResultBase::exec() {
    return Run(prepared_, boundValues());
}

QVariant QtResultBase::data(int column) {
    const ResultRows* rows = Current();
    if (rows == nullptr || at() < 0)
        return {};
    return rows->Value(at(), column);
}

bool QtResultBase::isNull(int column) {
    const ResultRows* rows = Current();
    return rows == nullptr || at() < 0 || rows->IsNull(at(), column);
}

bool QtResultBase::Fetch(ResultRows& rows, int row) {
    try {
        return rows.Fetch(row);
    } catch (const TsqlError& error) {
        setLastError(
            ToSqlError(error, QStringLiteral("Unable to fetch row"), QSqlError::UnknownError));
        return false;
    }
}

bool QtResultBase::fetch(int row) {
    ResultRows* rows = Current();
    if (rows == nullptr || row < 0 || !Fetch(*rows, row))
        return false;
    setAt(row);
    return true;
}

bool QtResultBase::fetchFirst() {
    return fetch(0);
}

bool QtResultBase::fetchLast() {
    ResultRows* rows = Current();
    if (rows == nullptr)
        return false;
    if (rows->Size() >= 0)
        return rows->Size() > 0 && fetch(rows->Size() - 1);
    // A cursor: read to its end.
    int row = at() < 0 ? -1 : at();
    while (Fetch(*rows, row + 1))
        ++row;
    if (row < 0 || lastError().isValid())
        return false;
    setAt(row);
    return true;
}

int QtResultBase::size() {
    const ResultRows* rows = Current();
    return rows == nullptr ? -1 : rows->Size();
}

int QtResultBase::numRowsAffected() {
    return static_cast<int>(rowsAffected_);
}

QSqlRecord QtResultBase::record() const {
    const ResultRows* rows = Current();
    return rows == nullptr ? QSqlRecord() : rows->Record();
}

QVariant QtResultBase::lastInsertId() const {
    return Driver()->isOpen() ? Driver()->InsertedId() : QVariant();
}

bool QtResultBase::nextResult() {
    if (current_ >= sets_.size())
        return false;
    for (const auto& [after, message] : later_) {
        if (after == current_)
            Driver()->PostMessage(message);
    }
    ++current_;
    setAt(QSql::BeforeFirstRow);
    const bool more = Current() != nullptr;
    setSelect(more);
    return more;
}

void QtResultBase::detachFromResultSet() {
    sets_.clear();
    later_.clear();
    current_ = 0;
}

} // namespace kelvo::engine
