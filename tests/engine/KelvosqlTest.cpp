#include "engine/PasswordHash.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

// kelvosql as a user runs it: a new instance, scripts with GO batches and variables, queries.
class KelvosqlTest : public ::testing::Test {
protected:
    static constexpr const char* kPassword = "Kelvosql-Test-9";

    struct Outcome {
        int exitCode = -1;
        QString out;
        QString err;
    };

    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        server_ = dir_.path() + QStringLiteral("/inst");
        const Outcome created =
            Kelvosql({"--create-instance", "-S", server_}, QByteArray(kPassword) + "\n", false);
        ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    }

    // Runs kelvosql; the password travels in SQLCMDPASSWORD unless withPassword is false.
    Outcome Kelvosql(const QStringList& arguments, const QByteArray& input = {},
                     bool withPassword = true) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("SQLCMDPASSWORD"));
        if (withPassword)
            environment.insert(QStringLiteral("SQLCMDPASSWORD"), QString::fromUtf8(kPassword));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KELVOSQL_PATH), arguments);
        EXPECT_TRUE(process.waitForStarted());
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QString WriteScript(const QString& name, const QByteArray& text) {
        const QString path = dir_.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    QTemporaryDir dir_;
    QString server_;
};

TEST_F(KelvosqlTest, ScriptsWithBatchesAndVariablesThenQueries) {
    ASSERT_EQ(Kelvosql({"-S", server_, "-U", "sa", "-Q", "CREATE DATABASE shop"}).exitCode, 0);
    const QString script =
        WriteScript("shop.sql", "CREATE TABLE item (id int NOT NULL, name varchar(40) NULL)\r\n"
                                "go\r\n"
                                "INSERT INTO item (id, name) VALUES (1, N'$(FIRST)')\n"
                                "INSERT INTO item (id, name) VALUES (2, NULL)\n"
                                "GO\n");
    const Outcome loaded =
        Kelvosql({"-S", server_, "-d", "shop", "-b", "-i", script, "-v", "FIRST=苹果 pie"});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err.toStdString();

    const Outcome trimmed =
        Kelvosql({"-S", server_, "-d", "shop", "-h", "-1", "-W", "-s", "|", "-Q",
                  "SET NOCOUNT ON SELECT id, name FROM item ORDER BY id"});
    EXPECT_EQ(trimmed.exitCode, 0) << trimmed.err.toStdString();
    EXPECT_EQ(trimmed.out, QStringLiteral("1|苹果 pie\n2|NULL\n"));

    const Outcome table = Kelvosql(
        {"-S", server_, "-d", "shop", "-Q", "SELECT id, name AS item_name FROM item WHERE id = 1"});
    EXPECT_EQ(table.out, QStringLiteral("id item_name\n-- ---------\n1  苹果 pie   \n\n"
                                        "(1 rows affected)\n"));
}

TEST_F(KelvosqlTest, VariablesPrintAndRaiserrorInTheirPlaces) {
    const Outcome out =
        Kelvosql({"-S", server_, "-h", "-1", "-W", "-Q",
                  "SET NOCOUNT ON DECLARE @i int SET @i = 2 PRINT N'第' + CAST(@i AS nvarchar(2)) "
                  "RAISERROR('warn %d', 16, 1, @i) IF @@ERROR <> 0 SELECT @i + 1"});
    EXPECT_EQ(out.exitCode, 0) << out.err.toStdString();
    EXPECT_EQ(
        out.out,
        QStringLiteral("第2\nMsg 50000, Level 16, State 1, Server %1\nwarn 2\n3\n").arg(server_));
}

// Scripts that read the output find the header's dash line: at least one dash per column.
TEST_F(KelvosqlTest, UnnamedColumnsGetADashEach) {
    const Outcome trimmed = Kelvosql({"-S", server_, "-W", "-s", "|", "-Q", "SELECT 1, ''"});
    EXPECT_EQ(trimmed.out, QStringLiteral("|\n-|-\n1|\n\n(1 rows affected)\n"));
    const Outcome padded = Kelvosql({"-S", server_, "-Q", "SELECT '' AS a, ''"});
    EXPECT_EQ(padded.out, QStringLiteral("a  \n- -\n   \n\n(1 rows affected)\n"));
}

