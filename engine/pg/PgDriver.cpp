#include "engine/pg/PgDriver.h"

#include "engine/pg/PgCatalog.h"
#include "engine/pg/PgErrors.h"
#include "engine/pg/PgRuntime.h"
#include "engine/tsql/ServerClock.h"
#include "engine/tsql/TsqlTranslator.h"

#include <QDateTime>
#include <QSqlError>

#include <libpq-fe.h>

#include <cstring>

namespace kelvo::engine {
namespace {

const QString kCanonical = QString::fromLatin1(pg::kDateTimeFormat);

// The translator writes positional parameters as ?N; PostgreSQL reads $N. Quoted texts, quoted
// names and dollar-quoted bodies are left alone.
QByteArray WithDollarParameters(const QString& sql) {
    QString out;
    out.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype start = i;
            i = ClosingQuote(sql, i);
            out += QStringView(sql).mid(start, i - start + 1);
        } else if (c == QLatin1Char('?') && i + 1 < sql.size() && sql[i + 1].isDigit()) {
            out += QLatin1Char('$');
        } else {
            out += c;
        }
    }
    return out.toUtf8();
}

QMetaType TypeOf(ValueKind kind, Oid oid) {
    switch (kind) {
    case ValueKind::Int:
        return QMetaType(QMetaType::Int);
    case ValueKind::LongLong:
        return QMetaType(QMetaType::LongLong);
    case ValueKind::Double:
        return QMetaType(QMetaType::Double);
    case ValueKind::DateTime:
        return QMetaType(QMetaType::QDateTime);
    case ValueKind::Text:
        return QMetaType(QMetaType::QString);
    case ValueKind::Blob:
        return QMetaType(QMetaType::QByteArray);
    case ValueKind::Unknown:
        break;
    }
    switch (oid) {
    case 20:
        return QMetaType(QMetaType::LongLong);
    case 21:
    case 23:
        return QMetaType(QMetaType::Int);
    case 700:
    case 701:
    case 1700:
        return QMetaType(QMetaType::Double);
    case 17:
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

// The places column c shows: as the translator typed it, else a numeric column's declared scale.
int PlacesOf(const TranslatedStatement& statement, int c, int columns, const PGresult* result) {
    if (statement.columnPlaces.size() == columns)
        return statement.columnPlaces[c];
    const int modifier = PQfmod(result, c);
    return PQftype(result, c) == 1700 && modifier >= 4 ? (modifier - 4) & 0xffff : -1;
}

// A bound value as PostgreSQL reads it: text, typed by where it is used; bytes in binary.
struct Parameter {
    QByteArray data;
    bool null = false;
    bool binary = false;
};

Parameter ParameterOf(const QVariant& value) {
    Parameter p;
    if (value.isNull()) {
        p.null = true;
        return p;
    }
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        p.data = value.toDateTime().toString(kCanonical).toUtf8();
        break;
    case QMetaType::QDate:
        p.data = value.toDate().toString(Qt::ISODate).toUtf8();
        break;
    case QMetaType::Bool:
        p.data = value.toBool() ? "1" : "0";
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        p.data = QByteArray::number(value.toDouble(), 'g', 17);
        break;
    case QMetaType::QByteArray:
        p.data = value.toByteArray();
        p.binary = true;
        break;
    default:
        p.data = value.toString().toUtf8();
        break;
    }
    return p;
}

// Prepared statements a connection keeps before it lets them all go.
constexpr int kMaxPrepared = 200;

bool IsConnectionLost(PGconn* connection) {
    return PQstatus(connection) == CONNECTION_BAD;
}

TsqlError ConnectionLost(PGconn* connection) {
    return TsqlError(10054, QStringLiteral("A transport-level error has occurred: the connection "
                                           "to the server was lost (%1).")
                                .arg(QString::fromUtf8(PQerrorMessage(connection)).trimmed()));
}

} // namespace

void RegisterPgDriver() {
    RegisterDriverClass<pg::PgDriver>(kPgDriverName);
}

