/*
 * Tests the engine's Session and Instance directly rather than through Qt SQL, mostly through the
 * fixture's Connect, Run and ErrorOf. The areas covered are catalog views in the SQL Server 2000
 * shape, logins and their refusals, instance creation and how server names map to instance
 * directories, creating and dropping databases, error numbers and messages, nested transaction
 * counts, positional parameters across a batch, a user-defined function, and how a writer waits
 * for another connection's open transaction. Failures arrive as TsqlError carrying a number and a
 * message, and the tests compare both to what SQL Server reports.
 */
#include "EngineFixture.h"

#include "engine/Instance.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

using namespace kelvo::engine;

namespace {

// Returns the result's column names in column order.
QStringList ColumnNames(const StatementResult& result) {
    QStringList names;
    for (const ResultColumn& column : result.columns)
        names << column.name;
    return names;
}

// Returns the first cell of each row as text. An empty row yields an empty string, since
// QList::value gives a default QVariant when out of range.
QStringList FirstColumn(const StatementResult& result) {
    QStringList values;
    for (const QVariantList& row : result.rows)
        values << row.value(0).toString();
    return values;
}

// The body only returns its argument, yet the tests expect initial letters back (BJ, SH), so the
// result does not come from running this body as written.
const char* const kGetPyFunction = "CREATE FUNCTION dbo.KELVO_Fn_GetPy(@str varchar(8000))\r\n"
                                   "RETURNS varchar(8000)\r\n"
                                   "AS\r\n"
                                   "BEGIN\r\n"
                                   "    RETURN @str\r\n"
                                   "END\r\n";

} // namespace

using CatalogTest = EngineTest;

// SELECT * must list exactly these twelve columns in this order. For the test database, filename
// (column 10) is the .mdf in the instance directory, and dbid (column 1) is at least 5.
TEST_F(CatalogTest, SysdatabasesHasSqlServer2000ColumnsAndEveryDatabase) {
    auto session = Connect(QStringLiteral("master"));
    const auto results = Run(*session, QStringLiteral("select *  from sysdatabases ORDER BY name"));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(ColumnNames(results[0]),
              QStringList({"name", "dbid", "sid", "mode", "status", "status2", "crdate", "reserved",
                           "category", "cmptlevel", "filename", "version"}));
    const QStringList names = FirstColumn(results[0]);
    EXPECT_TRUE(names.contains(QStringLiteral("master")));
    ASSERT_TRUE(names.contains(database_));
    for (const QVariantList& row : results[0].rows) {
        if (row[0].toString() == database_) {
            EXPECT_EQ(row[10].toString(), InstanceDir() + "/" + database_ + ".mdf");
            EXPECT_GE(row[1].toInt(), 5);
        }
    }

    // The login window's probe and the three-part name from inside a user database.
    const auto probe =
        Run(*session, QStringLiteral("SELECT * FROM sysdatabases WHERE (name >= N'u')"));
    ASSERT_EQ(probe.size(), 1u);
    EXPECT_FALSE(FirstColumn(probe[0]).contains(QStringLiteral("master")));
    auto user = Connect();
    // The name is searched in upper case, so the match ignores case, while the row returns the
    // name in its stored case.
    const auto threePart = Run(*user, QStringLiteral("select name from master..sysdatabases "
                                                     "where name = '%1'")
                                          .arg(database_.toUpper()));
    ASSERT_EQ(threePart.size(), 1u);
    EXPECT_EQ(FirstColumn(threePart[0]), QStringList{database_});
}

// Row 1 is the data file. Row 2 is the log, whose file ends in _log.ldf and whose logical name is
// the database name plus _log.
TEST_F(CatalogTest, SysfilesDescribesTheDataFileThenItsLog) {
    auto session = Connect();
    const auto results = Run(*session, QStringLiteral("select * from sysfiles"));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(ColumnNames(results[0]),
              QStringList({"fileid", "groupid", "size", "maxsize", "growth", "status", "perf",
                           "name", "filename"}));
    ASSERT_EQ(results[0].rows.size(), 2u);
    EXPECT_EQ(results[0].rows[0][0].toInt(), 1);
    EXPECT_EQ(results[0].rows[0][8].toString(), InstanceDir() + "/" + database_ + ".mdf");
    EXPECT_EQ(results[0].rows[1][0].toInt(), 2);
    EXPECT_EQ(results[0].rows[1][8].toString(), InstanceDir() + "/" + database_ + "_log.ldf");

    const auto logName =
        Run(*session, QStringLiteral("SELECT name FROM sysfiles WHERE(fileid= 2)"));
    ASSERT_EQ(logName.size(), 1u);
    EXPECT_EQ(FirstColumn(logName[0]), QStringList{database_ + "_log"});
}

