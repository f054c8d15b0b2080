#include "tests/data/TestDatabase.h"

#include "data/DataBaseOperateADOUnit.h"
#include "shell/GobalVariableAppUnit.h"

#include "engine/Instance.h"
#include "engine/QKelvoDriver.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

const QString kSaPassword = QStringLiteral("Test-pw;'1");

// One engine instance for the whole test program: creating one hashes a password, which is slow
// on purpose. Each test database is a database of its own in it.
const QString& InstanceDir() {
    static QTemporaryDir dir;
    static const QString path = [] {
        kelvo::engine::RegisterQtDriver();
        const QString instance = dir.filePath(QStringLiteral("instance"));
        kelvo::engine::Instance::Create(instance, kSaPassword);
        return instance;
    }();
    return path;
}

QString NextDatabaseName() {
    static int counter = 0;
    return QStringLiteral("kelvotest%1").arg(++counter);
}

} // namespace

TTestDatabase::TTestDatabase() : database_(NextDatabaseName()) {
    TADOConnection master;
    master.ConnectionString =
        BuildConnectionString(Server(), QStringLiteral("master"), User(), Password());
    master.Open();
    QSqlQuery create(master.Database());
    if (!create.exec(QStringLiteral("CREATE DATABASE [%1]").arg(database_)))
        ADD_FAILURE() << create.lastError().text().toStdString();
    create.finish();
    connection_.ConnectionString = ConnectionString();
    connection_.Open();
}

TTestDatabase::~TTestDatabase() = default;

QString TTestDatabase::Server() const {
    return InstanceDir();
}

QString TTestDatabase::Database() const {
    return database_;
}

QString TTestDatabase::User() const {
    return QStringLiteral("sa");
}

QString TTestDatabase::Password() const {
    return kSaPassword;
}

QString TTestDatabase::ConnectionString() const {
    return BuildConnectionString(Server(), Database(), User(), Password());
}

void TTestDatabase::Exec(const QString& sql) {
    QSqlQuery query(connection_.Database());
    ASSERT_TRUE(query.exec(sql)) << query.lastError().text().toStdString() << "\n"
                                 << sql.toStdString();
}

QString TTestDatabase::Scalar(const QString& sql) {
    QSqlQuery query(connection_.Database());
    if (!query.exec(sql) || !query.next()) {
        ADD_FAILURE() << query.lastError().text().toStdString() << "\n" << sql.toStdString();
        return {};
    }
    return query.value(0).toString();
}

TTestGlobals::TTestGlobals(const TTestDatabase& db) {
    GobalVariable = new TGobalVariableApp();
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
