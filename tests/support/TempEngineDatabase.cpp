#include "tests/support/TempEngineDatabase.h"

#include "data/DataBaseOperateADOUnit.h"
#include "engine/Instance.h"
#include "engine/QKelvoDriver.h"
#include "engine/ServerRoute.h"
#include "engine/pg/PgDriver.h"
#include "engine/tsql/TsqlTranslator.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/PasswordHashUnit.h"
#include "shell/frmServerSetLogicUnit.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The test program's engine instance. A database that could not be dropped (a connection
// outlived its test) retires the instance, so that the next test starts clean in a new one.
struct TSharedInstance {
    QTemporaryDir dir;
    QString password;
};

// KELVO_TEST_SERVER names a PostgreSQL server ("pg:<socket folder>,<port>") that the tests use
// instead of an engine instance, with the login "sa" and the password KELVO_TEST_PASSWORD.
QString SharedServer() {
    return qEnvironmentVariable("KELVO_TEST_SERVER");
}

std::unique_ptr<TSharedInstance>& SharedInstance() {
    static std::unique_ptr<TSharedInstance> instance;
    return instance;
}

const TSharedInstance& Instance() {
    std::unique_ptr<TSharedInstance>& instance = SharedInstance();
    if (!instance) {
        kelvo::engine::RegisterQtDriver();
        kelvo::engine::RegisterPgDriver();
        instance = std::make_unique<TSharedInstance>();
        if (!SharedServer().isEmpty()) {
            instance->password = qEnvironmentVariable("KELVO_TEST_PASSWORD");
            return *instance;
        }
        // Characters that an OLE DB connection string must quote.
        instance->password =
            QStringLiteral("pw;'") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        kelvo::engine::Instance::Create(instance->dir.path(), instance->password);
    }
    return *instance;
}

QSqlDatabase OpenQt(const QString& name, const QString& server, const QString& database,
                    const QString& password) {
    QSqlDatabase db = kelvo::engine::AddServerDatabase(
        {server, database, QStringLiteral("sa"), password, 0}, name);
    if (!db.open())
        ADD_FAILURE() << db.lastError().text().toStdString();
    return db;
}

// Runs one statement in master on a connection of its own; returns the server's text on failure.
QString ExecInMaster(const QString& name, const QString& server, const QString& password,
                     const QString& sql) {
    QString error;
    {
        QSqlDatabase master =
            OpenQt(name, server,
                   SharedServer().isEmpty() ? QStringLiteral("master") : QStringLiteral("postgres"),
                   password);
        QSqlQuery query(master);
        if (!query.exec(sql))
            error = query.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

bool Run(QSqlQuery& query, const QString& sql, const QVariantMap& params) {
    if (params.isEmpty())
        return query.exec(sql);
    query.prepare(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        query.bindValue(it.key(), it.value());
    return query.exec();
}

} // namespace

TTempEngineDatabase::TTempEngineDatabase(TSchema schema)
    : server_(SharedServer().isEmpty() ? Instance().dir.path() : SharedServer()),
      password_(Instance().password),
      connectionName_(QStringLiteral("temp-engine-") +
                      QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    const QString error = ExecInMaster(connectionName_ + QStringLiteral("-master"), server_,
                                       password_, QStringLiteral("CREATE DATABASE ") + Database());
    if (!error.isEmpty()) {
        ADD_FAILURE() << "one test database at a time: " << error.toStdString();
        return;
    }
    created_ = true;
    OpenQt(connectionName_, server_, Database(), password_);
    if (schema == TSchema::Empty)
        return;
    QFile script(QStringLiteral(KELVO_SOURCE_DIR "/data/kelvocrm.sql"));
    if (!script.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "schema script missing";
        return;
    }
    for (const QString& batch : kelvo::engine::SplitBatches(QString::fromUtf8(script.readAll())))
        if (!batch.trimmed().isEmpty())
            Exec(batch);
}

TTempEngineDatabase::~TTempEngineDatabase() {
    QSqlDatabase::database(connectionName_, false).close();
    QSqlDatabase::removeDatabase(connectionName_);
    if (!created_)
        return;
    const QString error = ExecInMaster(connectionName_ + QStringLiteral("-master"), server_,
                                       password_, QStringLiteral("DROP DATABASE ") + Database());
    if (!error.isEmpty()) {
        ADD_FAILURE() << "a connection outlived the test database: " << error.toStdString();
        SharedInstance().reset();
    }
}

bool TTempEngineDatabase::OnSharedServer() {
    return !SharedServer().isEmpty();
}

QString TTempEngineDatabase::Database() {
    // Test programs share one PostgreSQL server: each has a database of its own.
    if (OnSharedServer())
        return QStringLiteral("kelvocrm_%1").arg(QCoreApplication::applicationPid());
    return QStringLiteral("kelvocrm");
}

QString TTempEngineDatabase::ConnectionString() const {
    return BuildConnectionString(Server(), Database(), User(), password_);
}

void TTempEngineDatabase::StoreSettings() const {
    TfrmServerSetData data;
    data.Server = Server();
    data.DataBase = Database();
    data.User = User();
    data.Password = password_;
    data.Section = QStringLiteral("Kelvo客户管理");
    const TGobalVariableApp keys;
    StoreServerSettings(keys.ServerSetKey, data);
}

void TTempEngineDatabase::Exec(const QString& sql, const QVariantMap& params) {
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    if (!Run(query, sql, params))
        ADD_FAILURE() << query.lastError().text().toStdString() << "\n" << sql.toStdString();
}

QString TTempEngineDatabase::Scalar(const QString& sql, const QVariantMap& params) {
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    if (!Run(query, sql, params) || !query.next()) {
        ADD_FAILURE() << query.lastError().text().toStdString() << "\n" << sql.toStdString();
        return {};
    }
    return query.value(0).toString();
}

void TTempEngineDatabase::AddUser(const QString& code, const QString& name, const QString& password,
                                  const QString& role) {
    Exec(QStringLiteral("insert into Bs_User (cUserCode, cUserName, cPwd, cRoleName) "
                        "values (:code, :name, :pwd, :role)"),
         {{QStringLiteral(":code"), code},
          {QStringLiteral(":name"), name},
          {QStringLiteral(":pwd"), HashPassword(password)},
          {QStringLiteral(":role"), role}});
}

void TTempEngineDatabase::GrantPower(const QString& userCode, const QString& powerCode) {
    Exec(QStringLiteral("insert into BS_UserPower (cUserCode, cPowerCode) values (:u, :p)"),
         {{QStringLiteral(":u"), userCode}, {QStringLiteral(":p"), powerCode}});
}

TTestGlobals::TTestGlobals() {
    GobalVariable = new TGobalVariableApp();
}

TTestGlobals::TTestGlobals(const TTempEngineDatabase& db) : TTestGlobals() {
    GobalVariable->LoginServer = db.Server();
    GobalVariable->LoginDataBase = db.Database();
    GobalVariable->LoginDBUser = db.User();
    GobalVariable->LoginDBPwd = db.Password();
    GobalVariable->LoginConnectionString = GobalVariable->GetLoginConnectionString();
    GobalVariable->BusinessAC->ConnectLogin();
}

TTestGlobals::~TTestGlobals() {
    delete GobalVariable;
    GobalVariable = nullptr;
}

void TTestGlobals::BreakLogin() {
    GobalVariable->LoginServer.clear();
    GobalVariable->LoginConnectionString = GobalVariable->GetLoginConnectionString();
}
