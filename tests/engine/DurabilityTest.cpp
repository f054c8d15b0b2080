/*
 * Runs EngineTestChild processes against each test's database and checks what they left behind,
 * reading it through a fresh connection. StartChild passes the child its mode, the server and the
 * database, then any extra arguments, and hands over the password in the environment. The tests
 * read the child's stdout lines ("ready", "asking", batch numbers) to learn how far it has got
 * before they kill it, release it or wait for it. Batches counts rows per batch and also runs
 * SQLite's integrity check, so every test that calls it fails on a damaged file too.
 * WriteQueueTest adds an arrivals table whose identity column records the order in which writers
 * got to write.
 */
#include "EngineFixture.h"

#include <QProcess>
#include <QThread>

#include <sqlite3.h>

#include <map>
#include <vector>

using namespace kelvo::engine;

// Other processes against the same database: killed in the middle of work, or writing at once.
class DurabilityTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto session = Connect();
        Run(*session, QStringLiteral("CREATE TABLE t (batch int NOT NULL, n int NOT NULL)"));
    }

    // The child's argv is the mode, then the server and database, then the rest, matching the
    // positions EngineTestChild reads (args[1] to args[5]); arguments must hold at least the mode.
    std::unique_ptr<QProcess> StartChild(const QStringList& arguments) {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KELVO_TEST_PASSWORD"), QString::fromUtf8(kSaPassword));
        child->setProcessEnvironment(environment);
        child->start(QStringLiteral(ENGINE_TEST_CHILD),
                     QStringList{arguments[0], Server(), database_} + arguments.mid(1));
        EXPECT_TRUE(child->waitForStarted());
        return child;
    }

    // Rows per batch, read through a fresh connection.
    std::map<int, int> Batches() {
        auto session = Connect();
        std::map<int, int> rows;
        const auto results =
            Run(*session, QStringLiteral("SELECT batch, count(*) FROM t GROUP BY batch"));
        for (const QVariantList& row : results.at(0).rows)
            rows[row[0].toInt()] = row[1].toInt();
        char* error = nullptr;
        std::string check;
        // Goes below the engine to the SQLite handle; the callback appends the first column of
        // each result row, so a sound file gives exactly "ok" and any problem rows make the text
        // differ.
        sqlite3_exec(
            session->Handle(), "PRAGMA main.integrity_check",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) += values[0];
                return 0;
            },
            &check, &error);
        sqlite3_free(error);
        EXPECT_EQ(check, "ok");
        return rows;
    }
};

TEST_F(DurabilityTest, KilledInsideATransactionLeavesNothingOfIt) {
    // In hold mode the child opens a transaction, inserts 500 rows into batch -1, prints "ready"
    // and sleeps, so the kill lands while that transaction is still open and none of its rows may
    // survive.
    auto child = StartChild({QStringLiteral("hold")});
    ASSERT_TRUE(child->waitForReadyRead(30000));
    ASSERT_EQ(child->readLine().trimmed(), QByteArray("ready"));
    child->kill();
    child->waitForFinished();
    EXPECT_TRUE(Batches().empty());
    // The database takes writes again at once: the dead writer's lock went with it.
    auto session = Connect();
    Run(*session, QStringLiteral("INSERT INTO t (batch, n) VALUES (0, 0)"));
}

TEST_F(DurabilityTest, KilledBetweenCommitsKeepsEveryCommittedBatchWhole) {
    auto child = StartChild({QStringLiteral("commit")});
    QByteArray output;
    int last = 0;
    // The child prints each batch number only after that batch commits; reading stops once it
    // reports 15, or once stdout stays silent for 30 s.
    while (last < 15 && child->waitForReadyRead(30000)) {
        output += child->readAll();
        // Only the last printed number counts: with output "1\n2\n3\n", last is 3.
        last = output.trimmed().split('\n').last().toInt();
    }
    child->kill();
    child->waitForFinished();
    // Without this, lines written before the kill but not yet read would be missed, and last would
    // lag behind what was reported committed.
    output += child->readAll();
    last = output.trimmed().split('\n').last().toInt();
    ASSERT_GE(last, 15);

    const std::map<int, int> batches = Batches();
    // Batches 1..last were reported as committed, so each of them must be present.
    for (int batch = 1; batch <= last; ++batch)
        EXPECT_TRUE(batches.count(batch)) << "committed batch " << batch << " lost";
    // A batch committed after the last printed number may also be present; whatever is there must
    // hold all 20 rows, because each batch is one transaction.
    for (const auto& [batch, rows] : batches)
        EXPECT_EQ(rows, 20) << "batch " << batch << " is partial";
}

TEST_F(DurabilityTest, TwoProcessesWriteAtOnce) {
    constexpr int kRows = 200;
    // In write mode each child inserts rows n = 1..200 with its tag as the batch, every tenth row
    // inside an explicit transaction, so 200 rows per tag means neither process lost a write to
    // the other.
    auto first = StartChild({QStringLiteral("write"), QStringLiteral("1"), QString::number(kRows)});
    auto second =
        StartChild({QStringLiteral("write"), QStringLiteral("2"), QString::number(kRows)});
    for (QProcess* child : {first.get(), second.get()}) {
        ASSERT_TRUE(child->waitForFinished(120000));
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardError().toStdString();
    }
    const std::map<int, int> batches = Batches();
    EXPECT_EQ(batches, (std::map<int, int>{{1, kRows}, {2, kRows}}));
}

