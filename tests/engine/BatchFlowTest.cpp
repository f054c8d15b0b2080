/*
 * Runs T-SQL batches through an engine session and compares what comes back with answers fixed in
 * tables of cases. Each test hands Expect a list of Case values, and Expect runs them in order on
 * the one session that SetUp opened over a small table t. RunBatch turns the callback's results
 * into an Outcome: the rendered last row set, the message lines, and the error number if the batch
 * threw TsqlError. Because the cases share that session, a transaction left open by one case is
 * still open in the next, while variables end with their batch. Two tests also use the session
 * directly, and one goes through the Qt SQL driver and its notification signal.
 */
#include "EngineFixture.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSysInfo>

// Variables, the flow of a batch, PRINT and RAISERROR as SQL Server 2000 runs them: every case
// is a batch with the rows of its last row set, the messages it sends, or the error it ends in.

using namespace kelvo::engine;

namespace {

// The rows of a row set as "a|b;c|d"; NULL as NULL, datetimes in their canonical form.
QString Render(const StatementResult& result) {
    // Cells are joined with '|' and rows with ';', so rows {1, NULL} and {2, 'x'} render as
    // "1|NULL;2|x". A row set with no rows renders as the empty string, the same as a batch with
    // no row set at all, so the TOP (0) case and the PRINT cases all expect "".
    QStringList rows;
    for (const QVariantList& row : result.rows) {
        QStringList values;
        for (const QVariant& value : row) {
            // NULL is tested before the type, so a null datetime or double still renders as NULL.
            // Doubles keep 15 significant digits, so 0.1 + 0.2 renders as 0.3 rather than with its
            // binary tail.
            if (value.isNull())
                values << QStringLiteral("NULL");
            else if (value.typeId() == QMetaType::QDateTime)
                values << value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            else if (value.typeId() == QMetaType::Double)
                values << QString::number(value.toDouble(), 'g', 15);
            else
                values << value.toString();
        }
        rows << values.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}

// One batch's result as RunBatch gathers it; error stays 0 unless the batch threw TsqlError.
struct Outcome {
    QString rows;         // the last row set
    QStringList messages; // "<number>/<level>: <text>" for RAISERROR, the text for PRINT
    int error = 0;
};

// SQL Server's answer to a batch: the rows of its last row set and its messages, or its error.
struct Case {
    // The batch is UTF-8 text that Expect turns into a QString. The defaults (rows "", no
    // messages, error 0) describe a batch that sends no rows and no messages and does not fail.
    const char* batch;
    const char* rows = "";
    std::vector<const char*> messages = {};
    int error = 0;
};

class BatchFlowTest : public EngineTest {
protected:
    // The table is created on the test's own session, so every case in a test sees these four rows
    // plus whatever the earlier cases of that test wrote to it.
    void SetUp() override {
        EngineTest::SetUp();
        // session_ outlives each case; Expect, RunBatch and the direct checks all send their
        // batches over it.
        session_ = Connect();
        // Codes that differ in case and trailing blanks, char beside varchar, NULLs, Chinese.
        Run(*session_, QStringLiteral("CREATE TABLE t (id int NOT NULL, code char(5) NULL, "
                                      "name nvarchar(20) NULL, amount money NULL)\r\n"
                                      "INSERT INTO t VALUES (1, 'abc', N'张三', 10.5)\r\n"
                                      "INSERT INTO t VALUES (2, 'ABC', N'李四', NULL)\r\n"
                                      "INSERT INTO t VALUES (3, 'x', NULL, 0)\r\n"
                                      "INSERT INTO t VALUES (4, NULL, N'王五', -3.25)"));
    }

    // The callback fires once per statement result. Each result that has a row set replaces rows,
    // so only the last survives, and each non-null message is appended in arrival order. A
    // RAISERROR message carries a nonzero number and is written as number/level: text, e.g.
    // 50000/16: bad; a PRINT carries number 0 and is kept as its bare text. Results sent before a
    // TsqlError stay in the Outcome.
    Outcome RunBatch(const QString& batch, const QVariantList& parameters = {}) {
        Outcome outcome;
        try {
            session_->Execute(batch, parameters, [&outcome](StatementResult&& result) {
                if (result.hasRowSet)
                    outcome.rows = Render(result);
                // A null message means the result carried none; an empty but non-null one, as from
                // PRINT '', is still recorded as "".
                if (result.message.isNull())
                    return;
                if (result.messageNumber != 0)
                    outcome.messages << QStringLiteral("%1/%2: %3")
                                            .arg(result.messageNumber)
                                            .arg(result.messageLevel)
                                            .arg(result.message);
                else
                    outcome.messages << result.message;
            });
        } catch (const TsqlError& error) {
            // Only TsqlError is caught; any other exception leaves the test.
            outcome.error = error.Number();
        }
        return outcome;
    }

    // When a case expects an error, only the number is checked. When a case expects 0 but fails,
    // the error mismatch is reported along with the row and message mismatches. Each failure is
    // tagged with its batch text.
    void Expect(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const Outcome outcome = RunBatch(QString::fromUtf8(c.batch));
            EXPECT_EQ(outcome.error, c.error) << c.batch;
            if (c.error != 0)
                continue;
            EXPECT_EQ(outcome.rows, QString::fromUtf8(c.rows)) << c.batch;
            QStringList messages;
            for (const char* message : c.messages)
                messages << QString::fromUtf8(message);
            EXPECT_EQ(outcome.messages, messages) << c.batch;
        }
    }

    std::unique_ptr<Session> session_;
};

TEST_F(BatchFlowTest, VariablesAreTypedAndAssignedWithSqlServersConversions) {
    // Worked values: '20000229 23:59:59.999' rounds up to the next day, which is 1 March because
    // 2000 is a leap year, and smalldatetime rounds 23:59:30 up to the next minute, giving
    // 2000-02-01. In decimal(10,3), 10/3.0 is stored as 3.333, and times 3 gives 9.999.
    Expect({
        {"DECLARE @a int, @b varchar(5), @c nvarchar(4) SELECT @a, @b, @c", "NULL|NULL|NULL"},
        {"DECLARE @a AS int SET @a = 7 SELECT @a", "7"},
        // A character variable declared without a length holds one character.
        {"DECLARE @s varchar SET @s = 'abc' SELECT @s, DATALENGTH(@s)", "a|1"},
        {"DECLARE @s varchar(3) SET @s = 'abcdef' SELECT @s", "abc"},
        {"DECLARE @c char(5) SET @c = 'ab' SELECT @c + '|', DATALENGTH(@c)", "ab   ||5"},
        {"DECLARE @n nvarchar(10) SET @n = N'中文字符' SELECT @n, LEN(@n)", "中文字符|4"},
        {"DECLARE @n nvarchar(3) SET @n = N'中文字符' SELECT @n", "中文字"},
        {"DECLARE @i int SET @i = 2.9 SELECT @i", "2"},
        {"DECLARE @i int SET @i = -2.9 SELECT @i", "-2"},
        {"DECLARE @i int SET @i = ' 12 ' SELECT @i + 1", "13"},
        {"DECLARE @i int SET @i = 2147483647 SELECT @i", "2147483647"},
        {"DECLARE @i int SET @i = 2147483648", "", {}, 8115},
        {"DECLARE @t tinyint SET @t = 255 SELECT @t", "255"},
        {"DECLARE @i int SET @i = 'abc'", "", {}, 245},
        {"DECLARE @d datetime SET @d = '20000229 23:59:59.999' SELECT @d",
         "2000-03-01 00:00:00.000"},
        {"DECLARE @d datetime SET @d = '2000-02-30'", "", {}, 242},
        {"DECLARE @d smalldatetime SET @d = '2000-01-31 23:59:30' SELECT @d",
         "2000-02-01 00:00:00.000"},
        {"DECLARE @m money SET @m = 1.23456 SELECT @m", "1.2346"},
        {"DECLARE @x decimal(5,2) SET @x = 123.456 SELECT @x", "123.46"},
        {"DECLARE @x decimal(5,2) SET @x = 1234.5", "", {}, 8115},
        {"DECLARE @x decimal(10,3) SET @x = 10/3.0 SELECT @x * 3", "9.999"},
        {"DECLARE @i int SET @i = 5 SET @i = NULL SELECT @i", "NULL"},
        {"DECLARE @b bit SET @b = 5 SELECT @b", "1"},
        // Names do not depend on their letters' case.
        {"DECLARE @Abc int SET @aBC = 3 SELECT @ABC", "3"},
        {"DECLARE @i int SET @i = (SELECT MAX(id) FROM t) SELECT @i", "4"},
        {"DECLARE @i int SET @i = (SELECT id FROM t)", "", {}, 512},
    });
}

// In the loop case @k is declared once for the whole batch, so ISNULL(@k, 0) + 1 counts 1, 2, 3
// across the three passes.
TEST_F(BatchFlowTest, DeclarationsFailAsOnSqlServer2000) {
    Expect({
        {"DECLARE @i int DECLARE @I varchar(2)", "", {}, 134},
        {"SET @x = 1 DECLARE @x int", "", {}, 137},
        {"DECLARE @i int SELECT @j", "", {}, 137},
        {"DECLARE @i int = 1", "", {}, 139},
        {"DECLARE @t text", "", {}, 2739},
        {"DECLARE @t ntext", "", {}, 2739},
        // A declaration is read, not run: one inside a loop keeps the value from before.
        {"DECLARE @n int SET @n = 0 WHILE @n < 3 BEGIN DECLARE @k int "
         "SET @k = ISNULL(@k, 0) + 1 SET @n = @n + 1 END SELECT @k",
         "3"},
    });
}

// Worked values: by id the names are 张三, 李四, NULL, 王五, so the non-null pass ends on 王五 and the
// descending pass ends on 张三. SUM(amount) skips the NULL: 10.5 + 0 - 3.25 = 7.25. A SELECT that
// finds no rows leaves @i at 9.
TEST_F(BatchFlowTest, SelectAssignsFromItsLastRowAndKeepsTheValueWithoutRows) {
    Expect({
        {"DECLARE @n nvarchar(20) SELECT @n = name FROM t WHERE name IS NOT NULL ORDER BY id "
         "SELECT @n",
         "王五"},
        {"DECLARE @n nvarchar(20) SELECT @n = name FROM t ORDER BY id DESC SELECT @n", "张三"},
        {"DECLARE @i int SET @i = 9 SELECT @i = id FROM t WHERE id > 100 SELECT @i", "9"},
        // char(5) 'x' cast to varchar(3) keeps two of its blanks.
        {"DECLARE @i int, @c varchar(3) SELECT @i = COUNT(*), @c = MAX(code) FROM t "
         "SELECT @i, @c + '|'",
         "4|x  |"},
        {"DECLARE @m money SELECT @m = SUM(amount) FROM t SELECT @m", "7.25"},
        {"DECLARE @i int SELECT @i = 1 WHERE 1 = 0 SELECT @i", "NULL"},
        {"DECLARE @i int SELECT @i = id, name FROM t", "", {}, 141},
        {"DECLARE @i int SELECT @i = 'x' FROM t", "", {}, 245},
        // Reading what the same SELECT assigns needs SQL Server's row-by-row assignment.
        {"DECLARE @s varchar(99) SET @s = '' SELECT @s = @s + code FROM t", "", {}, 50000},
        {"DECLARE @i int SET @i = 1 SELECT @i = @i + 1 SELECT @i", "2"},
    });
}

// 'ABC' and 'abc' both match ids 1 and 2, so comparisons here ignore case and the trailing blanks
// of char(5), while an unset @c is NULL and matches nothing. The INSERT case stores amount 5 * 2 =
// 10. DATEADD from 31 January 2024 lands on 29 February because 2024 is a leap year.
TEST_F(BatchFlowTest, VariablesStandWhereverAValueDoes) {
    Expect({
        {"DECLARE @c varchar(10) SET @c = 'ABC' SELECT id FROM t WHERE code = @c ORDER BY id",
         "1;2"},
        {"DECLARE @c char(10) SET @c = 'abc' SELECT COUNT(*) FROM t WHERE code = @c", "2"},
        {"DECLARE @c varchar(10) SELECT COUNT(*) FROM t WHERE code = @c", "0"},
        {"DECLARE @n int SET @n = 2 SELECT TOP (@n) id FROM t ORDER BY id DESC", "4;3"},
        {"DECLARE @n int SET @n = 0 SELECT TOP (@n) id FROM t", ""},
        {"DECLARE @i int, @n nvarchar(5) SET @i = 5 SET @n = N'赵六' "
         "INSERT INTO t (id, name) VALUES (@i, @n) "
         "UPDATE t SET amount = @i * 2 WHERE id = @i "
         "SELECT id, name, amount FROM t WHERE id = @i",
         "5|赵六|10"},
        {"DECLARE @p varchar(10) SET @p = 'a%' SELECT COUNT(*) FROM t WHERE code LIKE @p", "2"},
        {"DECLARE @i int SET @i = 3 SELECT CASE WHEN @i > 2 THEN 'big' ELSE 'small' END", "big"},
        {"DECLARE @d datetime SET @d = '2024-01-31' SELECT DATEADD(month, 1, @d)",
         "2024-02-29 00:00:00.000"},
        {"DECLARE @i int SET @i = 1 SELECT ? + @i", "", {}, 50000},
    });
}

// In the CONTINUE/BREAK loop, even values of @i skip the append and @i = 9 breaks before it, so @s
// collects 1, 3, 5, 7 and @i ends at 9. In the nested loops the inner body adds i - 1 to @n on
// each outer pass: 0 + 1 + 2 = 3.
TEST_F(BatchFlowTest, IfWhileBreakContinueGotoAndReturnSteerTheBatch) {
    Expect({
        {"IF 1 = 1 PRINT 'yes' ELSE PRINT 'no'", "", {"yes"}},
        // An unknown condition is not true, and neither is its negation.
        {"DECLARE @i int IF @i = 1 PRINT 'yes' ELSE PRINT 'no'", "", {"no"}},
        {"DECLARE @i int IF NOT (@i = 1) PRINT 'yes' ELSE PRINT 'no'", "", {"no"}},
        {"IF EXISTS (SELECT * FROM t WHERE code = 'X') PRINT 'found'", "", {"found"}},
        {"IF 1 = 0 PRINT 'a' PRINT 'b'", "", {"b"}},
        // ELSE belongs to the nearest IF.
        {"IF 1 = 1 IF 1 = 0 PRINT 'a' ELSE PRINT 'b'", "", {"b"}},
        {"IF 1 = 0 IF 1 = 1 PRINT 'a' ELSE PRINT 'b'", "", {}},
        {"IF 1 = 1 BEGIN PRINT 'a'; PRINT 'b' END ELSE BEGIN PRINT 'c' END PRINT 'd'",
         "",
         {"a", "b", "d"}},
        {"DECLARE @i int, @s varchar(20) SET @i = 0 SET @s = '' "
         "WHILE @i < 10 BEGIN SET @i = @i + 1 IF @i % 2 = 0 CONTINUE IF @i > 7 BREAK "
         "SET @s = @s + CAST(@i AS varchar(2)) END SELECT @i, @s",
         "9|1357"},
        // BREAK leaves the inner loop only.
        {"DECLARE @i int, @j int, @n int SELECT @i = 0, @n = 0 WHILE @i < 3 BEGIN "
         "SET @i = @i + 1 SET @j = 0 WHILE 1 = 1 BEGIN SET @j = @j + 1 IF @j >= @i BREAK "
         "SET @n = @n + 1 END END SELECT @n",
         "3"},
        {"DECLARE @i int SET @i = 0 again: SET @i = @i + 1 IF @i < 3 GOTO again SELECT @i", "3"},
        {"GOTO done PRINT 'skipped' done: PRINT 'done'", "", {"done"}},
        {"PRINT 'a' RETURN PRINT 'b'", "", {"a"}},
        {"IF 1 = 1 BEGIN PRINT 'a' RETURN END PRINT 'b'", "", {"a"}},
        {"WHILE 1 = 0 PRINT 'never'", "", {}},
        {"GOTO nowhere", "", {}, 133},
        {"l1: PRINT 'a' l1: PRINT 'b'", "", {}, 132},
        {"BREAK", "", {}, 135},
        {"CONTINUE", "", {}, 136},
        {"RETURN 1", "", {}, 178},
        {"BEGIN END", "", {}, 102},
        {"IF 1 = 1", "", {}, 102},
        {"IF 1 = 1 PRINT 'a' ELSE", "", {}, 102},
        {"BEGIN PRINT 'a'", "", {}, 102},
    });
}

// Even values of @i from 2 to 300 give ids 102 to 400 in steps of 2: 150 rows summing to 150 ×
// (102 + 400) / 2 = 37650. 'even' matches 'EVEN' regardless of case, and the table's own codes are
// never EVEN, so only the loop's rows count.
TEST_F(BatchFlowTest, LoopsWriteHundredsOfRows) {
    Expect({{"DECLARE @i int SET @i = 0 WHILE @i < 300 BEGIN SET @i = @i + 1 "
             "INSERT INTO t (id, code) VALUES (100 + @i, CASE WHEN @i % 2 = 0 THEN 'even' "
             "ELSE 'odd' END) END "
             "SELECT COUNT(*), SUM(id), MIN(id), MAX(id) FROM t WHERE code = 'EVEN'",
             "150|37650|102|400"}});
}

// A NULL variable prints as an empty line, money prints with two decimals, and a datetime prints
// in the month-name style with a blank-padded day.
TEST_F(BatchFlowTest, PrintSendsTextMessages) {
    Expect({
        {"PRINT 'plain'", "", {"plain"}},
        {"PRINT N'中文消息'", "", {"中文消息"}},
        {"DECLARE @i int SET @i = 42 PRINT @i", "", {"42"}},
        {"PRINT 'n=' + CAST(5 AS varchar(3))", "", {"n=5"}},
        {"DECLARE @s varchar(5) PRINT @s", "", {""}},
        {"PRINT ''", "", {""}},
        {"DECLARE @m money SET @m = 2.5 PRINT @m", "", {"2.50"}},
        {"PRINT CAST('2000-01-02' AS datetime)", "", {"Jan  2 2000 12:00AM"}},
    });
}

// Worked arguments: 255 under %x and %X is ff and FF, 8 under %o is 10, and -1 under %u is read as
// unsigned 32-bit, 4294967295. %.2s cuts abcdef to ab, a missing argument prints (null), and %*d
// takes its width, 4, from the argument before the value. After the severity-16 error, @@ERROR is
// 50000 in the very next statement, but a statement in between, here SELECT 1, resets it to 0.
TEST_F(BatchFlowTest, RaiserrorFormatsItsArgumentsAndGoesOnAfterAnError) {
    Expect({
        {"RAISERROR('Table %s has %d rows.', 16, 1, 'orders', 42)",
         "",
         {"50000/16: Table orders has 42 rows."}},
        {"RAISERROR('[%5d][%-5d][%05d][%+d][%x][%X][%o][%u]', 10, 1, 42, 42, 42, 42, 255, 255, "
         "8, -1)",
         "",
         {"50000/10: [   42][42   ][00042][+42][ff][FF][10][4294967295]"}},
        {"RAISERROR('[%s][%.2s][%6s][%-6s]', 1, 1, N'中文', 'abcdef', 'ab', 'ab')",
         "",
         {"50000/1: [中文][ab][    ab][ab    ]"}},
        {"RAISERROR('100%% of %s', 10, 1, NULL)", "", {"50000/10: 100% of (null)"}},
        {"RAISERROR('%d and %d', 10, 1, 7)", "", {"50000/10: 7 and (null)"}},
        {"RAISERROR('%*d|', 10, 1, 4, 7)", "", {"50000/10:    7|"}},
        {"DECLARE @n int SET @n = 3 RAISERROR('n is %d', 0, 1, @n) WITH NOWAIT",
         "",
         {"50000/0: n is 3"}},
        // Severity 11 and up is an error that leaves the batch running and sets @@ERROR.
        {"RAISERROR('bad', 16, 1) SELECT @@ERROR", "50000", {"50000/16: bad"}},
        {"RAISERROR('bad', 16, 1) SELECT 1 SELECT @@ERROR", "0", {"50000/16: bad"}},
        {"RAISERROR('note', 10, 1) SELECT @@ERROR", "0", {"50000/10: note"}},
        // From severity 20 on SQL Server ends the connection: here the batch ends.
        {"RAISERROR('fatal', 20, 1) WITH LOG PRINT 'after'", "", {}, 50000},
        {"RAISERROR('%d', 16, 1, 'x')", "", {}, 2786},
        {"RAISERROR('%s', 16, 1, 5)", "", {}, 2786},
        {"RAISERROR('x', 19, 1)", "", {}, 2754},
        {"RAISERROR(50001, 16, 1)", "", {}, 2758},
        {"RAISERROR('x', 16)", "", {}, 102},
    });
}

TEST_F(BatchFlowTest, SessionValues) {
    // These cases depend on their order. The second issues BEGIN TRAN twice and COMMIT once,
    // leaving one transaction open. The third sees @@TRANCOUNT 1 in a new batch, and the fourth
    // commits it.
    Expect({
        {"SELECT @@ERROR, @@TRANCOUNT", "0|0"},
        {"BEGIN TRAN SELECT @@TRANCOUNT BEGIN TRAN COMMIT", "1"},
        {"SELECT @@TRANCOUNT", "1"},
        {"COMMIT SELECT @@TRANCOUNT", "0"},
        {"IF @@TRANCOUNT = 0 PRINT 'none'", "", {"none"}},
        {"SELECT CASE WHEN @@VERSION LIKE 'Microsoft SQL Server  2000 - 8.00.%' THEN 1 "
         "ELSE 0 END",
         "1"},
        {"SELECT @@NOSUCHVALUE", "", {}, 137},
    });
    // @@SPID is read on session_ and on a second connection; the two must differ, and the first
    // must be at least 51.
    const Outcome spid = RunBatch(QStringLiteral("SELECT @@SPID"));
    auto other = Connect();
    const auto otherSpid = Run(*other, QStringLiteral("SELECT @@SPID"));
    EXPECT_GE(spid.rows.toInt(), 51);
    EXPECT_NE(Render(otherSpid.back()), spid.rows);
    // The expected server name is the host name's first dot-separated label in upper case, so a
    // host name a.b gives A.
    EXPECT_EQ(RunBatch(QStringLiteral("SELECT @@SERVERNAME")).rows,
              QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0).toUpper());
}

