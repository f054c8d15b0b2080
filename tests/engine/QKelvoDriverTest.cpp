/*
 * Runs the engine's Qt SQL driver through QSqlDatabase and QSqlQuery against a table t that each
 * test gets fresh. The fixture opens a Qt connection on top of EngineTest's setup and creates t
 * with an identity column and nullable name, money and datetime columns. It lets go of that
 * connection before the base teardown. The tests cover named and positional binding, field names
 * and types in records, scrollable and forward-only fetching, batches with several row sets,
 * transactions, and the native error numbers and texts carried in QSqlError.
 */
#include "EngineFixture.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace kelvo::engine;

class QKelvoDriverTest : public EngineTest {
protected:
    // The table is created on the same connection the tests use. An ASSERT failure here stops the
    // test before its body runs, and the streamed text shows the driver's own error.
    void SetUp() override {
        EngineTest::SetUp();
        db_ = OpenQt();
        QSqlQuery create(db_);
        ASSERT_TRUE(create.exec(
            QStringLiteral("CREATE TABLE t (AutoId int IDENTITY(1,1) NOT NULL, id int NOT NULL, "
                           "name varchar(50) NULL, amount money NULL, d datetime NULL)")))
            << create.lastError().text().toStdString();
    }

    // Assigning an empty QSqlDatabase drops this fixture's handle, so the connection is no longer
    // held here when the base class tears down.
    void TearDown() override {
        db_ = QSqlDatabase();
        EngineTest::TearDown();
    }

    // EXPECT is used rather than ASSERT because gtest's ASSERT cannot return from a function that
    // returns a value. If the query fails, value(0) is an invalid QVariant and toInt() yields 0.
    int Count() {
        QSqlQuery query(db_);
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM t")));
        EXPECT_TRUE(query.next());
        return query.value(0).toInt();
    }

    // The connection every test and Count() uses. It is set in SetUp and emptied in TearDown.
    QSqlDatabase db_;
};

// The named values are bound in a different order from their placeholders, so matching must go by
// name and not by position.
TEST_F(QKelvoDriverTest, NamedAndPositionalPlaceholders) {
    QSqlQuery insert(db_);
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO t (id, name, amount, d) "
                                              "VALUES (:id, :name, :amount, :d)")));
    // The time has a millisecond part, and the SELECT below expects it back exactly.
    const QDateTime when(QDate(2023, 12, 31), QTime(23, 59, 58, 7));
    // The value itself contains a colon, which must not be read as another placeholder.
    insert.bindValue(QStringLiteral(":name"), QStringLiteral("客户:甲"));
    insert.bindValue(QStringLiteral(":id"), 1);
    insert.bindValue(QStringLiteral(":amount"), 1234.5);
    insert.bindValue(QStringLiteral(":d"), when);
    ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
    EXPECT_EQ(insert.numRowsAffected(), 1);
    // AutoId is IDENTITY(1,1) on a table that was empty, so the first insert's id is 1.
    EXPECT_EQ(insert.lastInsertId().toLongLong(), 1);

    QSqlQuery positional(db_);
    ASSERT_TRUE(positional.prepare(QStringLiteral("INSERT INTO t (id, name) VALUES (?, ?)")));
    positional.addBindValue(2);
    // The apostrophe must reach the table intact rather than end a string literal.
    positional.addBindValue(QStringLiteral("it's"));
    ASSERT_TRUE(positional.exec()) << positional.lastError().text().toStdString();

    // One name used twice binds both places.
    QSqlQuery select(db_);
    // Only row 1 matches. Its name equals :n through the first test, while 'it' + 'x' matches
    // neither, so exactly one row comes back.
    ASSERT_TRUE(select.prepare(QStringLiteral("SELECT id, name, amount, d FROM t "
                                              "WHERE name = :n OR name + 'x' = :n ORDER BY id")));
    select.bindValue(QStringLiteral(":n"), QStringLiteral("客户:甲"));
    ASSERT_TRUE(select.exec()) << select.lastError().text().toStdString();
    ASSERT_TRUE(select.next());
    EXPECT_EQ(select.value(0).toInt(), 1);
    EXPECT_EQ(select.value(1).toString(), QStringLiteral("客户:甲"));
    EXPECT_DOUBLE_EQ(select.value(2).toDouble(), 1234.5);
    EXPECT_EQ(select.value(3).toDateTime(), when);
    EXPECT_FALSE(select.next());
}