// decimal, numeric and money show their scale, as sqlcmd shows them; float its digits.
TEST_F(KelvosqlTest, ExactNumbersShowTheirPlaces) {
    ASSERT_EQ(Kelvosql({"-S", server_, "-U", "sa", "-Q", "CREATE DATABASE ledger"}).exitCode, 0);
    ASSERT_EQ(Kelvosql({"-S", server_, "-d", "ledger", "-Q",
                        "CREATE TABLE entry (d decimal(9,2), m money, f float)\n"
                        "INSERT INTO entry (d, m, f) VALUES (1, 2.5, 0.5)\n"
                        "INSERT INTO entry (d, m, f) VALUES (NULL, NULL, NULL)"})
                  .exitCode,
              0);
    const Outcome literals =
        Kelvosql({"-S", server_, "-h", "-1", "-W", "-s", "|", "-Q",
                  "SET NOCOUNT ON SELECT 1.00, 1/2.0, CAST(3 AS money), CAST(0.5 AS float), 7"});
    EXPECT_EQ(literals.out, QStringLiteral("1.00|0.500000|3.0000|0.5|7\n"));
    const Outcome columns =
        Kelvosql({"-S", server_, "-d", "ledger", "-h", "-1", "-W", "-s", "|", "-Q",
                  "SET NOCOUNT ON SELECT d, m, f, d * 2 FROM entry ORDER BY d DESC"});
    EXPECT_EQ(columns.out, QStringLiteral("1.00|2.5000|0.5|2.00\nNULL|NULL|NULL|NULL\n"));
    const Outcome all = Kelvosql({"-S", server_, "-d", "ledger", "-h", "-1", "-W", "-s", "|", "-Q",
                                  "SET NOCOUNT ON SELECT * FROM entry WHERE d = 1"});
    EXPECT_EQ(all.out, QStringLiteral("1.00|2.5000|0.5\n"));
}

TEST_F(KelvosqlTest, ErrorsAndTheExitCode) {
    const QString script =
        WriteScript("errors.sql", "SELECT * FROM nosuch\nGO\nSELECT 42 AS answer\nGO\n");
    // Without -b the script goes on after a failing batch; -r sends errors to standard error.
    const Outcome goesOn = Kelvosql({"-S", server_, "-h", "-1", "-r", "-i", script});
    EXPECT_EQ(goesOn.exitCode, 0);
    EXPECT_TRUE(goesOn.err.contains(QStringLiteral("Msg 208, Level 16")));
    EXPECT_TRUE(goesOn.err.contains(QStringLiteral("Invalid object name 'nosuch'.")));
    EXPECT_TRUE(goesOn.out.contains(QStringLiteral("42")));
    // With -b it stops there with exit code 1.
    const Outcome stops = Kelvosql({"-S", server_, "-b", "-i", script});
    EXPECT_EQ(stops.exitCode, 1);
    EXPECT_FALSE(stops.out.contains(QStringLiteral("42")));

    const Outcome undefined = Kelvosql({"-S", server_, "-b", "-Q", "SELECT '$(NOPE)'"});
    EXPECT_EQ(undefined.exitCode, 1);
    EXPECT_TRUE(undefined.err.contains(QStringLiteral("'NOPE' scripting variable not defined.")));
}