namespace pg {

PgDriver::PgDriver(QObject* parent) : QtDriverBase(parent) {}

PgDriver::~PgDriver() {
    close();
}

bool PgDriver::open(const QString& database, const QString& user, const QString& password,
                    const QString& host, int port, const QString& connectOptions) {
    close();
    QByteArray timeout = "15";
    for (const QString& option : connectOptions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = option.trimmed();
        if (trimmed.startsWith(QLatin1String("connect_timeout=")))
            timeout = trimmed.mid(16).toUtf8();
    }
    // Keywords and values apart: nothing in a value can add another setting.
    const QByteArray values[] = {
        host.toUtf8(), port > 0 ? QByteArray::number(port) : QByteArray(), database.toUtf8(),
        user.toUtf8(), password.toUtf8(), timeout, "kelvo", "UTF8",
        // Literals are emitted with a backslash as a plain character: a server configured
        // otherwise would read one before a quote as an escape and let a value become SQL. As a
        // connection option, it holds for every session, a reset one included.
        "-c standard_conforming_strings=on"};
    const char* keys[] = {"host",
                          "port",
                          "dbname",
                          "user",
                          "password",
                          "connect_timeout",
                          "application_name",
                          "client_encoding",
                          "options",
                          nullptr};
    const char* pointers[10] = {};
    for (int i = 0; i < 9; ++i)
        pointers[i] = values[i].isEmpty() ? nullptr : values[i].constData();
    connection_ = PQconnectdbParams(keys, pointers, 0);
    user_ = user;
    try {
        if (PQstatus(connection_) != CONNECTION_OK) {
            const QString message = QString::fromUtf8(PQerrorMessage(connection_)).trimmed();
            if (message.contains(QLatin1String("authentication failed")) ||
                message.contains(QLatin1String("role \"")))
                throw TsqlError(18456, QStringLiteral("Login failed for user '%1'.").arg(user));
            if (message.contains(QLatin1String("database \"")))
                throw TsqlError(4060, QStringLiteral("Cannot open database \"%1\" requested by "
                                                     "the login. The login failed.")
                                          .arg(database));
            throw TsqlError(53, QStringLiteral("A network-related error occurred while "
                                               "establishing a connection to the server: %1")
                                    .arg(message));
        }
        PQclear(PQexec(connection_, "SET client_min_messages = warning"));
        EnsureRuntime(connection_);
    } catch (const TsqlError& error) {
        PQfinish(connection_);
        connection_ = nullptr;
        setLastError(ToSqlError(error, QStringLiteral("Unable to open database"),
                                QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }
    catalog_ = std::make_unique<PgCatalog>(connection_);
    clockSent_.clear();
    setOpen(true);
    setOpenError(false);
    return true;
}

void PgDriver::close() {
    if (connection_ != nullptr) {
        PQfinish(connection_);
        connection_ = nullptr;
    }
    catalog_.reset();
    prepared_.clear();
    inTransaction_ = false;
    if (isOpen())
        setOpen(false);
}

QVariant PgDriver::handle() const {
    return QVariant::fromValue(static_cast<void*>(connection_));
}

void PgDriver::Transact(TransactionStep step) {
    RunBatch(step == TransactionStep::Begin    ? QStringLiteral("BEGIN TRANSACTION")
             : step == TransactionStep::Commit ? QStringLiteral("COMMIT TRANSACTION")
                                               : QStringLiteral("ROLLBACK TRANSACTION"),
             {}, false);
}

void PgDriver::Reconnect() {
    // Work of a transaction that the server lost cannot go on silently.
    if (inTransaction_) {
        inTransaction_ = false;
        throw ConnectionLost(connection_);
    }
    PQreset(connection_);
    if (IsConnectionLost(connection_))
        throw ConnectionLost(connection_);
    PQclear(PQexec(connection_, "SET client_min_messages = warning"));
    catalog_->Invalidate();
    clockSent_.clear();
    prepared_.clear();
}

PGresult* PgDriver::RunPrepared(const QByteArray& sql, int count, const char* const* data,
                                const int* lengths, const int* formats, bool guarded) {
    if (const QByteArray name = prepared_.value(sql); !name.isEmpty()) {
        PGresult* result =
            PQexecPrepared(connection_, name.constData(), count, data, lengths, formats, 0);
        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        // A table it reads changed its columns since: prepared again below.
        if (state == nullptr || std::strcmp(state, "0A000") != 0)
            return result;
        PQclear(result);
        if (guarded)
            PQclear(PQexec(connection_, "ROLLBACK TO SAVEPOINT kelvo_statement"));
        PQclear(PQexec(connection_, ("DEALLOCATE " + name).constData()));
        prepared_.remove(sql);
    }
    if (prepared_.size() >= kMaxPrepared) {
        PQclear(PQexec(connection_, "DEALLOCATE ALL"));
        prepared_.clear();
    }
    const QByteArray name = "kelvo_" + QByteArray::number(++preparedCount_);
    PGresult* made = PQprepare(connection_, name.constData(), sql.constData(), count, nullptr);
    if (PQresultStatus(made) != PGRES_COMMAND_OK)
        return made;
    PQclear(made);
    prepared_.insert(sql, name);
    return PQexecPrepared(connection_, name.constData(), count, data, lengths, formats, 0);
}

BatchRows PgDriver::RunBatch(const QString& batch, const QVariantList& values, bool) {
    if (connection_ == nullptr)
        throw TsqlError(0, QStringLiteral("Driver not open"));
    if (IsConnectionLost(connection_))
        Reconnect();
    // A stopped server clock (tests) reaches GETDATE() on the server.
    const std::optional<QDateTime> fixed = FixedServerNow();
    const QString clock = fixed ? fixed->toString(kCanonical) : QString();
    if (clock != clockSent_) {
        const QByteArray text = clock.toUtf8();
        const char* params[] = {text.constData()};
        PQclear(PQexecParams(connection_, "SELECT set_config('kelvo.now', $1, false)", 1, nullptr,
                             params, nullptr, nullptr, 0));
        clockSent_ = clock;
    }
    auto statements = TranslateBatchCached(batch, catalog_.get(), SqlDialect::PostgreSql);
    BatchRows sets;
    qsizetype nextValue = 0;
    auto exec = [&](const TranslatedStatement& statement, const QByteArray& sql,
                    const std::vector<Parameter>& parameters) {
        std::vector<const char*> data;
        std::vector<int> lengths;
        std::vector<int> formats;
        for (const Parameter& p : parameters) {
            data.push_back(p.null ? nullptr : p.data.constData());
            lengths.push_back(static_cast<int>(p.data.size()));
            formats.push_back(p.binary ? 1 : 0);
        }
        // SQL Server undoes a failed statement and keeps its transaction; PostgreSQL would end
        // it, so each statement in a transaction has a savepoint to return to.
        const bool guarded = inTransaction_ && statement.kind >= StatementKind::Select &&
                             statement.kind <= StatementKind::CreateFunction;
        if (guarded)
            PQclear(PQexec(connection_, "SAVEPOINT kelvo_statement"));
        // Without parameters a text may hold several statements (a table and its trigger).
        PGresult* result =
            statement.kind == StatementKind::Select
                ? RunPrepared(sql, static_cast<int>(parameters.size()), data.data(), lengths.data(),
                              formats.data(), guarded)
            : parameters.empty()
                ? PQexec(connection_, sql.constData())
                : PQexecParams(connection_, sql.constData(), static_cast<int>(parameters.size()),
                               nullptr, data.data(), lengths.data(), formats.data(), 0);
        const ExecStatusType status = PQresultStatus(result);
        if (guarded && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK))
            PQclear(PQexec(connection_, "RELEASE SAVEPOINT kelvo_statement"));
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            if (IsConnectionLost(connection_)) {
                PQclear(result);
                inTransaction_ = false;
                throw ConnectionLost(connection_);
            }
            const TsqlError error = PgError(result, QString::fromUtf8(PQerrorMessage(connection_)),
                                            *catalog_, &statement);
            PQclear(result);
            if (guarded)
                PQclear(PQexec(connection_, "ROLLBACK TO SAVEPOINT kelvo_statement"));
            throw error;
        }
        return result;
    };
    for (size_t index = 0; index < statements->size(); ++index) {
        const TranslatedStatement& statement = (*statements)[index];
        // @@ROWCOUNT: what the statement before returned or changed; 0 after any other command.
        qint64 rows = 0;
        if (statement.readsRowCount) {
            const QByteArray count = QByteArray::number(rowCount_);
            const char* params[] = {count.constData()};
            PQclear(PQexecParams(connection_, "SELECT set_config('kelvo.rowcount', $1, false)", 1,
                                 nullptr, params, nullptr, nullptr, 0));
        }
        switch (statement.kind) {
        case StatementKind::Select:
        case StatementKind::Insert:
        case StatementKind::Update:
        case StatementKind::Delete: {
            std::vector<Parameter> parameters;
            for (qsizetype i = 0; i < statement.parameterNames.size(); ++i)
                parameters.push_back(ParameterOf(values.value(nextValue++)));
            PGresult* result = exec(statement, WithDollarParameters(statement.sqlite), parameters);
            if (PQresultStatus(result) == PGRES_TUPLES_OK) {
                auto set = std::make_unique<PgRowSet>();
                set->result.reset(result, PQclear);
                const int columns = PQnfields(result);
                for (int c = 0; c < columns; ++c) {
                    set->names << (statement.columnNames.size() == columns
                                       ? statement.columnNames[c]
                                       : QString::fromUtf8(PQfname(result, c)));
                    set->types << TypeOf(statement.columnTypes.size() == columns
                                             ? statement.columnTypes[c]
                                             : ValueKind::Unknown,
                                         PQftype(result, c));
                    set->places << PlacesOf(statement, c, columns, result);
                }
                set->rowCount = PQntuples(result);
                rows = set->rowCount;
                sets.sets.push_back(std::move(set));
            } else {
                rows = QByteArray(PQcmdTuples(result)).toLongLong();
                sets.rowsAffected = rows;
                PQclear(result);
            }
            break;
        }
        case StatementKind::CreateTable:
        case StatementKind::CreateIndex:
        case StatementKind::DropTable: {
            QStringList parts{statement.sqlite};
            parts += statement.sqliteAfter;
            // One transaction: a table is there with its comments and trigger, or not at all.
            PQclear(exec(statement,
                         (inTransaction_
                              ? parts.join(QLatin1String(";\n"))
                              : QLatin1String("BEGIN;\n") + parts.join(QLatin1String(";\n")) +
                                    QLatin1String(";\nCOMMIT"))
                             .toUtf8(),
                         {}));
            // The statements after a definition read it (a column's type decides how a value
            // is stored); the batch's statements keep their numbering.
            catalog_->Invalidate();
            statements = TranslateBatchCached(batch, catalog_.get(), SqlDialect::PostgreSql);
            break;
        }
        case StatementKind::CreateFunction:
            if (statement.objectName.compare(QLatin1String("KELVO_Fn_GetPy"),
                                             Qt::CaseInsensitive) != 0)
                throw TsqlError(50000, QStringLiteral("CREATE FUNCTION %1: only the pinyin "
                                                      "function is available on this server.")
                                           .arg(statement.objectName));
            PQclear(exec(statement,
                         "CREATE OR REPLACE FUNCTION udf_kelvo_fn_getpy(t text) RETURNS text "
                         "LANGUAGE sql STABLE AS $$ SELECT kelvo_getpy(t) $$",
                         {}));
            break;
        case StatementKind::Begin:
            if (!inTransaction_)
                PQclear(exec(statement, "BEGIN", {}));
            inTransaction_ = true;
            break;
        case StatementKind::Commit:
        case StatementKind::Rollback:
            if (inTransaction_) {
                inTransaction_ = false;
                PQclear(exec(statement,
                             statement.kind == StatementKind::Commit ? "COMMIT" : "ROLLBACK", {}));
            } else {
                throw TsqlError(statement.kind == StatementKind::Commit ? 3902 : 3903,
                                statement.kind == StatementKind::Commit
                                    ? QStringLiteral("The COMMIT TRANSACTION request has no "
                                                     "corresponding BEGIN TRANSACTION.")
                                    : QStringLiteral("The ROLLBACK TRANSACTION request has no "
                                                     "corresponding BEGIN TRANSACTION."));
            }
            break;
        case StatementKind::SetOption:
            break;
        case StatementKind::CreateDatabase:
        case StatementKind::DropDatabase:
            // Outside any transaction, as PostgreSQL requires.
            PQclear(exec(statement,
                         (statement.kind == StatementKind::CreateDatabase
                              ? QStringLiteral("CREATE DATABASE %1")
                              : QStringLiteral("DROP DATABASE %1 WITH (FORCE)"))
                             .arg(QLatin1Char('"') +
                                  statement.objectName.toLower().replace(QLatin1Char('"'),
                                                                         QLatin1String("\"\"")) +
                                  QLatin1Char('"'))
                             .toUtf8(),
                         {}));
            break;
        default:
            throw TsqlError(50000, QStringLiteral("This command is not available on a "
                                                  "PostgreSQL server (%1).")
                                       .arg(statement.objectName));
        }
        rowCount_ = rows;
    }
    return sets;
}

} // namespace pg
} // namespace kelvo::engine
