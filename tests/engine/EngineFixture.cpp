/*
 * Backs EngineTest with one engine instance per suite in a temporary directory, created once with
 * the sa password, and one database per test, created through master and named after the test.
 * Connect opens engine Sessions to that database. OpenQt opens QSqlDatabase connections through
 * the registered Qt driver and records their names so TearDown can close and remove them. Run
 * turns a TsqlError into a test failure, and ErrorOf turns it into an error number.
 */
#include "EngineFixture.h"

#include "engine/Instance.h"

#include <QUuid>

using namespace kelvo::engine;

std::unique_ptr<QTemporaryDir> EngineTest::dir_;

void EngineTest::SetUpTestSuite() {
    RegisterQtDriver();
    // The directory, and with it the instance, lives until TearDownTestSuite resets it, so every
    // test in the suite shares one instance.
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    Instance::Create(InstanceDir(), QString::fromUtf8(kSaPassword));
}

void EngineTest::TearDownTestSuite() {
    dir_.reset();
}

QString EngineTest::InstanceDir() {
    return dir_->path() + QStringLiteral("/instance");
}

QString EngineTest::Server() {
    return InstanceDir();
}

void EngineTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // For example, suite DurabilityTest and test TwoProcessesWriteAtOnce give
    // db_DurabilityTest_TwoProcessesWriteAtOnce; parameterised names contain '/', which becomes
    // '_'. Test names are unique within a suite, so each test gets a database of its own.
    database_ =
        QStringLiteral("db_%1_%2")
            .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()))
            .replace(QLatin1Char('/'), QLatin1Char('_'));
    auto master = Connect(QStringLiteral("master"));
    master->Execute(QStringLiteral("CREATE DATABASE [%1]").arg(database_));
}

void EngineTest::TearDown() {
    for (const QString& name : std::as_const(qtConnections_)) {
        // Passing false stops database() from opening the connection just so it can be closed; the
        // name is removed only after the close.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

std::unique_ptr<Session> EngineTest::Connect(const QString& database) const {
    return Session::Open(Server(), QStringLiteral("sa"), QString::fromUtf8(kSaPassword),
                         database.isNull() ? database_ : database);
}

QSqlDatabase EngineTest::OpenQt(const QString& connectOptions) {
    // A UUID name keeps several OpenQt connections within one test apart.
    const QString name = QUuid::createUuid().toString();
    qtConnections_ << name;
    QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(kQtDriverName), name);
    db.setHostName(Server());
    db.setUserName(QStringLiteral("sa"));
    db.setPassword(QString::fromUtf8(kSaPassword));
    db.setDatabaseName(database_);
    db.setConnectOptions(connectOptions);
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    return db;
}

std::vector<StatementResult> EngineTest::Run(Session& session, const QString& batch,
                                             const QVariantList& parameters) {
    try {
        return session.Execute(batch, parameters);
    } catch (const TsqlError& error) {
        ADD_FAILURE() << "Msg " << error.Number() << ": " << error.Message().toStdString()
                      << "\n in: " << batch.toStdString();
        // ADD_FAILURE does not stop the test, so callers get an empty vector and carry on.
        return {};
    }
}

int EngineTest::ErrorOf(Session& session, const QString& batch) {
    try {
        session.Execute(batch);
    } catch (const TsqlError& error) {
        return error.Number();
    }
    return 0;
}