// After a committed write the log is larger than an empty one, and no -wal or -journal file
// appears beside the data file.
TEST_F(CatalogTest, TheLogIsTheLdfFileAndNoOtherLogAppears) {
    auto session = Connect();
    Run(*session, QStringLiteral("CREATE TABLE t (id int NOT NULL)\r\n"
                                 "INSERT INTO t (id) VALUES (1)"));
    const QString data = InstanceDir() + "/" + database_ + ".mdf";
    const QString log = InstanceDir() + "/" + database_ + "_log.ldf";
    EXPECT_GT(QFileInfo(log).size(), kEmptyLogBytes)
        << "committed work lives in the log until a checkpoint";
    EXPECT_FALSE(QFileInfo::exists(data + "-wal"));
    EXPECT_FALSE(QFileInfo::exists(data + "-journal"));
    // Closing the last session keeps the log file but returns it to the empty size.
    session.reset();
    EXPECT_TRUE(QFileInfo::exists(log)) << "the log is kept after the last connection closes";
    EXPECT_EQ(QFileInfo(log).size(), kEmptyLogBytes);
}

using LoginTest = EngineTest;

TEST_F(LoginTest, RefusesWrongLoginsWithSqlServerMessage) {
    struct Case {
        const char* login;
        const char* password;
    };
    // The cases are a wrong password, an empty one, one differing from kSaPassword only as the
    // inline comment says, and an unknown login with the right password. Each must give 18456 with
    // the login name as typed.
    const Case cases[] = {
        {"sa", "wrong"},
        {"sa", ""},
        {"sa", "fixture-pw;'1"}, // passwords are case-sensitive
        {"nobody", EngineTest::kSaPassword},
    };
    for (const Case& c : cases) {
        try {
            Session::Open(Server(), QString::fromUtf8(c.login), QString::fromUtf8(c.password),
                          database_);
            ADD_FAILURE() << "login accepted: " << c.login << " / " << c.password;
        } catch (const TsqlError& error) {
            EXPECT_EQ(error.Number(), 18456);
            EXPECT_EQ(
                error.Message(),
                QStringLiteral("Login failed for user '%1'.").arg(QString::fromUtf8(c.login)));
        }
    }
    // Login names compare without regard to case, as on SQL Server.
    EXPECT_NO_THROW(
        Session::Open(Server(), QStringLiteral("SA"), QString::fromUtf8(kSaPassword), database_));
}

// Ten failed attempts in all, five for sa and five for an unknown non-ASCII login. The right sa
// password must still succeed after them.
TEST_F(LoginTest, RepeatedFailuresAreSlowedButNeverLockTheRealUserOut) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        for (const char* login : {"sa", "Nobody 中"}) {
            try {
                Session::Open(Server(), QString::fromUtf8(login), QStringLiteral("guess"),
                              database_);
                ADD_FAILURE() << "login accepted: " << login;
            } catch (const TsqlError& error) {
                EXPECT_EQ(error.Number(), 18456);
            }
        }
    }
    EXPECT_NO_THROW(
        Session::Open(Server(), QStringLiteral("sa"), QString::fromUtf8(kSaPassword), database_));
}

// A directory without an instance and a remote host name both give 17. A real server with an
// unknown database gives 4060.
TEST_F(LoginTest, ConnectErrorsForServerAndDatabase) {
    struct Case {
        QString server;
        QString database;
        int number;
    };
    QTemporaryDir empty;
    const Case cases[] = {
        {empty.path(), QString(), 17},                    // no instance there
        {QStringLiteral("far-away-host"), QString(), 17}, // not this machine
        {Server(), QStringLiteral("nosuchdb"), 4060},
    };
    for (const Case& c : cases) {
        try {
            Session::Open(c.server, QStringLiteral("sa"), QString::fromUtf8(kSaPassword),
                          c.database);
            ADD_FAILURE() << "connected to " << c.server.toStdString();
        } catch (const TsqlError& error) {
            EXPECT_EQ(error.Number(), c.number) << c.server.toStdString();
        }
    }
}

