#include "data/AdoConnectionUnit.h"
#include "data/AdoQueryUnit.h"
#include "data/DataBaseOperateADOUnit.h"
#include "engine/PasswordHash.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/NeedsServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempEngineDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

// Several workstations on one PostgreSQL server (the cluster that KELVO_TEST_SERVER names).

namespace {

bool OnSharedServer() {
    return TTempEngineDatabase::OnSharedServer();
}

TEST(SharedServer, TwoWorkstationsAtOnceGetDistinctCodesAndLoseNothing) {
    if (!OnSharedServer())
        GTEST_SKIP() << kNeedsPostgresServer;
    TTempEngineDatabase db;
    const QString start = db.TempPath(QStringLiteral("start"));
    constexpr int kEach = 15;
    QProcess workstations[2];
    for (int i = 0; i < 2; ++i) {
        workstations[i].start(QStringLiteral(SHARED_SERVER_CHILD),
                              {db.Server(), db.Database(), db.Password(),
                               QStringLiteral("user%1").arg(i + 1), QString::number(kEach), start});
        ASSERT_TRUE(workstations[i].waitForStarted());
    }
    {
        QFile go(start);
        ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    }
    QSet<QString> codes;
    for (QProcess& workstation : workstations) {
        ASSERT_TRUE(workstation.waitForFinished(240000));
        EXPECT_EQ(workstation.exitCode(), 0) << workstation.readAllStandardError().toStdString();
        for (const QByteArray& line : workstation.readAllStandardOutput().split('\n')) {
            if (line.startsWith("customer "))
                codes.insert(QString::fromUtf8(line.mid(9)));
        }
    }
    EXPECT_EQ(codes.size(), 2 * kEach);
    EXPECT_EQ(db.Scalar(QStringLiteral("select count(*) from Bs_Customer")),
              QString::number(2 * kEach));
    EXPECT_EQ(db.Scalar(QStringLiteral("select count(distinct cCusCode) from Bs_Customer")),
              QString::number(2 * kEach));
    EXPECT_EQ(db.Scalar(QStringLiteral("select count(*) from Bs_UserCustomer")),
              QString::number(2 * kEach));
    EXPECT_EQ(db.Scalar(QStringLiteral("select count(distinct cPlanCode) from CRM_PlanMemo")),
              QString::number(2 * kEach));
}

// A cluster of the test's own, which it restarts under a working connection.
class OwnCluster {
public:
    OwnCluster()
        : folder_(
              QStringLiteral("/tmp/kelvo-pg-restart-%1").arg(QCoreApplication::applicationPid())) {
        started_ = Script(QStringLiteral("start")) == 0;
    }
    ~OwnCluster() { Script(QStringLiteral("stop")); }
    OwnCluster(const OwnCluster&) = delete;
    OwnCluster& operator=(const OwnCluster&) = delete;

    bool Started() const { return started_; }
    QString Server() const { return QStringLiteral("pg:%1,5432").arg(folder_); }
    static QString Password() { return QStringLiteral("restart;pw"); }
    int Script(const QString& action) {
        return QProcess::execute(QStringLiteral(PG_CLUSTER_SCRIPT), {action, folder_, Password()});
    }

private:
    QString folder_;
    bool started_ = false;
};

TEST(SharedServer, ARestartFailsOneActionWithTheMessageAndTheNextReconnects) {
    if (!OnSharedServer())
        GTEST_SKIP() << kNeedsPostgresServer;
    OwnCluster cluster;
    ASSERT_TRUE(cluster.Started());
    TMessageRecorder messages;
    TADOConnection connection;
    ReConnect(connection, BuildConnectionString(cluster.Server(), QStringLiteral("postgres"),
                                                QStringLiteral("sa"), OwnCluster::Password()));
    TADOQuery query(&connection);
    EXPECT_TRUE(ExecuteSql(query, QStringLiteral("select 1 as one"), true));

    ASSERT_EQ(cluster.Script(QStringLiteral("restart")), 0);
    EXPECT_THROW(ExecuteSql(query, QStringLiteral("select 2 as two"), true), EAbort);
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("SQL语句执行错误")});

    messages.Clear();
    EXPECT_TRUE(ExecuteSql(query, QStringLiteral("select 3 as three"), true));
    EXPECT_EQ(query.FieldByName(QStringLiteral("three")).AsString(), QStringLiteral("3"));
    EXPECT_TRUE(messages.Texts().isEmpty());
}

// The administrator's way of setting up a server: an empty database, then the schema and demo
// scripts through kelvosql from a workstation.
TEST(SharedServer, KelvosqlFillsAnEmptyDatabaseWithTheSchemaAndTheDemo) {
    if (!OnSharedServer())
        GTEST_SKIP() << kNeedsPostgresServer;
    TTempEngineDatabase db{TTempEngineDatabase::TSchema::Empty};
    const auto kelvosql = [&db](QStringList arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SQLCMDPASSWORD"), db.Password());
        process.setProcessEnvironment(environment);
        arguments = QStringList{QStringLiteral("-S"), db.Server(),  QStringLiteral("-U"), db.User(),
                                QStringLiteral("-d"), db.Database()} +
                    arguments;
        process.start(QStringLiteral(KELVOSQL_PATH), arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    const QString data = QStringLiteral(KELVO_SOURCE_DIR "/data/");
    kelvosql({QStringLiteral("-b"), QStringLiteral("-i"), data + QStringLiteral("kelvocrm.sql")});
    const QString hash = QStringLiteral("=") + kelvo::engine::HashPassword(QStringLiteral("demo"));
    kelvosql({QStringLiteral("-b"), QStringLiteral("-i"),
              data + QStringLiteral("kelvocrm-demo.sql"), QStringLiteral("-v"),
              QStringLiteral("ADMIN_PWD_HASH") + hash, QStringLiteral("USER1_PWD_HASH") + hash,
              QStringLiteral("USER2_PWD_HASH") + hash});
    const QString counts = kelvosql(
        {QStringLiteral("-h"), QStringLiteral("-1"), QStringLiteral("-W"), QStringLiteral("-s"),
         QStringLiteral(","), QStringLiteral("-Q"),
         QStringLiteral("SET NOCOUNT ON SELECT (SELECT count(*) FROM Bs_User), (SELECT count(*) "
                        "FROM Bs_Customer WHERE cCusName <> ''), dbo.KELVO_Fn_GetPy(N'北京')")});
    const QStringList values = counts.trimmed().split(QLatin1Char(','));
    ASSERT_EQ(values.size(), 3) << counts.toStdString();
    EXPECT_EQ(values[0], QStringLiteral("3"));
    EXPECT_GT(values[1].toInt(), 0);
    EXPECT_EQ(values[2], QStringLiteral("BJ"));
}

} // namespace