TEST_F(KelvosqlTest, RefusedLoginsAndInstancesNeverShowThePassword) {
    const Outcome refused =
        Kelvosql({"-S", server_, "-U", "sa", "-P", "Wrong-Secret-7", "-Q", "SELECT 1"}, {}, false);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.contains(QStringLiteral("Login failed for user 'sa'.")));
    EXPECT_FALSE((refused.out + refused.err).contains(QStringLiteral("Wrong-Secret-7")));

    const Outcome again =
        Kelvosql({"--create-instance", "-S", server_, "-P", "Another-Secret-8"}, {}, false);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_FALSE((again.out + again.err).contains(QStringLiteral("Another-Secret-8")));
    // The first password still holds.
    EXPECT_EQ(Kelvosql({"-S", server_, "-Q", "SELECT 1"}).exitCode, 0);
}

TEST_F(KelvosqlTest, HashPasswordPrintsAnArgon2idString) {
    const Outcome hashed = Kelvosql({"--hash-password"}, "pass word\n", false);
    ASSERT_EQ(hashed.exitCode, 0);
    const QString hash = hashed.out.trimmed();
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_TRUE(kelvo::engine::VerifyPassword(hash, QStringLiteral("pass word")));
    EXPECT_FALSE(kelvo::engine::VerifyPassword(hash, QStringLiteral("pass word\n")));
}

TEST_F(KelvosqlTest, RunsTheSchemaAndDemoScripts) {
    ASSERT_EQ(Kelvosql({"-S", server_, "-Q", "CREATE DATABASE kelvocrm"}).exitCode, 0);
    const QString data = QStringLiteral(KELVO_SOURCE_DIR "/data/");
    const Outcome schema =
        Kelvosql({"-S", server_, "-d", "kelvocrm", "-b", "-i", data + "kelvocrm.sql"});
    ASSERT_EQ(schema.exitCode, 0) << schema.err.toStdString();
    const QString hash = kelvo::engine::HashPassword(QStringLiteral("demo"));
    const Outcome demo =
        Kelvosql({"-S", server_, "-d", "kelvocrm", "-b", "-i", data + "kelvocrm-demo.sql", "-v",
                  "ADMIN_PWD_HASH=" + hash, "USER1_PWD_HASH=" + hash, "USER2_PWD_HASH=" + hash});
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();

    const Outcome users = Kelvosql({"-S", server_, "-d", "kelvocrm", "-h", "-1", "-W", "-Q",
                                    "SET NOCOUNT ON SELECT cUserCode FROM Bs_User ORDER BY "
                                    "cUserCode"});
    EXPECT_EQ(users.out, QStringLiteral("admin\nliuyang\ntiavesk\n"));
    const Outcome counts =
        Kelvosql({"-S", server_, "-d", "kelvocrm", "-h", "-1", "-W", "-s", ",", "-Q",
                  "SET NOCOUNT ON SELECT (SELECT count(*) FROM Bs_Customer), (SELECT count(*) FROM "
                  "CRM_CustomerMemo), (SELECT count(*) FROM CRM_PlanMemo), "
                  "dbo.KELVO_Fn_GetPy(N'北京')"});
    const QStringList values = counts.out.trimmed().split(QLatin1Char(','));
    ASSERT_EQ(values.size(), 4) << counts.out.toStdString() << counts.err.toStdString();
    EXPECT_GT(values[0].toInt(), 0);
    EXPECT_GT(values[1].toInt(), 0);
    EXPECT_GT(values[2].toInt(), 0);
    EXPECT_EQ(values[3], QStringLiteral("BJ"));
}