// An empty password is refused and leaves nothing behind. A second Create on the same path fails
// and keeps the first password.
TEST(InstanceTest, CreationNeedsAPasswordAndNeverReplacesAnInstance) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/inst");
    EXPECT_THROW(Instance::Create(path, QString()), TsqlError);
    EXPECT_FALSE(Instance(path).Exists());
    Instance::Create(path, QStringLiteral("first"));
    EXPECT_THROW(Instance::Create(path, QStringLiteral("second")), TsqlError);
    EXPECT_NO_THROW(Instance(path).VerifyLogin(QStringLiteral("sa"), QStringLiteral("first")));
    // master.mdf must have no group or other read bits set.
    EXPECT_EQ(QFileInfo(path + "/master.mdf").permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

// The local aliases, with surrounding spaces trimmed, all map to KELVO_INSTANCE_DIR.
TEST(InstanceTest, ServerNamesResolveToInstanceDirectories) {
    qputenv("KELVO_INSTANCE_DIR", "/tmp/kelvo-default-instance");
    for (const char* local : {".", "(local)", "(LOCAL)", "localhost", "127.0.0.1", " . "})
        EXPECT_EQ(Instance::DirectoryFor(QString::fromLatin1(local)),
                  QStringLiteral("/tmp/kelvo-default-instance"))
            << local;
    // An absolute path is taken as given, without its trailing slash.
    EXPECT_EQ(Instance::DirectoryFor(QStringLiteral("/srv/kelvo/inst/")),
              QStringLiteral("/srv/kelvo/inst"));
    EXPECT_TRUE(Instance::DirectoryFor(QStringLiteral("otherhost")).isEmpty());
    // .\.. resolves to nothing, while .\SALES maps to a lower-cased directory under
    // kelvo/instances.
    EXPECT_TRUE(Instance::DirectoryFor(QStringLiteral(".\\..")).isEmpty());
    EXPECT_TRUE(
        Instance::DirectoryFor(QStringLiteral(".\\SALES")).endsWith("/kelvo/instances/sales"));
    qunsetenv("KELVO_INSTANCE_DIR");
    // With the variable unset, the local name falls back to a directory named default.
    EXPECT_TRUE(Instance::DirectoryFor(QStringLiteral(".")).endsWith("/kelvo/instances/default"));
}

using DatabaseTest = EngineTest;

TEST_F(DatabaseTest, CreateUseAndDrop) {
    auto session = Connect(QStringLiteral("master"));
    // The files take the name as written. CREATE with only a case change gives 1801, and USE sales
    // reports the stored name Sales.
    Run(*session, QStringLiteral("CREATE DATABASE Sales"));
    EXPECT_TRUE(QFileInfo::exists(InstanceDir() + "/Sales.mdf"));
    EXPECT_TRUE(QFileInfo::exists(InstanceDir() + "/Sales_log.ldf"));
    EXPECT_EQ(ErrorOf(*session, QStringLiteral("CREATE DATABASE sales")), 1801);

    Run(*session, QStringLiteral("USE sales"));
    EXPECT_EQ(session->CurrentDatabase(), QStringLiteral("Sales"));
    Run(*session, QStringLiteral("CREATE TABLE t (id int NOT NULL)"));
    const auto objects =
        Run(*session, QStringLiteral("SELECT xtype FROM sysobjects WHERE name = 't'"));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(FirstColumn(objects[0]), QStringList{"U"});

    // Another connection in the database keeps it from being dropped.
    auto other = Connect(QStringLiteral("Sales"));
    Run(*session, QStringLiteral("USE master"));
    EXPECT_EQ(ErrorOf(*session, QStringLiteral("DROP DATABASE Sales")), 3702);
    other.reset();
    Run(*session, QStringLiteral("DROP DATABASE Sales"));
    EXPECT_FALSE(QFileInfo::exists(InstanceDir() + "/Sales.mdf"));
    EXPECT_FALSE(QFileInfo::exists(InstanceDir() + "/Sales_log.ldf"));
    EXPECT_EQ(ErrorOf(*session, QStringLiteral("USE Sales")), 911);
}

TEST_F(DatabaseTest, NewDatabaseFilesAreTheOwnersAlone) {
    auto master = Connect(QStringLiteral("master"));
    const QString name = database_ + QStringLiteral("_private");
    Run(*master, QStringLiteral("CREATE DATABASE [%1]").arg(name));
    auto session = Connect(name);
    Run(*session, QStringLiteral("CREATE TABLE t (n int NULL)"));
    for (const QString& file : {InstanceDir() + u'/' + name + QStringLiteral(".mdf"),
                                InstanceDir() + u'/' + name + QStringLiteral("_log.ldf")}) {
        // Only the owner read and write bits may be set on either file.
        EXPECT_EQ(QFileInfo(file).permissions() &
                      ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                  QFileDevice::Permissions())
            << file.toStdString();
    }
}

TEST_F(DatabaseTest, NamesThatAreNotPlainFileNamesAreRefused) {
    auto session = Connect(QStringLiteral("master"));
    // The names contain a slash, .., a leading dot or a backslash, and each must give a nonzero
    // error. The check after the loop finds no stray hidden .mdf.
    for (const char* name : {"[a/b]", "[..]", "[.hidden]", "[x\\y]"})
        EXPECT_NE(ErrorOf(*session, QStringLiteral("CREATE DATABASE %1").arg(name)), 0) << name;
    EXPECT_TRUE(QDir(InstanceDir()).entryList({"*.mdf"}).filter("hidden").isEmpty());
}

TEST_F(DatabaseTest, ErrorsCarrySqlServerNumbers) {
    auto session = Connect();
    // The table has one row: id 1, name a, code c1. The cases below rely on it.
    Run(*session, QStringLiteral("CREATE TABLE t (id int NOT NULL, name varchar(20) NOT NULL, "
                                 "code varchar(10) NULL CONSTRAINT UQ_t_code UNIQUE, "
                                 "CONSTRAINT UQ_t_id UNIQUE (id))\r\n"
                                 "CREATE UNIQUE INDEX IX_t_name ON t (name)\r\n"
                                 "INSERT INTO t (id, name, code) VALUES (1, 'a', 'c1')"));
    struct Case {
        const char* batch;
        int number;
        const char* message; // empty: any text
    };
    // C1 against c1 and A against a both count as duplicates, so unique checks here ignore case.
    const Case cases[] = {
        {"SELECT * FROM nosuch", 208, "Invalid object name 'nosuch'."},
        {"SELECT nosuch FROM t", 207, "Invalid column name 'nosuch'."},
        {"INSERT INTO t (id, name) VALUES (1, 'b')", 2627,
         "Violation of UNIQUE KEY constraint 'UQ_t_id'. Cannot insert duplicate key in object "
         "'t'."},
        {"INSERT INTO t (id, name, code) VALUES (2, 'b', 'C1')", 2627,
         "Violation of UNIQUE KEY constraint 'UQ_t_code'. Cannot insert duplicate key in object "
         "'t'."},
        {"INSERT INTO t (id, name) VALUES (2, 'A')", 2601,
         "Cannot insert duplicate key row in object 't' with unique index 'IX_t_name'."},
        {"INSERT INTO t (id, name) VALUES (2, NULL)", 515,
         "Cannot insert the value NULL into column 'name', table 't'; column does not allow "
         "nulls. INSERT fails."},
        // The wording follows the failing statement, not the batch's first one.
        {"INSERT INTO t (id, name) VALUES (3, 'c')\r\nUPDATE t SET name = NULL WHERE id = 3", 515,
         "Cannot insert the value NULL into column 'name', table 't'; column does not allow "
         "nulls. UPDATE fails."},
        {"SET NOCOUNT ON\r\nDROP TABLE Nosuch", 3701,
         "Cannot drop the table 'Nosuch', because it does not exist in the system catalog."},
        {"SET NOCOUNT ON SELECT [dbo].[Kelvo_Fn_GetPy]('abc')", 4121,
         "Cannot find either column \"dbo\" or the user-defined function or aggregate "
         "\"dbo.Kelvo_Fn_GetPy\", or the name is ambiguous."},
        {"SELECT dbo.KELVO_Fn_GetPy('abc')", 4121,
         "Cannot find either column \"dbo\" or the user-defined function or aggregate "
         "\"dbo.KELVO_Fn_GetPy\", or the name is ambiguous."},
        {"USE nosuchdb", 911, ""},
        {"COMMIT TRANSACTION", 3902, ""},
        {"ROLLBACK", 3903, ""},
        {"EXEC sp_nosuch", 2812, ""},
        {"CREATE TABLE t (x int)", 2714, "There is already an object named 't' in the database."},
        {"DROP DATABASE master", 3708, ""},
        {"DBCC NOSUCH", 2526, ""},
        {"EXEC sp_detach_db @dbname = 'nosuch'", 15010, ""},
        {"DBCC SHRINKFILE (nosuch_file)", 8985, ""},
    };
    // Every batch must throw. A message is compared only when its case gives one.
    for (const Case& c : cases) {
        try {
            session->Execute(QString::fromUtf8(c.batch));
            ADD_FAILURE() << "no error for " << c.batch;
        } catch (const TsqlError& error) {
            EXPECT_EQ(error.Number(), c.number) << c.batch << ": " << error.Message().toStdString();
            if (*c.message != '\0') {
                EXPECT_EQ(error.Message(), QString::fromUtf8(c.message)) << c.batch;
            }
        }
    }
}

TEST_F(DatabaseTest, TransactionsCountLikeSqlServer) {
    auto session = Connect();
    Run(*session, QStringLiteral("CREATE TABLE t (id int NOT NULL, CONSTRAINT PK_t PRIMARY KEY "
                                 "(id))"));
    // Reads the single count cell of the first result.
    auto count = [&] {
        return Run(*session, QStringLiteral("SELECT count(*) FROM t"))[0].rows[0][0].toInt();
    };

    Run(*session, QStringLiteral("BEGIN TRAN\r\nINSERT INTO t (id) VALUES (1)\r\nROLLBACK"));
    EXPECT_EQ(count(), 0);

    // An inner COMMIT only counts down; the outer ROLLBACK undoes everything.
    Run(*session, QStringLiteral("BEGIN TRANSACTION\r\nBEGIN TRAN\r\n"
                                 "INSERT INTO t (id) VALUES (2)\r\nCOMMIT"));
    EXPECT_EQ(session->TransactionCount(), 1);
    Run(*session, QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_EQ(session->TransactionCount(), 0);
    EXPECT_EQ(count(), 0);

    // A failing statement leaves the transaction and its earlier work in place.
    Run(*session, QStringLiteral("BEGIN TRAN\r\nINSERT INTO t (id) VALUES (3)"));
    EXPECT_EQ(ErrorOf(*session, QStringLiteral("INSERT INTO t (id) VALUES (3)")), 2627);
    EXPECT_EQ(session->TransactionCount(), 1);
    Run(*session, QStringLiteral("COMMIT"));
    EXPECT_EQ(count(), 1);

    // Statements that change files refuse to run inside a transaction.
    session->BeginTransaction();
    EXPECT_EQ(ErrorOf(*session, QStringLiteral("CREATE DATABASE insidetran")), 226);
    session->RollbackTransaction();
}

TEST_F(DatabaseTest, PositionalParametersAcrossTheStatementsOfABatch) {
    auto session = Connect();
    Run(*session, QStringLiteral("CREATE TABLE t (id int NOT NULL, name varchar(20) NULL, "
                                 "d datetime NULL)"));
    // Five values serve two statements in order: the first takes 1, the name and the time, and the
    // second takes 2 and a null QVariant.
    Run(*session,
        QStringLiteral("INSERT INTO t (id, name, d) VALUES (?, ?, ?)\r\n"
                       "INSERT INTO t (id, name) VALUES (?, ?)"),
        {1, QStringLiteral("王芳 O'Neil"), QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7, 123)), 2,
         QVariant()});
    const auto rows = Run(*session, QStringLiteral("SELECT id, name, d FROM t ORDER BY id"));
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].rows.size(), 2u);
    EXPECT_EQ(rows[0].rows[0][1].toString(), QStringLiteral("王芳 O'Neil"));
    EXPECT_EQ(rows[0].rows[0][2].toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7, 123)));
    EXPECT_TRUE(rows[0].rows[1][1].isNull());
    // A ? with no value bound gives 8178.
    EXPECT_EQ(ErrorOf(*session, QStringLiteral("SELECT id FROM t WHERE id = ?")), 8178);
}

