#include "tests/engine/checker/Backends.h"

#include "engine/Instance.h"
#include "engine/QKelvoDriver.h"
#include "engine/ServerRoute.h"
#include "engine/pg/PgDriver.h"
#include "engine/tsql/TsqlTranslator.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <cmath>

namespace kelvo::checker {
namespace {

bool Exec(const QString& connection, const QString& sql, QString& error) {
    QSqlQuery query(QSqlDatabase::database(connection, false));
    if (query.exec(sql))
        return true;
    error = query.lastError().text();
    return false;
}

QString Written(const QVariant& value, Type type) {
    if (value.isNull())
        return kNull;
    switch (type) {
    case Type::Int:
    case Type::Money: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok ? QString::number(std::round(number * 10000) / 10000, 'f', 4) : value.toString();
    }
    case Type::Date:
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        return value.toString().replace(QLatin1Char('T'), QLatin1Char(' ')).left(23);
    default:
        return value.toString();
    }
}

// The schema script, as the program's administrator runs it.
QStringList SchemaBatches() {
    QFile script(QStringLiteral(KELVO_SOURCE_DIR "/data/kelvocrm.sql"));
    if (!script.open(QIODevice::ReadOnly))
        return {};
    QStringList batches;
    for (const QString& batch : engine::SplitBatches(QString::fromUtf8(script.readAll()))) {
        if (!batch.trimmed().isEmpty())
            batches << batch;
    }
    return batches;
}

} // namespace

std::unique_ptr<Backend> Backend::Engine() {
    engine::RegisterQtDriver();
    std::unique_ptr<Backend> backend(new Backend);
    backend->name_ = QStringLiteral("embedded engine");
    backend->instance_ = std::make_unique<QTemporaryDir>();
    backend->server_ = backend->instance_->path();
    backend->password_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    engine::Instance::Create(backend->server_, backend->password_);
    backend->database_ = QStringLiteral("checker");
    return backend;
}

std::unique_ptr<Backend> Backend::PostgreSql() {
    const QString server = qEnvironmentVariable("KELVO_TEST_SERVER");
    if (server.isEmpty())
        return nullptr;
    engine::RegisterPgDriver();
    std::unique_ptr<Backend> backend(new Backend);
    backend->name_ = QStringLiteral("PostgreSQL");
    backend->server_ = server;
    backend->password_ = qEnvironmentVariable("KELVO_TEST_PASSWORD");
    backend->database_ = QStringLiteral("checker_%1").arg(QCoreApplication::applicationPid());
    return backend;
}

bool Backend::Load(const QStringList& batches, QString& error) {
    const bool pg = instance_ == nullptr;
    const QString admin = name_ + QStringLiteral("-admin");
    {
        QSqlDatabase db = engine::AddServerDatabase(
            {server_, pg ? QStringLiteral("postgres") : QStringLiteral("master"),
             QStringLiteral("sa"), password_, 0},
            admin);
        const bool ok =
            db.open() && Exec(admin, QStringLiteral("CREATE DATABASE ") + database_, error);
        if (!db.isOpen())
            error = db.lastError().text();
        db.close();
        if (!ok) {
            QSqlDatabase::removeDatabase(admin);
            return false;
        }
    }
    QSqlDatabase::removeDatabase(admin);
    connection_ = name_;
    QSqlDatabase db = engine::AddServerDatabase(
        {server_, database_, QStringLiteral("sa"), password_, 0}, connection_);
    if (!db.open()) {
        error = db.lastError().text();
        return false;
    }
    for (const QString& batch : SchemaBatches() + batches) {
        if (Exec(connection_, batch, error))
            continue;
        // Name the statement: the data's batches hold one statement a line.
        for (const QString& line : batch.split(QLatin1Char('\n'))) {
            QString lineError;
            if (!Exec(connection_, line, lineError)) {
                error = lineError + QStringLiteral("\nin: ") + line;
                break;
            }
        }
        return false;
    }
    return true;
}

Backend::~Backend() {
    if (connection_.isEmpty())
        return;
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
    if (instance_ != nullptr)
        return; // the temporary instance goes with its folder
    const QString admin = name_ + QStringLiteral("-admin");
    {
        QSqlDatabase db = engine::AddServerDatabase(
            {server_, QStringLiteral("postgres"), QStringLiteral("sa"), password_, 0}, admin);
        QString error;
        if (db.open())
            Exec(admin, QStringLiteral("DROP DATABASE ") + database_, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(admin);
}

Rows Backend::Run(const QString& sql, const std::vector<Type>& types, bool forwardOnly) {
    ++queries_;
    Rows result;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.setForwardOnly(forwardOnly);
    if (!query.exec(sql)) {
        result.failed = true;
        result.error = query.lastError().databaseText();
        return result;
    }
    const int columns = query.record().count();
    while (query.next()) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << Written(query.value(c), c < static_cast<int>(types.size())
                                               ? types[static_cast<size_t>(c)]
                                               : Type::Text);
        result.rows.push_back(row);
    }
    if (query.lastError().isValid()) {
        result.failed = true;
        result.error = query.lastError().databaseText();
    }
    return result;
}

} // namespace kelvo::checker