TEST_F(KelvosqlTest, ScriptCommandsVariablesAndTheExitValue) {
    ASSERT_EQ(Kelvosql({"-S", server_, "-Q", "CREATE DATABASE shop"}).exitCode, 0);
    WriteScript("part.sql", "INSERT INTO $(TABLE) (n) VALUES (1)\n");
    const QString main = WriteScript("main.sql", ":setvar TABLE item\n"
                                                 "CREATE TABLE $(TABLE) (n int)\n"
                                                 "GO\n"
                                                 ":r \"" +
                                                     dir_.path().toUtf8() +
                                                     "/part.sql\"\n"
                                                     "GO\n"
                                                     "INSERT INTO $(TABLE) (n) VALUES (2)\n"
                                                     "GO 3\n"
                                                     "EXIT(SELECT count(*) FROM item)\n"
                                                     "SELECT 'never reached'\n");
    const Outcome run = Kelvosql({"-S", server_, "-dshop", "-b", "-i", main});
    EXPECT_EQ(run.exitCode, 4) << run.out.toStdString() << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("never reached")));

    // EXIT alone drops the batch in hand; QUIT too.
    for (const char* end : {"EXIT", "QUIT", ":EXIT"}) {
        const Outcome ended =
            Kelvosql({"-S", server_, "-dshop"}, QByteArray("DELETE FROM item\n") + end + "\nGO\n");
        EXPECT_EQ(ended.exitCode, 0) << end;
    }
    const Outcome count = Kelvosql(
        {"-S", server_, "-dshop", "-h-1", "-W", "-Q", "SET NOCOUNT ON SELECT count(*) FROM item"});
    EXPECT_EQ(count.out, QStringLiteral("4\n"));
}

// Where results, errors and informational messages go, and what the exit code says, under the
// options sqlcmd has for them.
TEST_F(KelvosqlTest, WhereMessagesGoAndTheExitCode) {
    ASSERT_EQ(Kelvosql({"-S", server_, "-Q", "CREATE DATABASE shop"}).exitCode, 0);
    const QString script = WriteScript("mixed.sql", "DBCC CHECKDB\nGO\nSELECT * FROM nosuch\nGO\n"
                                                    "SELECT 42 AS answer\nGO\n");
    const QString error = QStringLiteral("Msg 208, Level 16, State 1");
    const QString info = QStringLiteral("CHECKDB found 0 allocation errors");
    const struct {
        QStringList options;
        int exitCode;
        bool errorOut, errorErr, infoOut, infoErr, answer;
    } cases[] = {
        {{}, 0, true, false, true, false, true},
        {{"-r"}, 0, false, true, true, false, true},
        {{"-r1"}, 0, false, true, false, true, true},
        {{"-b"}, 1, true, false, true, false, false},
        {{"-b", "-V17"}, 0, true, false, true, false, true},
        {{"-V", "11"}, 1, true, false, true, false, true},
        {{"-m", "17"}, 0, false, false, false, false, true},
        {{"-m11"}, 0, true, false, false, false, true},
    };
    for (const auto& c : cases) {
        const Outcome run =
            Kelvosql(QStringList{"-S", server_, "-d", "shop", "-i", script} + c.options);
        const std::string label = c.options.join(u' ').toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << label;
        EXPECT_EQ(run.out.contains(error), c.errorOut) << label;
        EXPECT_EQ(run.err.contains(error), c.errorErr) << label;
        EXPECT_EQ(run.out.contains(info), c.infoOut) << label;
        EXPECT_EQ(run.err.contains(info), c.infoErr) << label;
        EXPECT_EQ(run.out.contains(QStringLiteral("42")), c.answer) << label;
    }
    const Outcome all = Kelvosql({"-S", server_, "-d", "shop", "-m-1", "-Q", "DBCC CHECKDB"});
    EXPECT_TRUE(all.out.contains(QStringLiteral("Msg 8989, Level 10, State 1")))
        << all.out.toStdString();

    // -o takes the results, -e shows each batch first.
    const QString file = dir_.path() + QStringLiteral("/out.txt");
    const Outcome quiet = Kelvosql({"-S", server_, "-e", "-o", file, "-Q", "SELECT 'echoed' AS w"});
    EXPECT_EQ(quiet.out, QString());
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(out.readAll());
    EXPECT_TRUE(written.startsWith(QStringLiteral("SELECT 'echoed' AS w\n")))
        << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("\necho")));
}