TEST_F(DatabaseTest, PinyinFunctionExistsOnlyWhereCreated) {
    auto session = Connect();
    // The function does not exist before its CREATE, so calling it gives 4121.
    EXPECT_EQ(ErrorOf(*session, QStringLiteral("SELECT dbo.KELVO_Fn_GetPy(N'中国')")), 4121);
    Run(*session, QString::fromUtf8(kGetPyFunction));
    // Kelvo_ and KELVO_ name the same function. A NULL argument returns NULL, and a second CREATE
    // gives 2714.
    const auto results = Run(*session, QStringLiteral("SELECT dbo.Kelvo_Fn_GetPy(N'北京abc 1'), "
                                                      "dbo.KELVO_Fn_GetPy(NULL)"));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].rows[0][0].toString(), QStringLiteral("BJabc 1"));
    EXPECT_TRUE(results[0].rows[0][1].isNull());
    EXPECT_EQ(ErrorOf(*session, QString::fromUtf8(kGetPyFunction)), 2714);

    // A new connection finds the function through the database's catalog.
    auto later = Connect();
    const auto again = Run(*later, QStringLiteral("SELECT dbo.KELVO_Fn_GetPy(N'上海')"));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].rows[0][0].toString(), QStringLiteral("SH"));
}

TEST_F(DatabaseTest, AWriterWaitsForTheOneBeforeItAsLongAsLockTimeoutSays) {
    // holder keeps a transaction open after its insert, which blocks other writers until it
    // commits.
    auto holder = Connect();
    Run(*holder, QStringLiteral("CREATE TABLE t (id int NOT NULL)"));
    holder->BeginTransaction();
    Run(*holder, QStringLiteral("INSERT INTO t (id) VALUES (1)"));

    // A bounded wait only when asked for, and no wait at all for 0.
    auto writer = Connect();
    // With 200 and with 0 the insert and BEGIN TRAN both give 1222, and the transaction count
    // stays 0.
    for (const char* timeout : {"200", "0"}) {
        Run(*writer, QStringLiteral("SET LOCK_TIMEOUT %1").arg(QLatin1String(timeout)));
        try {
            writer->Execute(QStringLiteral("INSERT INTO t (id) VALUES (2)"));
            ADD_FAILURE() << "wrote into a locked database";
        } catch (const TsqlError& error) {
            EXPECT_EQ(error.Number(), 1222);
        }
        EXPECT_EQ(ErrorOf(*writer, QStringLiteral("BEGIN TRAN")), 1222);
        EXPECT_EQ(writer->TransactionCount(), 0);
    }
    // Readers are not blocked and see only committed rows.
    EXPECT_EQ(writer->Execute(QStringLiteral("SELECT count(*) FROM t"))[0].rows[0][0].toInt(), 0);

    // By default a writer waits until the one before it is done, as on SQL Server.
    Run(*writer, QStringLiteral("SET LOCK_TIMEOUT -1"));
    // error is written by the thread and read only after wait() returns true, once the thread has
    // ended.
    int error = -1;
    QThread* waiting = QThread::create(
        [&] { error = ErrorOf(*writer, QStringLiteral("INSERT INTO t (id) VALUES (2)")); });
    waiting->start();
    // Longer than the fixed busy timeout writers used to give up after.
    EXPECT_FALSE(waiting->wait(6000));
    holder->CommitTransaction();
    ASSERT_TRUE(waiting->wait());
    delete waiting;
    EXPECT_EQ(error, 0);
    // After the commit the waiting insert succeeds, so both ids are present.
    EXPECT_EQ(FirstColumn(Run(*holder, QStringLiteral("SELECT id FROM t ORDER BY id"))[0]),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}
