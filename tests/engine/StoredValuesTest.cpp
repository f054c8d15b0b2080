#include "EngineFixture.h"

#include <QSqlQuery>

#include <map>

using namespace kelvo::engine;

// What a column keeps, as SQL Server keeps it: no text longer than its column, char(n) padded,
// one NULL per unique key, identity values never handed out twice.
class StoredValuesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        session_ = Connect();
        Run(*session_, QStringLiteral("CREATE TABLE t (id int NOT NULL, code varchar(5) NULL, "
                                      "name nvarchar(3) NULL, pad char(4) NULL)"));
    }

    QVariant Scalar(const QString& query) {
        const auto results = Run(*session_, query);
        return results.empty() || results.back().rows.empty() ? QVariant()
                                                              : results.back().rows[0][0];
    }

    std::unique_ptr<Session> session_;
};

TEST_F(StoredValuesTest, TooLongATextFailsTheStatementAndWritesNothing) {
    struct Case {
        const char* batch;
        QVariantList parameters;
    };
    const Case cases[] = {
        {"INSERT INTO t (id, code) VALUES (1, 'abcdef')", {}},
        // varchar counts bytes of the Chinese code page: three characters are six bytes.
        {"INSERT INTO t (id, code) VALUES (1, '中文字')", {}},
        {"INSERT INTO t (id, name) VALUES (1, N'中文字四')", {}},
        {"INSERT INTO t (id, code) VALUES (1, 'ab'), (2, 'abcdef')", {}},
        {"INSERT INTO t (id, code) VALUES (?, ?)", {1, QStringLiteral("abcdef")}},
        {"INSERT INTO t (id, code) SELECT 1, 'abcdef'", {}},
        {"INSERT INTO t (id, code) VALUES (1, 123456)", {}},
    };
    for (const Case& c : cases) {
        try {
            session_->Execute(QString::fromUtf8(c.batch), c.parameters);
            ADD_FAILURE() << "stored: " << c.batch;
        } catch (const TsqlError& error) {
            EXPECT_EQ(error.Number(), 8152) << c.batch;
            EXPECT_EQ(error.Message(), QStringLiteral("String or binary data would be truncated."))
                << c.batch;
        }
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 0) << c.batch;
    }

    Run(*session_,
        QString::fromUtf8("INSERT INTO t (id, code, name) VALUES (1, '中文', N'中文字')"));
    EXPECT_EQ(ErrorOf(*session_, QStringLiteral("UPDATE t SET code = code + 'xy' WHERE id = 1")),
              8152);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT code FROM t WHERE id = 1")).toString(),
              QString::fromUtf8("中文"));
    // Blanks past the end go silently, as on SQL Server.
    Run(*session_, QStringLiteral("UPDATE t SET code = 'abcde   ' WHERE id = 1"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT code + '|' FROM t WHERE id = 1")).toString(),
              QStringLiteral("abcde|"));
}