// Aliased columns and an aggregate must report their alias and a Qt type before any row is
// fetched.
TEST_F(QKelvoDriverTest, RecordCarriesNamesAndTypes) {
    QSqlQuery insert(db_);
    ASSERT_TRUE(insert.exec(QStringLiteral("INSERT INTO t (id, name) VALUES (7, 'x')")));
    QSqlQuery query(db_);
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT AutoId AS AutoId_Cus, id, name, amount, d, "
                                          "count(*) AS n FROM t GROUP BY AutoId, id, name, "
                                          "amount, d")));
    const QSqlRecord record = query.record();
    struct Expected {
        const char* name;
        int type;
    };
    // money is expected as Double and count(*) as Int. AutoId shows only under its alias.
    const Expected expected[] = {{"AutoId_Cus", QMetaType::Int}, {"id", QMetaType::Int},
                                 {"name", QMetaType::QString},   {"amount", QMetaType::Double},
                                 {"d", QMetaType::QDateTime},    {"n", QMetaType::Int}};
    ASSERT_EQ(record.count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(record.fieldName(i), QString::fromLatin1(expected[i].name));
        EXPECT_EQ(record.field(i).metaType().id(), expected[i].type) << expected[i].name;
    }
    // Only id and name were inserted, so the amount and d columns (indexes 3 and 4) read as NULL.
    ASSERT_TRUE(query.next());
    EXPECT_TRUE(query.isNull(3));
    EXPECT_TRUE(query.isNull(4));
    // db_.record() on the table itself lists all five columns, AutoId included, unlike the
    // six-column query above.
    const QSqlRecord table = db_.record(QStringLiteral("t"));
    EXPECT_EQ(table.count(), 5);
    EXPECT_EQ(table.field(QStringLiteral("d")).metaType().id(), QMetaType::QDateTime);
    EXPECT_TRUE(db_.tables().contains(QStringLiteral("t")));
    // A system catalog view such as sysfiles must not show up among the user tables.
    EXPECT_FALSE(db_.tables().contains(QStringLiteral("sysfiles")));
}

TEST_F(QKelvoDriverTest, StaticAndForwardOnlyFetching) {
    QSqlQuery insert(db_);
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO t (id) VALUES (?)")));
    // The statement is prepared once and run five times, giving ids 1 to 5.
    for (int i = 1; i <= 5; ++i) {
        insert.addBindValue(i);
        ASSERT_TRUE(insert.exec());
    }
    QSqlQuery scroll(db_);
    ASSERT_TRUE(scroll.exec(QStringLiteral("SELECT id FROM t ORDER BY id")));
    // size() is known here only because the query is not forward-only.
    EXPECT_EQ(scroll.size(), 5);
    ASSERT_TRUE(scroll.last());
    EXPECT_EQ(scroll.value(0).toInt(), 5);
    // seek() is zero-based: seek(1) lands on the second row, id 2, and previous() then steps back
    // to id 1.
    ASSERT_TRUE(scroll.seek(1));
    EXPECT_EQ(scroll.value(0).toInt(), 2);
    ASSERT_TRUE(scroll.previous());
    EXPECT_EQ(scroll.value(0).toInt(), 1);
    // With five rows the valid indexes are 0 to 4, so seek(5) fails.
    EXPECT_FALSE(scroll.seek(5));

    QSqlQuery forward(db_);
    // Forward-only must be set before exec() to take effect for this result.
    forward.setForwardOnly(true);
    ASSERT_TRUE(forward.exec(QStringLiteral("SELECT id FROM t ORDER BY id DESC")));
    QList<int> ids;
    while (forward.next())
        ids << forward.value(0).toInt();
    EXPECT_EQ(ids, QList<int>({5, 4, 3, 2, 1}));

    // A batch with two row sets gives both, in order.
    QSqlQuery both(db_);
    // The two SELECTs in one batch are separated only by CRLF. nextResult() moves to the second
    // row set, whose record carries its own column name.
    ASSERT_TRUE(both.exec(QStringLiteral("SELECT 1 AS a\r\nSELECT 2 AS b")));
    ASSERT_TRUE(both.next());
    EXPECT_EQ(both.record().fieldName(0), QStringLiteral("a"));
    ASSERT_TRUE(both.nextResult());
    ASSERT_TRUE(both.next());
    EXPECT_EQ(both.record().fieldName(0), QStringLiteral("b"));
    EXPECT_EQ(both.value(0).toInt(), 2);
    EXPECT_FALSE(both.nextResult());
}