// The line that ends a DBCC command's messages comes after its rows, as SQL Server sends it, and
// not at all WITH NO_INFOMSGS.
TEST_F(KelvosqlTest, DbccCompletionFollowsTheRows) {
    ASSERT_EQ(Kelvosql({"-S", server_, "-Q", "CREATE DATABASE shop"}).exitCode, 0);
    const QString done = QStringLiteral("DBCC execution completed.");
    const QString rows = QStringLiteral("rows affected)");
    const struct {
        const char* batch;
        bool completion;
    } cases[] = {
        {"DBCC SHRINKFILE (1)", true},
        {"DBCC SHRINKFILE (1) WITH NO_INFOMSGS", false},
        {"DBCC CHECKDB WITH TABLERESULTS", true},
        {"DBCC CHECKDB WITH TABLERESULTS, NO_INFOMSGS", false},
        {"DBCC SHRINKFILE (1) SELECT N'后' AS after", true},
    };
    for (const auto& c : cases) {
        const Outcome run = Kelvosql({"-S", server_, "-d", "shop", "-Q", c.batch});
        EXPECT_EQ(run.exitCode, 0) << c.batch;
        const qsizetype rowsAt = run.out.indexOf(rows);
        const qsizetype doneAt = run.out.indexOf(done);
        EXPECT_GE(rowsAt, 0) << c.batch << "\n" << run.out.toStdString();
        EXPECT_EQ(doneAt >= 0, c.completion) << c.batch << "\n" << run.out.toStdString();
        if (c.completion) {
            EXPECT_GT(doneAt, rowsAt) << c.batch << "\n" << run.out.toStdString();
        }
    }
    // The line of a command between two row sets comes between them.
    const Outcome between =
        Kelvosql({"-S", server_, "-d", "shop", "-Q", "DBCC SHRINKFILE (1) SELECT N'后' AS after"});
    EXPECT_LT(between.out.indexOf(done), between.out.indexOf(QStringLiteral("后")))
        << between.out.toStdString();
}

TEST_F(KelvosqlTest, AQueryPastItsTimeoutIsStopped) {
    ASSERT_EQ(Kelvosql({"-S", server_, "-Q", "CREATE DATABASE shop"}).exitCode, 0);
    ASSERT_EQ(
        Kelvosql({"-S", server_, "-d", "shop", "-b", "-Q",
                  "CREATE TABLE d (n int) INSERT INTO d VALUES (0) INSERT INTO d VALUES (1) "
                  "INSERT INTO d VALUES (2) INSERT INTO d VALUES (3) INSERT INTO d VALUES (4) "
                  "INSERT INTO d VALUES (5) INSERT INTO d VALUES (6) INSERT INTO d VALUES (7) "
                  "INSERT INTO d VALUES (8) INSERT INTO d VALUES (9)"})
            .exitCode,
        0);
    const Outcome stopped = Kelvosql(
        {"-S", server_, "-d", "shop", "-b", "-t", "1", "-Q",
         "SELECT count(*) FROM d a, d b, d c, d e, d f, d g, d h, d i, d j, d k, d l, d m"});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_TRUE(stopped.err.contains(QStringLiteral("Query timeout expired")))
        << stopped.err.toStdString();
    // Well within its timeout a query runs as usual.
    const Outcome quick = Kelvosql({"-S", server_, "-d", "shop", "-t30", "-l", "5", "-h-1", "-W",
                                    "-Q", "SET NOCOUNT ON SELECT count(*) FROM d a, d b"});
    EXPECT_EQ(quick.out, QStringLiteral("100\n"));
}

