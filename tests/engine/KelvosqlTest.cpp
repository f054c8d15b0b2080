#include "engine/PasswordHash.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

// Scripts that read the output find the header's dash line: at least one dash per column.
TEST_F(KelvosqlTest, UnnamedColumnsGetADashEach) {
    const Outcome trimmed = Kelvosql({"-S", server_, "-W", "-s", "|", "-Q", "SELECT 1, ''"});
    EXPECT_EQ(trimmed.out, QStringLiteral("|\n-|-\n1|\n\n(1 rows affected)\n"));
    const Outcome padded = Kelvosql({"-S", server_, "-Q", "SELECT '' AS a, ''"});
    EXPECT_EQ(padded.out, QStringLiteral("a  \n- -\n   \n\n(1 rows affected)\n"));
}

TEST_F(KelvosqlTest, ErrorsAndTheExitCode) {
    const QString script =
        WriteScript("errors.sql", "SELECT * FROM nosuch\nGO\nSELECT 42 AS answer\nGO\n");
    // Without -b the script goes on after a failing batch.
    const Outcome goesOn = Kelvosql({"-S", server_, "-h", "-1", "-i", script});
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
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Login failed for user 'sa'.")));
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