TEST_F(StoredValuesTest, CharColumnsArePaddedToTheirLength) {
    Run(*session_,
        QStringLiteral("INSERT INTO t (id, pad) VALUES (1, 'ab')\r\n"
                       "INSERT INTO t (id, pad) VALUES (?, ?)"),
        {2, QString::fromUtf8("中")});
    EXPECT_EQ(Scalar(QStringLiteral("SELECT pad + '|' FROM t WHERE id = 1")).toString(),
              QStringLiteral("ab  |"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT pad + '|' FROM t WHERE id = 2")).toString(),
              QString::fromUtf8("中  |"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT DATALENGTH(pad) FROM t WHERE id = 1")).toInt(), 4);
    // Padding does not change what compares equal.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM t WHERE pad = 'ab'")).toInt(), 1);
}

TEST_F(StoredValuesTest, AUniqueKeyAllowsOneNull) {
    Run(*session_, QStringLiteral("CREATE TABLE u (id int NOT NULL, code varchar(10) NULL "
                                  "CONSTRAINT UQ_u_code UNIQUE)\r\n"
                                  "CREATE TABLE pair (a int NULL, b varchar(5) NULL, "
                                  "CONSTRAINT UQ_pair UNIQUE (a, b))\r\n"
                                  "CREATE UNIQUE INDEX IX_t_code ON t (code)"));
    struct Case {
        const char* statement;
        int number; // 0: accepted
    };
    const Case cases[] = {
        {"INSERT INTO u (id, code) VALUES (1, NULL)", 0},
        {"INSERT INTO u (id, code) VALUES (2, NULL)", 2627},
        {"INSERT INTO u (id, code) VALUES (2, 'x')", 0},
        // In a key of several columns a NULL is one more value.
        {"INSERT INTO pair (a, b) VALUES (1, NULL)", 0},
        {"INSERT INTO pair (a, b) VALUES (1, NULL)", 2627},
        {"INSERT INTO pair (a, b) VALUES (2, NULL)", 0},
        {"INSERT INTO pair (a, b) VALUES (NULL, NULL)", 0},
        {"INSERT INTO pair (a, b) VALUES (NULL, NULL)", 2627},
        {"INSERT INTO pair (a, b) VALUES (1, 'B')", 0},
        {"INSERT INTO pair (a, b) VALUES (1, 'b')", 2627},
        // A unique index keeps to the same rule.
        {"INSERT INTO t (id, code) VALUES (1, NULL)", 0},
        {"INSERT INTO t (id, code) VALUES (2, NULL)", 2601},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(*session_, QString::fromUtf8(c.statement)), c.number) << c.statement;
    try {
        session_->Execute(QStringLiteral("INSERT INTO u (id, code) VALUES (9, NULL)"));
        ADD_FAILURE() << "a second NULL";
    } catch (const TsqlError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Violation of UNIQUE KEY constraint 'UQ_u_code'. "
                                                  "Cannot insert duplicate key in object 'u'."));
    }
}

TEST_F(StoredValuesTest, AnIdentityTakenByARolledBackInsertIsNotHandedOutAgain) {
    Run(*session_,
        QStringLiteral("CREATE TABLE i (AutoId int IDENTITY(1,1) NOT NULL, v int NULL)\r\n"
                       "INSERT INTO i (v) VALUES (1)"));
    Run(*session_, QStringLiteral("BEGIN TRAN\r\nINSERT INTO i (v) VALUES (2)\r\n"
                                  "INSERT INTO i (v) VALUES (3)\r\nROLLBACK"));
    Run(*session_, QStringLiteral("INSERT INTO i (v) VALUES (4)"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT AutoId FROM i WHERE v = 4")).toInt(), 4);

    // Through the Qt driver's transactions, and when a connection closes inside one.
    QSqlDatabase db = OpenQt();
    ASSERT_TRUE(db.transaction());
    QSqlQuery(db).exec(QStringLiteral("INSERT INTO i (v) VALUES (5)"));
    ASSERT_TRUE(db.rollback());
    {
        auto closing = Connect();
        closing->BeginTransaction();
        closing->Execute(QStringLiteral("INSERT INTO i (v) VALUES (6)"));
    }
    Run(*session_, QStringLiteral("INSERT INTO i (v) VALUES (7)"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT AutoId FROM i WHERE v = 7")).toInt(), 7);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM i")).toInt(), 3);
}

// An identity column takes explicit values only while SET IDENTITY_INSERT is on for its table.
TEST_F(StoredValuesTest, IdentityValuesAreGivenOnlyUnderIdentityInsert) {
    Run(*session_,
        QStringLiteral("CREATE TABLE i (AutoId int IDENTITY(1,1) NOT NULL, v int NULL)"));
    const struct {
        const char* statement;
        int number;
    } cases[] = {
        {"INSERT INTO i (AutoId, v) VALUES (10, 1)", 544},
        {"SET IDENTITY_INSERT i ON", 0},
        {"INSERT INTO i (v) VALUES (2)", 545},
        {"INSERT INTO i (AutoId, v) VALUES (10, 3)", 0},
        {"SET IDENTITY_INSERT i OFF", 0},
        {"INSERT INTO i (AutoId, v) VALUES (20, 4)", 544},
        {"INSERT INTO i (v) VALUES (5)", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(*session_, QString::fromUtf8(c.statement)), c.number) << c.statement;
    EXPECT_EQ(Scalar(QStringLiteral("SELECT AutoId FROM i WHERE v = 5")).toInt(), 11);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM i")).toInt(), 2);
}

// @@IDENTITY and SCOPE_IDENTITY() give the last identity value taken (NULL before any), not the
// row of a table without one; @@ROWCOUNT counts the rows the last statement returned or changed.
TEST_F(StoredValuesTest, IdentityAndRowCountFollowTheLastStatement) {
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT SCOPE_IDENTITY()")).isNull());
    Run(*session_,
        QStringLiteral("CREATE TABLE i (AutoId int IDENTITY(5,1) NOT NULL, v int NULL)\r\n"
                       "INSERT INTO i (v) VALUES (1)\r\n"
                       "INSERT INTO t (id) VALUES (1), (2), (3)"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT @@ROWCOUNT")).toInt(), 3);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SCOPE_IDENTITY()")).toInt(), 5);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT @@IDENTITY")).toInt(), 5);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT id FROM t WHERE id > 1\r\nSELECT @@ROWCOUNT")).toInt(),
              2);
}