TEST_F(KelvosqlTest, BackUpCheckAndRestoreFromTheCommandLine) {
    ASSERT_EQ(Kelvosql({"-S", server_, "-b", "-Q", "CREATE DATABASE shop"}).exitCode, 0);
    ASSERT_EQ(Kelvosql({"-S", server_, "-d", "shop", "-b", "-Q",
                        "CREATE TABLE item (n int) INSERT INTO item VALUES (1)"})
                  .exitCode,
              0);
    const QString backup = dir_.path() + QStringLiteral("/shop.bak");
    const Outcome saved =
        Kelvosql({"-S", server_, "-b", "-Q",
                  "BACKUP DATABASE shop TO DISK = N'" + backup + "' WITH INIT, STATS = 50"});
    EXPECT_EQ(saved.exitCode, 0) << saved.out.toStdString();
    EXPECT_TRUE(
        saved.out.startsWith(QStringLiteral("50 percent processed.\n100 percent processed.\n")))
        << saved.out.toStdString();
    ASSERT_EQ(Kelvosql({"-S", server_, "-d", "shop", "-Q", "DELETE FROM item"}).exitCode, 0);
    const Outcome refused = Kelvosql(
        {"-S", server_, "-b", "-Q", "RESTORE DATABASE shop FROM DISK = N'" + backup + "'"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.contains(QStringLiteral("Msg 3159, Level 16")))
        << refused.out.toStdString();
    const Outcome restored =
        Kelvosql({"-S", server_, "-b", "-Q",
                  "RESTORE DATABASE shop FROM DISK = N'" + backup + "' WITH REPLACE"});
    EXPECT_EQ(restored.exitCode, 0) << restored.out.toStdString();
    const Outcome rows = Kelvosql({"-S", server_, "-d", "shop", "-h-1", "-W", "-Q",
                                   "SET NOCOUNT ON SELECT count(*) FROM item"});
    EXPECT_EQ(rows.out, QStringLiteral("1\n"));

    // A damaged copy: CHECKDB names its errors and, under -b, fails the script.
    ASSERT_EQ(Kelvosql({"-S", server_, "-b", "-Q",
                        "RESTORE DATABASE copy FROM DISK = N'" + backup +
                            "' "
                            "EXEC sp_detach_db 'copy'"})
                  .exitCode,
              0);
    {
        QFile data(server_ + QStringLiteral("/copy.mdf"));
        ASSERT_TRUE(data.open(QIODevice::ReadWrite));
        data.seek(data.size() - 4096);
        data.write(QByteArray(4096, '\x33'));
    }
    ASSERT_EQ(Kelvosql({"-S", server_, "-b", "-Q",
                        "EXEC sp_attach_single_file_db 'copy', N'" + server_ + "/copy.mdf'"})
                  .exitCode,
              0);
    const Outcome checked = Kelvosql({"-S", server_, "-b", "-Q", "DBCC CHECKDB (copy)"});
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_TRUE(checked.out.contains(QStringLiteral("Msg 8939, Level 16")))
        << checked.out.toStdString();
    EXPECT_FALSE(checked.out.contains(QStringLiteral(" 0 consistency errors")));
}

// An administrator at a terminal: prompts, GO, line editing, scripting variables, QUIT.
TEST_F(KelvosqlTest, AnInteractiveSessionAtATerminal) {
    ASSERT_EQ(Kelvosql({"-S", server_, "-Q", "CREATE DATABASE shop"}).exitCode, 0);
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("SQLCMDPASSWORD", kPassword, 1);
        setenv("TERM", "xterm", 1);
        const QByteArray server = server_.toLocal8Bit();
        execl(KELVOSQL_PATH, KELVOSQL_PATH, "-S", server.constData(), "-d", "shop",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    QByteArray screen;
    auto waitFor = [&](const QByteArray& text) {
        QElapsedTimer timer;
        timer.start();
        while (!screen.contains(text) && timer.elapsed() < 30000) {
            pollfd ready{terminal, POLLIN, 0};
            if (poll(&ready, 1, 200) > 0) {
                char buffer[4096];
                const ssize_t n = read(terminal, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                screen.append(buffer, static_cast<int>(n));
            }
        }
        return screen.contains(text);
    };
    auto type = [&](const QByteArray& keys) {
        EXPECT_EQ(write(terminal, keys.constData(), static_cast<size_t>(keys.size())), keys.size());
    };
    ASSERT_TRUE(waitFor("1> ")) << screen.toStdString();
    // The left arrow puts "2 AS answer" before the 4.
    type("SELECT 4\x1b[D2 AS answer\r");
    ASSERT_TRUE(waitFor("2> ")) << screen.toStdString();
    type("GO\r");
    EXPECT_TRUE(waitFor("answer4")) << screen.toStdString();
    EXPECT_TRUE(waitFor("(1 rows affected)")) << screen.toStdString();
    screen.clear();
    type(":setvar N 5\rSELECT $(N) + 1 AS six\rGO\r");
    EXPECT_TRUE(waitFor("(1 rows affected)")) << screen.toStdString();
    EXPECT_TRUE(screen.contains("six")) << screen.toStdString();
    EXPECT_TRUE(screen.contains("\n6")) << screen.toStdString();
    type("QUIT\r");
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(terminal);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The engine's types, lengths and text order as an administrator meets them in kelvosql.
TEST_F(KelvosqlTest, TypesLengthsAndTextOrderHold) {
    ASSERT_EQ(Kelvosql({"-S", server_, "-Q", "CREATE DATABASE rules"}).exitCode, 0);
    const QString script = WriteScript(
        "names.sql", "CREATE TABLE names (name nvarchar(10) NOT NULL, code varchar(4) NULL)\n"
                     "GO\n"
                     "INSERT INTO names (name) VALUES (N'中国'), (N'Zebra'), (N'长城'), "
                     "(N'apple'), (N'北京'), (N'重庆'), (N'阿里')\n"
                     "GO\n");
    ASSERT_EQ(Kelvosql({"-S", server_, "-d", "rules", "-b", "-i", script}).exitCode, 0);

    const Outcome sorted = Kelvosql({"-S", server_, "-d", "rules", "-h", "-1", "-W", "-Q",
                                     "SET NOCOUNT ON SELECT name FROM names ORDER BY name"});
    EXPECT_EQ(sorted.out, QString::fromUtf8("阿里\n北京\n重庆\n长城\n中国\napple\nZebra\n"));

    const Outcome typed =
        Kelvosql({"-S", server_, "-d", "rules", "-h", "-1", "-W", "-s", "|", "-Q",
                  "SET NOCOUNT ON SELECT ISNULL(CAST(NULL AS datetime), '2005-01-01'), "
                  "DATALENGTH('中文'), CAST(N'中文字' AS varchar(4))"});
    EXPECT_EQ(typed.out, QString::fromUtf8("2005-01-01 00:00:00.000|4|中文\n"));

    const Outcome tooLong = Kelvosql({"-S", server_, "-d", "rules", "-b", "-r", "-Q",
                                      "INSERT INTO names (name, code) VALUES (N'x', '中文字')"});
    EXPECT_EQ(tooLong.exitCode, 1);
    EXPECT_TRUE(tooLong.err.contains(QStringLiteral("Msg 8152, Level 16")));
    EXPECT_TRUE(tooLong.err.contains(QStringLiteral("String or binary data would be truncated.")));
    const Outcome failed =
        Kelvosql({"-S", server_, "-d", "rules", "-b", "-r", "-Q", "SELECT COALESCE(NULL, 'x', 1)"});
    EXPECT_TRUE(failed.err.contains(QStringLiteral("Msg 245, Level 16")));
    EXPECT_TRUE(failed.err.contains(QStringLiteral(
        "Conversion failed when converting the varchar value 'x' to data type int.")));
    // A row that fails after others were read ends the result with its error.
    const Outcome midway =
        Kelvosql({"-S", server_, "-d", "rules", "-b", "-r", "-h", "-1", "-W", "-Q",
                  "SELECT 10 / x FROM (SELECT 1 AS x UNION ALL SELECT 0) d"});
    EXPECT_EQ(midway.exitCode, 1);
    EXPECT_EQ(midway.out, QStringLiteral("10\n"));
    EXPECT_TRUE(midway.err.contains(QStringLiteral("Msg 8134, Level 16")));
}