TEST_F(BatchFlowTest, PositionalValuesFollowTheStatementsPlaceInTheText) {
    // Placeholders are numbered by where they stand in the text, not by which branch runs. The IF
    // takes the first value, the THEN SELECT the second and the ELSE SELECT the third, so 0
    // selects "else" even though the second ? is never evaluated.
    const QString batch = QStringLiteral("IF ? = 1 SELECT ? ELSE SELECT ?");
    EXPECT_EQ(RunBatch(batch, {1, "then", "else"}).rows, QStringLiteral("then"));
    EXPECT_EQ(RunBatch(batch, {0, "then", "else"}).rows, QStringLiteral("else"));
}

TEST_F(BatchFlowTest, QtDriverReturnsRowsAndMessages) {
    QSqlDatabase db = OpenQt();
    QStringList messages;
    // Subscribing before exec lets the messages sent during the batch arrive as KELVO_MESSAGES
    // notifications. Each payload is a map of number, level and text, which the lambda renders
    // like RunBatch does, so PRINT shows up as 0/0.
    db.driver()->subscribeToNotification(QStringLiteral("KELVO_MESSAGES"));
    QObject::connect(
        db.driver(), &QSqlDriver::notification,
        [&messages](const QString&, QSqlDriver::NotificationSource, const QVariant& payload) {
            const QVariantMap message = payload.toMap();
            messages << QStringLiteral("%1/%2: %3")
                            .arg(message.value(QStringLiteral("number")).toInt())
                            .arg(message.value(QStringLiteral("level")).toInt())
                            .arg(message.value(QStringLiteral("text")).toString());
        });
    QSqlQuery query(db);
    // The loop appends 甲 three times. @@ERROR in the final SELECT is 50000 because that SELECT
    // directly follows the severity-16 RAISERROR, which leaves the batch running.
    ASSERT_TRUE(
        query.exec(QStringLiteral("DECLARE @i int, @s nvarchar(20) SET @i = 0 SET @s = N'' "
                                  "WHILE @i < 3 BEGIN SET @i = @i + 1 SET @s = @s + N'甲' END "
                                  "PRINT @s RAISERROR('warn %d', 16, 1, @i) "
                                  "SELECT @i AS i, @s AS s, @@ERROR AS e")))
        << query.lastError().text().toStdString();
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 3);
    EXPECT_EQ(query.value(1).toString(), QStringLiteral("甲甲甲"));
    EXPECT_EQ(query.value(2).toInt(), 50000);
    EXPECT_EQ(messages,
              QStringList({QStringLiteral("0/0: 甲甲甲"), QStringLiteral("50000/16: warn 3")}));
}

} // namespace