TEST_F(QKelvoDriverTest, ForwardOnlyQueriesReadRowByRow) {
    QSqlQuery insert(db_);
    // The third name 'x' cannot be added to 1 in the failing query below, while '10' and '20' can.
    ASSERT_TRUE(insert.exec(QStringLiteral("INSERT INTO t (id, name) VALUES (1, '10')\r\n"
                                           "INSERT INTO t (id, name) VALUES (2, '20')\r\n"
                                           "INSERT INTO t (id, name) VALUES (3, 'x')")));
    const QString text = QStringLiteral("SELECT id, count(*) AS n FROM t GROUP BY id ORDER BY id");

    // Two open readers of one statement text do not disturb each other.
    QSqlQuery first(db_);
    QSqlQuery second(db_);
    first.setForwardOnly(true);
    second.setForwardOnly(true);
    // The reads interleave: first is on row 1, second goes on to row 2, then first reaches row 2.
    // Each reader keeps its own position.
    ASSERT_TRUE(first.exec(text));
    ASSERT_TRUE(first.next());
    ASSERT_TRUE(second.exec(text));
    // The count column's type is known from the record before second has fetched a row.
    EXPECT_EQ(second.record().field(1).metaType().id(), QMetaType::Int);
    ASSERT_TRUE(second.next());
    ASSERT_TRUE(second.next());
    ASSERT_TRUE(first.next());
    EXPECT_EQ(first.value(0).toInt(), 2);
    EXPECT_EQ(second.value(0).toInt(), 2);
    // On a forward-only query last() reads ahead to row 3, and after that next() has nothing left.
    ASSERT_TRUE(first.last());
    EXPECT_EQ(first.value(0).toInt(), 3);
    EXPECT_FALSE(first.next());

    // An error in a later row ends the reading with that error; read in full, the query fails.
    const QString failing = QStringLiteral("SELECT id, name + 1 AS n FROM t");
    QSqlQuery forward(db_);
    forward.setForwardOnly(true);
    // exec() succeeds because a forward-only query reads rows lazily. Rows 1 and 2 convert, and
    // the third row's failure surfaces at the third next() with error 245.
    ASSERT_TRUE(forward.exec(failing)) << forward.lastError().text().toStdString();
    EXPECT_TRUE(forward.next());
    EXPECT_TRUE(forward.next());
    EXPECT_FALSE(forward.next());
    EXPECT_EQ(forward.lastError().nativeErrorCode(), QStringLiteral("245"));
    QSqlQuery whole(db_);
    // A scrollable query reads every row during exec(), so the same statement fails up front with
    // the same number.
    EXPECT_FALSE(whole.exec(failing));
    EXPECT_EQ(whole.lastError().nativeErrorCode(), QStringLiteral("245"));

    // A reader left open when the connection changes database reports it instead of reading on.
    ASSERT_TRUE(second.exec(text));
    QSqlQuery use(db_);
    ASSERT_TRUE(use.exec(QStringLiteral("USE master")));
    EXPECT_FALSE(second.next());
    EXPECT_TRUE(second.lastError().isValid());
}

TEST_F(QKelvoDriverTest, TransactionsCommitAndRollBack) {
    ASSERT_TRUE(db_.transaction());
    QSqlQuery query(db_);
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO t (id) VALUES (1)")));
    // After the rollback the count is 0. After the commit in the next block it is 1, so only id 2
    // is kept.
    ASSERT_TRUE(db_.rollback());
    EXPECT_EQ(Count(), 0);

    ASSERT_TRUE(db_.transaction());
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO t (id) VALUES (2)")));
    ASSERT_TRUE(db_.commit());
    EXPECT_EQ(Count(), 1);

    // No transaction is open any more, so commit() fails and the driver passes through native
    // error 3902.
    EXPECT_FALSE(db_.commit());
    EXPECT_EQ(db_.lastError().nativeErrorCode(), QStringLiteral("3902"));
}

TEST_F(QKelvoDriverTest, ErrorsCarryNumberAndText) {
    QSqlQuery query(db_);
    EXPECT_FALSE(query.exec(QStringLiteral("SELECT * FROM nosuch")));
    EXPECT_EQ(query.lastError().nativeErrorCode(), QStringLiteral("208"));
    EXPECT_EQ(query.lastError().databaseText(), QStringLiteral("Invalid object name 'nosuch'."));

    // A statement with bad syntax fails already at prepare() and still carries a native error
    // number.
    EXPECT_FALSE(query.prepare(QStringLiteral("SELECT FROM WHERE")));
    EXPECT_FALSE(query.lastError().nativeErrorCode().isEmpty());

    // A separate named connection is used so that its failed logins do not touch the fixture's
    // db_.
    QSqlDatabase refused =
        QSqlDatabase::addDatabase(QString::fromLatin1(kQtDriverName), QStringLiteral("refused"));
    refused.setHostName(Server());
    refused.setUserName(QStringLiteral("sa"));
    refused.setPassword(QStringLiteral("not-the-password"));
    EXPECT_FALSE(refused.open());
    EXPECT_EQ(refused.lastError().nativeErrorCode(), QStringLiteral("18456"));
    EXPECT_EQ(refused.lastError().databaseText(), QStringLiteral("Login failed for user 'sa'."));
    // The rejected password must not appear anywhere in the error text.
    EXPECT_FALSE(refused.lastError().text().contains(QStringLiteral("not-the-password")));
    refused.setPassword(QString::fromUtf8(kSaPassword));
    // The password is right this time, so only the unknown connect option can make open() fail.
    refused.setConnectOptions(QStringLiteral("NO_SUCH_OPTION=1"));
    EXPECT_FALSE(refused.open());
    // The handle is emptied before removeDatabase so the named connection is no longer in use when
    // it is removed.
    refused = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("refused"));
}
