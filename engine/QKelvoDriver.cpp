#include "engine/QKelvoDriver.h"

#include <QSqlField>

#include <sqlite3.h>

Q_DECLARE_OPAQUE_POINTER(sqlite3*)
Q_DECLARE_METATYPE(sqlite3*)

namespace kelvo::engine {
namespace {

QMetaType ColumnMetaType(QMetaType::Type type) {
    return QMetaType(static_cast<int>(type));
}

QSqlRecord RecordOf(const QList<ResultColumn>& columns, const QString& table = {}) {
    QSqlRecord record;
    for (const ResultColumn& column : columns) {
        QSqlField field(column.name, ColumnMetaType(column.type), table);
        field.setPrecision(column.places);
        record.append(field);
    }
    return record;
}

// A row set read in full.
class HeldRows : public ResultRows {
public:
    explicit HeldRows(StatementResult&& result) : result_(std::move(result)) {}

    QSqlRecord Record() const override { return RecordOf(result_.columns); }
    int Size() const override { return static_cast<int>(result_.rows.size()); }
    bool Fetch(int row) override { return row < Size(); }
    QVariant Value(int row, int column) const override {
        if (row >= Size() || column < 0 || column >= result_.columns.size())
            return {};
        return result_.rows[static_cast<size_t>(row)][column];
    }

private:
    StatementResult result_;
};

// The last row set of a forward-only query, read row by row instead of held whole.
class CursorRows : public ResultRows {
public:
    explicit CursorRows(std::shared_ptr<Cursor> cursor) : cursor_(std::move(cursor)) {}

    QSqlRecord Record() const override { return RecordOf(cursor_->Columns()); }
    int Size() const override { return -1; }
    bool Fetch(int row) override {
        if (row != at_ + 1 || !cursor_->Next())
            return false;
        at_ = row;
        return true;
    }
    QVariant Value(int, int column) const override { return cursor_->Row().value(column); }

private:
    std::shared_ptr<Cursor> cursor_;
    int at_ = -1;
};

} // namespace

void RegisterQtDriver() {
    RegisterDriverClass<QKelvoDriver>(kQtDriverName);
}

QKelvoDriver::QKelvoDriver(QObject* parent) : QtDriverBase(parent) {}

QKelvoDriver::~QKelvoDriver() = default;

bool QKelvoDriver::HasOwnFeature(DriverFeature feature) const {
    return feature == LastInsertId;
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

void QKelvoDriver::Transact(TransactionStep step) {
    switch (step) {
    case TransactionStep::Begin:
        session_->BeginTransaction();
        break;
    case TransactionStep::Commit:
        session_->CommitTransaction();
        break;
    case TransactionStep::Rollback:
        session_->RollbackTransaction();
        break;
    }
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
    if (!session_)
        return {};
    QString table = tableName;
    if (isIdentifierEscaped(table, TableName))
        table = stripDelimiters(table, TableName);
    try {
        return RecordOf(session_->TableColumns(table), table);
    } catch (const TsqlError&) {
        return {};
    }
}

QVariant QKelvoDriver::handle() const {
    return session_ ? QVariant::fromValue(session_->Handle()) : QVariant();
}

BatchRows QKelvoDriver::RunBatch(const QString& batch, const QVariantList& values,
                                 bool forwardOnly) {
    BatchRows rows;
    auto sink = [this, &rows](StatementResult&& result) {
        Report(rows, result.messageNumber, result.messageLevel, result.message);
        if (result.rowsAffected >= 0)
            rows.rowsAffected = result.rowsAffected;
        if (result.hasRowSet)
            rows.sets.push_back(std::make_unique<HeldRows>(std::move(result)));
    };
    if (forwardOnly) {
        if (auto cursor = session_->ExecuteStreaming(batch, values, sink))
            rows.sets.push_back(std::make_unique<CursorRows>(std::move(cursor)));
    } else {
        session_->Execute(batch, values, sink);
    }
    return rows;
}

void QKelvoDriver::Check(const QString& batch) {
    session_->Check(batch);
}

QVariant QKelvoDriver::InsertedId() const {
    return session_->LastInsertId();
}

} // namespace kelvo::engine