TEST_F(StoredValuesTest, TheRulesHoldThroughTheQtDriver) {
    QSqlDatabase db = OpenQt();
    QSqlQuery insert(db);
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO t (id, code) VALUES (:id, :code)")));
    insert.bindValue(QStringLiteral(":id"), 1);
    insert.bindValue(QStringLiteral(":code"), QStringLiteral("abcdef"));
    EXPECT_FALSE(insert.exec());
    EXPECT_EQ(insert.lastError().nativeErrorCode(), QStringLiteral("8152"));

    QSqlQuery typed(db);
    ASSERT_TRUE(typed.exec(QStringLiteral("SELECT ISNULL(CAST(NULL AS datetime), '2005-01-01'), "
                                          "COALESCE(NULL, '5', 1), DATALENGTH(N'ab')")));
    ASSERT_TRUE(typed.next());
    EXPECT_EQ(typed.value(0).toDateTime(), QDateTime(QDate(2005, 1, 1), QTime(0, 0)));
    EXPECT_EQ(typed.value(1).metaType().id(), QMetaType::Int);
    EXPECT_EQ(typed.value(1).toInt(), 5);
    EXPECT_EQ(typed.value(2).toInt(), 4);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 0);
}

// Every row of a result holds its own values, however its texts repeat or alternate: readers
// that reuse one row buffer (the Qt driver forward-only, kelvosql) must not keep a value from
// the row before.
TEST_F(StoredValuesTest, EveryRowReadsItsOwnValues) {
    Run(*session_, QStringLiteral("CREATE TABLE memo (AutoId int NOT NULL, ccreatepsn varchar(20) "
                                  "NULL, title nvarchar(40) NULL, made datetime NULL)"));
    // Codes differ only in case; long alternating stretches, then runs and NULLs.
    const QStringList creators = {QStringLiteral("wangfang"), QStringLiteral("WangFang"),
                                  QStringLiteral("tiavesk"), QStringLiteral("liuyang"),
                                  QStringLiteral("系统管理员")};
    std::map<int, QVariantList> expected;
    quint32 seed = 7;
    session_->BeginTransaction();
    for (int id = 1; id <= 300; ++id) {
        seed = seed * 1103515245u + 12345u;
        const int pick = id <= 80 ? id % 5 : static_cast<int>((seed >> 16) % 6);
        const QVariant creator = pick == 5 ? QVariant() : QVariant(creators[pick]);
        const QVariant title =
            pick == 5 ? QVariant() : QVariant(QStringLiteral("第%1次拜访").arg(id % 7));
        const QDateTime made(QDate(2026, 1, 31).addDays(id % 3),
                             id % 2 == 0 ? QTime(0, 0) : QTime(23, 59, 59));
        Run(*session_, QStringLiteral("INSERT INTO memo VALUES (?, ?, ?, ?)"),
            {id, creator, title, made});
        expected[id] = {creator, title, made};
    }
    session_->CommitTransaction();
    const auto check = [&](const char* how, int id, const QVariant& creator, const QVariant& title,
                           const QVariant& made) {
        const QVariantList& want = expected.at(id);
        EXPECT_EQ(creator.isNull(), want[0].isNull()) << how << " row " << id;
        EXPECT_EQ(creator.toString(), want[0].toString()) << how << " row " << id;
        EXPECT_EQ(title.toString(), want[1].toString()) << how << " row " << id;
        EXPECT_EQ(made.toDateTime(), want[2].toDateTime()) << how << " row " << id;
    };
    const QString orders[] = {QString(), QStringLiteral(" ORDER BY AutoId"),
                              QStringLiteral(" ORDER BY AutoId DESC"),
                              QStringLiteral(" ORDER BY made, AutoId")};
    for (const QString& order : orders) {
        const QString query =
            QStringLiteral("SELECT AutoId, ccreatepsn, title, made FROM memo") + order;
        const std::string how = query.toStdString();
        const auto all = Run(*session_, query);
        ASSERT_EQ(all.back().rows.size(), 300u) << how;
        for (const QVariantList& row : all.back().rows)
            check(how.c_str(), row[0].toInt(), row[1], row[2], row[3]);

        const auto cursor = session_->ExecuteStreaming(query, {}, [](StatementResult&&) {});
        int streamed = 0;
        while (cursor->Next()) {
            const QVariantList& row = cursor->Row();
            check(how.c_str(), row[0].toInt(), row[1], row[2], row[3]);
            ++streamed;
        }
        EXPECT_EQ(streamed, 300) << how;

        QSqlDatabase db = OpenQt();
        QSqlQuery forward(db);
        forward.setForwardOnly(true);
        ASSERT_TRUE(forward.exec(query)) << how;
        int read = 0;
        while (forward.next()) {
            check(how.c_str(), forward.value(0).toInt(), forward.value(1), forward.value(2),
                  forward.value(3));
            ++read;
        }
        EXPECT_EQ(read, 300) << how;
    }
}