TEST_F(DurabilityTest, TenWritersEachGetTheirTurnAndNoneGivesUp) {
    constexpr int kWriters = 10;
    constexpr int kTransactions = 20;
    std::vector<std::unique_ptr<QProcess>> writers;
    // Each writer runs 20 transactions of five rows into batch tag * 1000 + n; for example, writer
    // 3's seventh transaction is batch 3007. Counts stay below 1000 so batches from different
    // writers never share a number.
    for (int tag = 1; tag <= kWriters; ++tag)
        writers.push_back(StartChild({QStringLiteral("transactions"), QString::number(tag),
                                      QString::number(kTransactions)}));
    for (const auto& child : writers) {
        // No writer waits for ever: the bound only ends a hung test.
        ASSERT_TRUE(child->waitForFinished(600000));
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardError().toStdString();
    }
    // Every transaction whole: five rows in each of its batches, no batch missing.
    std::map<int, int> expected;
    for (int tag = 1; tag <= kWriters; ++tag) {
        for (int n = 1; n <= kTransactions; ++n)
            expected[tag * 1000 + n] = 5;
    }
    EXPECT_EQ(Batches(), expected);
}

// Writers queued behind one that keeps its transaction open until the test lets it commit.
class WriteQueueTest : public DurabilityTest {
protected:
    void SetUp() override {
        DurabilityTest::SetUp();
        auto session = Connect();
        // AutoId grows with each insert, so ordering by it gives the order in which the waiting
        // writers finally wrote.
        Run(*session, QStringLiteral("CREATE TABLE arrivals (AutoId int IDENTITY(1,1) NOT NULL, "
                                     "who int NOT NULL)"));
    }

    std::unique_ptr<QProcess> Holder() {
        // holduntil opens a transaction, inserts five rows into batch -1, prints "ready", and
        // commits only after it reads a line from stdin.
        auto holder = StartChild({QStringLiteral("holduntil")});
        EXPECT_TRUE(holder->waitForReadyRead(30000));
        EXPECT_EQ(holder->readLine().trimmed(), QByteArray("ready"));
        return holder;
    }

    // A writer that has asked for its turn; `lockTimeoutMs` < 0 keeps the default wait.
    std::unique_ptr<QProcess> Asker(int who, int lockTimeoutMs = -1) {
        QStringList arguments{QStringLiteral("insert"), QString::number(who)};
        if (lockTimeoutMs >= 0)
            arguments << QString::number(lockTimeoutMs);
        // "asking" is printed before the INSERT is sent, so when this returns the child may not
        // yet be queued behind the holder.
        auto asker = StartChild(arguments);
        EXPECT_TRUE(asker->waitForReadyRead(30000));
        EXPECT_EQ(asker->readLine().trimmed(), QByteArray("asking"));
        return asker;
    }

    static void ExpectSuccess(QProcess& child) {
        // The bound only ends a hung test.
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    }

    static void Release(QProcess& holder) {
        // The line lets the holder's getline return so it commits; closing the channel also ends
        // its input, and after that it must exit 0.
        holder.write("commit\n");
        holder.closeWriteChannel();
        ExpectSuccess(holder);
    }

    std::vector<int> Arrivals() {
        auto session = Connect();
        std::vector<int> who;
        const auto results =
            Run(*session, QStringLiteral("SELECT who FROM arrivals ORDER BY AutoId"));
        for (const QVariantList& row : results.at(0).rows)
            who.push_back(row[0].toInt());
        return who;
    }
};

TEST_F(WriteQueueTest, WritersWaitAsLongAsTheirLockTimeoutAllows) {
    auto holder = Holder();
    auto unbounded = Asker(1);
    auto patient = Asker(2, 60000);
    auto hasty = Asker(3, 1000);

    // With a 1000 ms lock timeout, hasty gives up while the holder still owns its transaction; the
    // child catches the TsqlError, prints "Msg <number>:" on stderr and exits 1.
    ASSERT_TRUE(hasty->waitForFinished(120000));
    EXPECT_EQ(hasty->exitCode(), 1);
    EXPECT_TRUE(hasty->readAllStandardError().startsWith("Msg 1222:"));

    // Longer than any fixed timeout a writer used to give up after.
    QThread::sleep(7);
    Release(*holder);
    ExpectSuccess(*unbounded);
    ExpectSuccess(*patient);
    // Hasty's row never arrives, and the holder's five rows are batch -1.
    EXPECT_EQ(Arrivals(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Batches(), (std::map<int, int>{{-1, 5}}));
}

TEST_F(WriteQueueTest, WaitingWritersAreServedInTheOrderTheyAsked) {
    auto holder = Holder();
    std::vector<std::unique_ptr<QProcess>> askers;
    for (int who = 1; who <= 5; ++who) {
        askers.push_back(Asker(who));
        // Time to join the queue before the next one asks.
        QThread::msleep(500);
    }
    Release(*holder);
    for (const auto& asker : askers)
        ExpectSuccess(*asker);
    // AutoId order must match asking order 1..5; each asker was given 500 ms to join the queue
    // before the next one asked.
    EXPECT_EQ(Arrivals(), (std::vector<int>{1, 2, 3, 4, 5}));
}
