#include "EngineFixture.h"

#include <QThread>

using namespace kelvo::engine;

namespace {

QString Repeat(const QString& text, int times) {
    return text.repeated(times);
}

QString Joined(int terms, const std::function<QString(int)>& term, const QString& separator) {
    QStringList parts;
    for (int i = 0; i < terms; ++i)
        parts << term(i);
    return parts.join(separator);
}

} // namespace

// Statements nested deeper than the engine takes fail with SQL Server's error 191 instead of
// overflowing the stack; long flat lists of terms are no nesting and work.
class NestingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        session_ = Connect();
        Run(*session_, QStringLiteral("CREATE TABLE t (n int NOT NULL, code varchar(10) NULL)"));
        Run(*session_, QStringLiteral("BEGIN TRAN"));
        for (int n = 0; n < 300; ++n)
            Run(*session_, QStringLiteral("INSERT INTO t (n, code) VALUES (?, ?)"),
                {n, n % 3 == 0 ? QVariant() : QVariant(QStringLiteral("Ab ").repeated(n % 3))});
        Run(*session_, QStringLiteral("COMMIT TRAN"));
    }

    QVariant Value(const QString& batch) {
        const auto results = Run(*session_, batch);
        return results.empty() || results[0].rows.empty() ? QVariant() : results[0].rows[0][0];
    }

    std::unique_ptr<Session> session_;
};

TEST_F(NestingTest, StatementsNestedTooDeeplyFailWithError191) {
    const QString tooDeep[] = {
        QStringLiteral("SELECT ") + Repeat("(", 8000) + "1" + Repeat(")", 8000),
        QStringLiteral("SELECT ") + Repeat("ABS(", 10000) + "1" + Repeat(")", 10000),
        QStringLiteral("SELECT ") + Repeat("(SELECT ", 10000) + "1" + Repeat(")", 10000),
        QStringLiteral("SELECT n FROM t WHERE ") + Repeat("NOT ", 10000) + "n = 1",
        QStringLiteral("SELECT ") + Repeat("- ", 10000) + "n FROM t",
        QStringLiteral("SELECT ") + Repeat("ISNULL(", 200) + "n" + Repeat(", 0)", 200) + " FROM t",
        QStringLiteral("SELECT 1 FROM ") + Repeat("(SELECT 1 AS x FROM ", 3000) + "t" +
            Repeat(") d", 3000),
        QStringLiteral("SELECT count(*) FROM t a0") +
            Joined(
                300, [](int i) { return QStringLiteral(" JOIN t a%1 ON a%1.n = a0.n").arg(i + 1); },
                QString()),
        // Operators that are not one run of + or * nest with every link.
        QStringLiteral("SELECT ") +
            Joined(
                10000, [](int i) { return QString::number(i % 7 + 1); }, QStringLiteral(" - ")),
        QStringLiteral("SELECT ") +
            Joined(
                10000, [](int) { return QStringLiteral("n"); }, QStringLiteral(" + 1.5 * ")) +
            QStringLiteral(" FROM t"),
    };
    for (const QString& batch : tooDeep) {
        try {
            session_->Execute(batch);
            ADD_FAILURE() << "ran " << batch.left(60).toStdString();
        } catch (const TsqlError& error) {
            EXPECT_EQ(error.Number(), 191) << batch.left(60).toStdString();
            EXPECT_EQ(error.Message(),
                      QStringLiteral("Some part of your SQL statement is nested too deeply. "
                                     "Rewrite the query or break it up into smaller queries."));
        }
    }
    // The session goes on as before.
    EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM t")).toInt(), 300);
}

TEST_F(NestingTest, NestingThatRealStatementsUseWorks) {
    EXPECT_EQ(Value(QStringLiteral("SELECT ") + Repeat("ABS(", 12) + "-7" + Repeat(")", 12)), 7);
    EXPECT_EQ(Value(QStringLiteral("SELECT ") + Repeat("(SELECT ", 12) + "3" + Repeat(")", 12)), 3);
    EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM t WHERE ") + Repeat("NOT ", 12) +
                    "(code IS NULL)"),
              100);
    EXPECT_EQ(Value(QStringLiteral("SELECT ") + Repeat("(", 100) + "n" + Repeat(")", 100) +
                    QStringLiteral(" FROM t WHERE n = 299")),
              299);
}

TEST_F(NestingTest, LongFlatListsOfTermsWork) {
    EXPECT_EQ(Value(QStringLiteral("SELECT ") +
                    Joined(
                        10000, [](int) { return QStringLiteral("1"); }, QStringLiteral("+"))),
              10000);
    EXPECT_EQ(Value(QStringLiteral("SELECT max(") +
                    Joined(
                        10000, [](int) { return QStringLiteral("n"); }, QStringLiteral(" + ")) +
                    QStringLiteral(") FROM t")),
              2990000);
    // Every third row has no code: a run of texts that meets a NULL is NULL.
    EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM t WHERE ") +
                    Joined(
                        3000, [](int) { return QStringLiteral("code"); }, QStringLiteral(" + ")) +
                    QStringLiteral(" IS NULL")),
              100);
    EXPECT_EQ(Value(QStringLiteral("SELECT len(") +
                    Joined(
                        2000, [](int) { return QStringLiteral("N'中x'"); }, QStringLiteral("+")) +
                    QStringLiteral(")")),
              4000);
    // n = 0, 3, 6, ... 297 and the values above any row: 100 rows.
    EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM t WHERE ") +
                    Joined(
                        10000, [](int i) { return QStringLiteral("n = %1").arg(i * 3); },
                        QStringLiteral(" OR "))),
              100);
    EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM t WHERE ") +
                    Joined(
                        10000, [](int i) { return QStringLiteral("n <> %1").arg(i + 100); },
                        QStringLiteral(" AND "))),
              100);
    // Unknown terms keep three-valued logic, whatever the grouping.
    EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM t WHERE NOT (") +
                    Joined(
                        5000,
                        [](int i) {
                            return i % 2 == 0 ? QStringLiteral("code = 'zz%1'").arg(i)
                                              : QStringLiteral("n = %1").arg(i + 1000);
                        },
                        QStringLiteral(" OR ")) +
                    QStringLiteral(")")),
              200);
    // A long sum still fails on overflow, as SQL Server's left-to-right sum does.
    EXPECT_EQ(ErrorOf(*session_,
                      QStringLiteral("SELECT 2147483647 + ") +
                          Joined(
                              500, [](int) { return QStringLiteral("1"); }, QStringLiteral(" + "))),
              8115);
}

TEST_F(NestingTest, TheDeepestStatementsFitAStackMuchSmallerThanTheGuiThreads) {
    // 1 MB, an eighth of the main thread's stack on Linux.
    QString failure;
    QThread* thread = QThread::create([&] {
        auto session = Connect();
        for (const QString& batch :
             {QStringLiteral("SELECT ") + Repeat("ABS(", 127) + "1" + Repeat(")", 127),
              QStringLiteral("SELECT ") + Repeat("(SELECT ", 10000) + "1" + Repeat(")", 10000),
              QStringLiteral("SELECT ") + Repeat("(SELECT ", 120) + "1" + Repeat(")", 120),
              QStringLiteral("SELECT ") + Repeat("ISNULL(", 126) + "1" + Repeat(", 0)", 126)}) {
            const int error = ErrorOf(*session, batch);
            if (error != 0 && error != 191)
                failure += QStringLiteral("error %1 for %2\n").arg(error).arg(batch.left(30));
        }
    });
    thread->setStackSize(1024 * 1024);
    thread->start();
    thread->wait();
    delete thread;
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}
