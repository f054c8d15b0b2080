/*
 * Drives the engine's detach, attach, CHECKPRIMARYFILE, BACKUP LOG and SHRINKFILE statements
 * against database files on disk, checking both the result shapes and the bytes left behind. SetUp
 * fills a memo table in the fixture's database through a short-lived session and keeps master_
 * open for catalog work. The helpers quote paths as N'' literals, list sysdatabases, read
 * CHECKPRIMARYFILE output and read back memo row 1. Most tests detach first, then move, edit or
 * swap files and attach again. Several open a data file with SQLite directly to change what it
 * records, and many compare file contents before and after a refused attach.
 */
#include "EngineFixture.h"

#include "engine/SqliteHandle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <tuple>
#include <utility>

using namespace kelvo::engine;

// The statements dbattach sends, with the result shapes it reads by position.
class DbattachCommandsTest : public EngineTest {
protected:
    // The session that writes memo is a local, so it is destroyed when SetUp returns.
    // DetachRefusesADatabaseInUse shows that only after a session is dropped does a detach go
    // through. master_ stays open as the connection to master for the whole test.
    void SetUp() override {
        EngineTest::SetUp();
        auto session = Connect();
        Run(*session,
            QStringLiteral("CREATE TABLE memo (id int NOT NULL, body varchar(200) NULL)"));
        Run(*session, QStringLiteral("INSERT INTO memo (id, body) VALUES (1, N'第一条')"));
        master_ = Connect(QStringLiteral("master"));
    }

    // Both paths follow one layout inside InstanceDir: <database>.mdf for data and
    // <database>_log.ldf for the log.
    QString DataFile() const { return InstanceDir() + "/" + database_ + ".mdf"; }
    QString LogFile() const { return InstanceDir() + "/" + database_ + "_log.ldf"; }

    // Doubles each quote and wraps the text as a Unicode literal, so a path ending in moved o'neil
    // becomes N'...moved o''neil'.
    static QString Quoted(const QString& text) {
        QString doubled = text;
        doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QStringLiteral("N'") + doubled + QLatin1Char('\'');
    }

    void Detach(const QString& name) {
        Run(*master_, QStringLiteral("EXEC sp_detach_db @dbname = '%1'").arg(name));
    }

    // Reads the first column of each sysdatabases row as the database name, with rows ordered by
    // name.
    QStringList Databases() {
        QStringList names;
        const auto results =
            Run(*master_, QStringLiteral("select *  from sysdatabases ORDER BY name"));
        for (const QVariantList& row : results.at(0).rows)
            names << row[0].toString();
        return names;
    }

    // Option 2 returns property/value rows whose first row holds the recorded database name.
    // Option 3 returns one row per file, with the file id in column 1 and the path in column 3. An
    // empty result list gives a default StatementResult with no rows.
    StatementResult PrimaryFile(const QString& path, int option) {
        const auto results =
            Run(*master_,
                QStringLiteral("dbcc checkprimaryfile (%1,%2) ").arg(Quoted(path)).arg(option));
        return results.empty() ? StatementResult{} : results[0];
    }

    // Opens a session of its own on that database, so each call both proves the database is
    // attached and reads memo row 1; the session is dropped on return.
    QString MemoBody(const QString& database) {
        auto session = Connect(database);
        return Run(*session, QStringLiteral("SELECT body FROM memo WHERE id = 1"))[0]
            .rows[0][0]
            .toString();
    }

    std::unique_ptr<Session> master_;
};

// After detach the log is cut back to kEmptyLogBytes. The data file alone still reports the
// database's name and both files: data first with id 1, log second with id 2.
TEST_F(DbattachCommandsTest, DetachLeavesAnEmptyLogAndTheFileTellsWhatItIs) {
    Detach(database_);
    EXPECT_FALSE(Databases().contains(database_));
    ASSERT_TRUE(QFileInfo::exists(DataFile()));
    ASSERT_TRUE(QFileInfo::exists(LogFile()));
    EXPECT_EQ(QFileInfo(LogFile()).size(), kEmptyLogBytes);

    const StatementResult names = PrimaryFile(DataFile(), 2);
    ASSERT_EQ(names.columns.size(), 2);
    EXPECT_EQ(names.columns[0].name, QStringLiteral("property"));
    EXPECT_EQ(names.columns[1].name, QStringLiteral("value"));
    ASSERT_FALSE(names.rows.empty());
    EXPECT_EQ(names.rows[0][1].toString(), database_);

    const StatementResult files = PrimaryFile(DataFile(), 3);
    ASSERT_EQ(files.columns.size(), 4);
    EXPECT_EQ(files.columns[3].name, QStringLiteral("filename"));
    ASSERT_EQ(files.rows.size(), 2u);
    EXPECT_EQ(files.rows[0][3].toString(), DataFile());
    EXPECT_EQ(files.rows[1][3].toString(), LogFile());
    EXPECT_EQ(files.rows[0][1].toInt(), 1);
    EXPECT_EQ(files.rows[1][1].toInt(), 2);
}

// The data file records the name it was last attached under, so CHECKPRIMARYFILE reports the new
// name. A second attach under that name fails with 1801 and its exact message, and the same files
// under a free name fail with 5120.
TEST_F(DbattachCommandsTest, AttachAgainUnderAnyNameKeepsTheData) {
    Detach(database_);
    const QString renamed = database_ + "_again";
    Run(*master_, QStringLiteral("sp_attach_db  %1, %2, %3")
                      .arg(Quoted(renamed), Quoted(DataFile()), Quoted(LogFile())));
    EXPECT_TRUE(Databases().contains(renamed));
    EXPECT_EQ(MemoBody(renamed), QStringLiteral("第一条"));
    EXPECT_EQ(PrimaryFile(DataFile(), 2).rows[0][1].toString(), renamed);

    // The name is taken now; so is the file.
    try {
        master_->Execute(QStringLiteral("sp_attach_db  %1, %2, %3")
                             .arg(Quoted(renamed), Quoted(DataFile()), Quoted(LogFile())));
        ADD_FAILURE() << "attached twice";
    } catch (const TsqlError& error) {
        EXPECT_EQ(error.Number(), 1801);
        EXPECT_EQ(error.Message(), QStringLiteral("Database '%1' already exists.").arg(renamed));
    }
    EXPECT_EQ(ErrorOf(*master_, QStringLiteral("sp_attach_db  N'other', %1, %2")
                                    .arg(Quoted(DataFile()), Quoted(LogFile()))),
              5120);
}

// Either missing file makes the attach fail with 5120 and a message naming the missing path, and
// no database x is left behind. CHECKPRIMARYFILE gives 5120 for a missing file and 5172 when
// handed the log file.
TEST_F(DbattachCommandsTest, AttachRefusesMissingFiles) {
    Detach(database_);
    struct Case {
        QString data;
        QString log;
    };
    const Case cases[] = {
        {InstanceDir() + "/missing.mdf", LogFile()},
        {DataFile(), InstanceDir() + "/missing_log.ldf"},
    };
    for (const Case& c : cases) {
        try {
            master_->Execute(
                QStringLiteral("sp_attach_db  N'x', %1, %2").arg(Quoted(c.data), Quoted(c.log)));
            ADD_FAILURE() << "attached " << c.data.toStdString();
        } catch (const TsqlError& error) {
            EXPECT_EQ(error.Number(), 5120);
            EXPECT_TRUE(error.Message().contains(QStringLiteral("missing")));
        }
    }
    EXPECT_FALSE(Databases().contains(QStringLiteral("x")));
    EXPECT_EQ(ErrorOf(*master_, QStringLiteral("dbcc checkprimaryfile (N'%1',2) ")
                                    .arg(InstanceDir() + "/missing.mdf")),
              5120);
    EXPECT_EQ(
        ErrorOf(*master_, QStringLiteral("dbcc checkprimaryfile (%1,2) ").arg(Quoted(LogFile()))),
        5172);
}

// The new log is created beside the moved data file, not at the path the data file recorded, and
// sysfiles then lists the new pair. The data path goes in with its quote doubled by hand and the
// database name goes in unquoted.
TEST_F(DbattachCommandsTest, AttachWithoutLogBuildsAnEmptyLogBesideTheData) {
    Detach(database_);
    // The files move to a folder whose name holds a quote and a blank.
    const QString folder = InstanceDir() + "/moved o'neil";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString data = folder + "/" + database_ + ".mdf";
    ASSERT_TRUE(QFile::rename(DataFile(), data));
    ASSERT_TRUE(QFile::remove(LogFile()));

    // The data file still records where its files were.
    EXPECT_EQ(PrimaryFile(data, 3).rows[1][3].toString(), LogFile());

    const QString name = database_ + "_nolog";
    // The blank inside '%2 ' is dropped, as PathsLoseTrailingBlanks also checks.
    Run(*master_, QStringLiteral("sp_attach_single_file_db  %1,'%2 '")
                      .arg(name, QString(data).replace("'", "''")));
    const QString log = folder + "/" + database_ + "_log.ldf";
    EXPECT_TRUE(QFileInfo::exists(log));
    EXPECT_EQ(MemoBody(name), QStringLiteral("第一条"));
    auto session = Connect(name);
    const auto files = Run(*session, QStringLiteral("select fileid, filename from sysfiles"));
    ASSERT_EQ(files[0].rows.size(), 2u);
    EXPECT_EQ(files[0].rows[0][1].toString(), data);
    EXPECT_EQ(files[0].rows[1][1].toString(), log);
}

// The extra row is written inside a block so that its session is gone before Detach. A log file
// that is not empty, here twelve bytes of text, makes the single-file attach fail with 5170, and
// the file stays byte for byte as written.
TEST_F(DbattachCommandsTest, AttachWithoutLogNeverOverwritesALogThatHoldsData) {
    {
        auto session = Connect();
        Run(*session, QStringLiteral("INSERT INTO memo (id, body) VALUES (2, 'x')"));
    }
    Detach(database_);
    QFile stray(LogFile());
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("still needed");
    stray.close();
    EXPECT_EQ(
        ErrorOf(*master_, QStringLiteral("sp_attach_single_file_db  x,'%1 '").arg(DataFile())),
        5170);
    QFile check(LogFile());
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("still needed"));
}

// An open session on the database blocks detach with 3703, whether the detach is asked from master
// or from that very session. Detaching master fails with 3708. Dropping the user session lets the
// final Detach succeed.
TEST_F(DbattachCommandsTest, DetachRefusesADatabaseInUse) {
    auto user = Connect();
    EXPECT_EQ(ErrorOf(*master_, QStringLiteral("EXEC sp_detach_db @dbname = '%1'").arg(database_)),
              3703);
    EXPECT_EQ(ErrorOf(*user, QStringLiteral("EXEC sp_detach_db @dbname = '%1'").arg(database_)),
              3703);
    EXPECT_EQ(ErrorOf(*master_, QStringLiteral("EXEC sp_detach_db @dbname = 'master'")), 3708);
    user.reset();
    Detach(database_);
}

// 2000 inserts of 900 characters in one transaction, followed by a delete, grow the log past its
// empty size. SHRINKFILE is given the logical names read from sysfiles: fileid 2 for the log,
// fileid 1 for the data.
TEST_F(DbattachCommandsTest, TruncateAndShrinkTheLogAndTheDataFile) {
    auto session = Connect();
    Run(*session, QStringLiteral("CREATE TABLE filler (id int NOT NULL, pad varchar(1000) NULL)"));
    session->BeginTransaction();
    const QString pad(900, QLatin1Char('x'));
    for (int i = 0; i < 2000; ++i)
        Run(*session, QStringLiteral("INSERT INTO filler (id, pad) VALUES (?, ?)"), {i, pad});
    session->CommitTransaction();
    Run(*session, QStringLiteral("DELETE FROM filler"));
    ASSERT_GT(QFileInfo(LogFile()).size(), kEmptyLogBytes);

    const auto logName =
        Run(*session, QStringLiteral("SELECT name FROM sysfiles WHERE(fileid= 2)"));
    Run(*session, QStringLiteral("BACKUP LOG %1 WITH TRUNCATE_ONLY DBCC SHRINKFILE (%2)")
                      .arg(database_, logName[0].rows[0][0].toString()));
    EXPECT_EQ(QFileInfo(LogFile()).size(), kEmptyLogBytes);

    const qint64 before = QFileInfo(DataFile()).size();
    const auto dataName =
        Run(*session, QStringLiteral("SELECT name FROM sysfiles WHERE(fileid= 1)"));
    const auto shrink =
        Run(*session, QStringLiteral("BACKUP LOG %1 WITH TRUNCATE_ONLY DBCC SHRINKFILE (%2)")
                          .arg(database_, dataName[0].rows[0][0].toString()));
    // With the rows deleted, the data file must fall below a quarter of its earlier size. The
    // batch returns two results: the six-column row set starting with DbId, then the completion
    // message.
    EXPECT_LT(QFileInfo(DataFile()).size(), before / 4);
    EXPECT_EQ(QFileInfo(LogFile()).size(), kEmptyLogBytes);
    ASSERT_EQ(shrink.size(), 2u);
    ASSERT_EQ(shrink[0].columns.size(), 6);
    EXPECT_EQ(shrink[0].columns[0].name, QStringLiteral("DbId"));
    EXPECT_EQ(MemoBody(database_), QStringLiteral("第一条"));

    const auto sizes = Run(*session, QStringLiteral("SELECT size FROM sysfiles WHERE fileid = 1"));
    // sysfiles.size counts 8192-byte pages rounded up, so a 40961-byte file gives (40961 + 8191) /
    // 8192 = 6.
    EXPECT_EQ(sizes[0].rows[0][0].toLongLong(), (QFileInfo(DataFile()).size() + 8191) / 8192);
}

// A DBCC command sends its rows, then the line that ends its messages; WITH NO_INFOMSGS leaves
// the line out.
TEST_F(DbattachCommandsTest, DbccCompletionFollowsTheRowsUnlessNoInfoMessages) {
    const QString done = QStringLiteral("DBCC execution completed. If DBCC printed error "
                                        "messages, contact your system administrator.");
    const QString primary = QStringLiteral("DBCC CHECKPRIMARYFILE (%1, 0)").arg(Quoted(DataFile()));
    const struct {
        QString batch;
        bool completion;
    } cases[] = {
        {primary, true},
        {primary + QStringLiteral(" WITH NO_INFOMSGS"), false},
        {QStringLiteral("DBCC SHRINKFILE (1)"), true},
        {QStringLiteral("DBCC SHRINKFILE (1) WITH NO_INFOMSGS"), false},
    };
    auto session = Connect();
    // Each command yields one row in a row set that carries no message. When the completion line
    // is present, it is a second result with no row set and number 2528.
    for (const auto& c : cases) {
        const auto results = Run(*session, c.batch);
        ASSERT_EQ(results.size(), c.completion ? 2u : 1u) << c.batch.toStdString();
        EXPECT_TRUE(results[0].hasRowSet) << c.batch.toStdString();
        EXPECT_EQ(results[0].rows.size(), 1u) << c.batch.toStdString();
        EXPECT_EQ(results[0].message, QString()) << c.batch.toStdString();
        if (c.completion) {
            EXPECT_FALSE(results[1].hasRowSet);
            EXPECT_EQ(results[1].message, done);
            EXPECT_EQ(results[1].messageNumber, 2528);
        }
    }
}

// Trailing blanks are dropped from the CHECKPRIMARYFILE path and from both sp_attach_db paths.
TEST_F(DbattachCommandsTest, PathsLoseTrailingBlanks) {
    Detach(database_);
    const StatementResult names = PrimaryFile(DataFile() + "  ", 2);
    ASSERT_FALSE(names.rows.empty());
    EXPECT_EQ(names.rows[0][1].toString(), database_);
    Run(*master_, QStringLiteral("sp_attach_db  %1, %2, %3")
                      .arg(Quoted(database_), Quoted(DataFile() + " "), Quoted(LogFile() + "   ")));
    EXPECT_TRUE(Databases().contains(database_));
}

// With the data file gone, USE fails with 5120, yet detach still removes the catalog entry.
TEST_F(DbattachCommandsTest, ADatabaseWhoseDataFileVanishedCanLeaveTheCatalog) {
    ASSERT_TRUE(QFile::remove(DataFile()));
    EXPECT_EQ(ErrorOf(*master_, QStringLiteral("USE [%1]").arg(database_)), 5120);
    Detach(database_);
    EXPECT_FALSE(Databases().contains(database_));
}

namespace {

// A file that cannot be opened reads as the marker <unreadable>, so a before/after comparison
// still holds for a path that does not exist.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// ASSERT_TRUE in a void helper returns only from the helper; the calling test goes on after a
// failed open.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// Five wrong logs are tried: a text file, the data file itself, the data file reached through ..
// with a trailing blank, a link to the data file, and another database's data file. Each attach
// must fail with 5173, leave both files byte-identical and add no database x.
TEST_F(DbattachCommandsTest, AttachWritesNothingIntoALogThatIsNotTheDatabasesOwn) {
    // A second detached database, whose data file must not become the first one's log.
    const QString other = database_ + "_other";
    Run(*master_, QStringLiteral("CREATE DATABASE [%1]").arg(other));
    Detach(other);
    Detach(database_);
    const QString otherData = InstanceDir() + "/" + other + ".mdf";
    const QString text = InstanceDir() + "/any-file.txt";
    WriteFile(text, QStringLiteral("客户名单 ABC \n").toUtf8());
    const QString linked = InstanceDir() + "/linked.ldf";
    ASSERT_TRUE(QFile::link(DataFile(), linked));

    const QString logs[] = {
        text,
        DataFile(),
        InstanceDir() + "/../" + QFileInfo(InstanceDir()).fileName() + "/" + database_ + ".mdf ",
        linked,
        otherData,
    };
    for (const QString& log : logs) {
        // Both files are read again before each try, so a change made by an earlier try does not
        // carry into the next comparison.
        const QByteArray data = Contents(DataFile());
        const QByteArray before = Contents(log);
        EXPECT_EQ(ErrorOf(*master_, QStringLiteral("EXEC sp_attach_db N'x', %1, %2")
                                        .arg(Quoted(DataFile()), Quoted(log))),
                  5173)
            << log.toStdString();
        EXPECT_EQ(Contents(log), before) << log.toStdString();
        EXPECT_EQ(Contents(DataFile()), data) << log.toStdString();
        EXPECT_FALSE(Databases().contains(QStringLiteral("x")));
    }
    // Its own log still attaches it, with its data.
    Run(*master_, QStringLiteral("EXEC sp_attach_db %1, %2, %3")
                      .arg(Quoted(database_), Quoted(DataFile()), Quoted(LogFile())));
    EXPECT_EQ(MemoBody(database_), QStringLiteral("第一条"));
}

// The data file is edited through SQLite to record victim.txt as its log. Attaching with that
// recorded path must fail with 5173 and leave the text untouched.
TEST_F(DbattachCommandsTest, ADataFileThatRecordsAForeignLogCannotLeadAttachToIt) {
    Detach(database_);
    const QString victim = InstanceDir() + "/victim.txt";
    WriteFile(victim, "keep me");
    {
        sqlite3* raw = nullptr;
        // The raw SQLite connection lives only inside this block, which ends before the engine
        // opens the file.
        ASSERT_EQ(sqlite3_open(DataFile().toUtf8().constData(), &raw), SQLITE_OK);
        HandlePtr db(raw);
        Exec(db.get(),
             QStringLiteral("UPDATE sysfiles SET filename = '%1' WHERE fileid = 2").arg(victim));
    }
    // As dbattach does: the log is the one the data file names.
    const QString recorded = PrimaryFile(DataFile(), 3).rows[1][3].toString();
    ASSERT_EQ(recorded, victim);
    EXPECT_EQ(ErrorOf(*master_, QStringLiteral("sp_attach_db  %1, %2, %3")
                                    .arg(Quoted(database_), Quoted(DataFile()), Quoted(recorded))),
              5173);
    EXPECT_EQ(Contents(victim), QByteArray("keep me"));
}

// session stays open, so the copied log still holds the row with id 2 while the copied data file
// does not. Attaching the copies under a new name applies that row, and it reads back.
TEST_F(DbattachCommandsTest, ALogThatStillHoldsTransactionsIsTakenWithThem) {
    // Copies taken while a connection holds the database: the log keeps the last rows.
    auto session = Connect();
    Run(*session, QStringLiteral("INSERT INTO memo (id, body) VALUES (2, N'只在日志里')"));
    const QString data = InstanceDir() + "/" + database_ + "_copy.mdf";
    const QString log = InstanceDir() + "/" + database_ + "_copy_log.ldf";
    ASSERT_TRUE(QFile::copy(DataFile(), data));
    ASSERT_TRUE(QFile::copy(LogFile(), log));
    ASSERT_GT(QFileInfo(log).size(), kEmptyLogBytes);
    const QString copy = database_ + "_copy";
    Run(*master_,
        QStringLiteral("sp_attach_db  %1, %2, %3").arg(Quoted(copy), Quoted(data), Quoted(log)));
    auto reader = Connect(copy);
    EXPECT_EQ(Run(*reader, QStringLiteral("SELECT body FROM memo WHERE id = 2"))[0].rows[0][0],
              QVariant(QStringLiteral("只在日志里")));
}

// The live copy is taken inside the block while a session holds the second database, so it carries
// that committed row and is larger than an empty log. Three logs are refused: that copy, the
// second database's own log as detach left it, and the copy with its first kEmptyLogBytes bytes
// cut off.
TEST_F(DbattachCommandsTest, AnotherDatabasesLogOfTheSamePageSizeIsRefusedAndLeftAsItWas) {
    const QString other = database_ + "_other";
    Run(*master_, QStringLiteral("CREATE DATABASE [%1]").arg(other));
    const QString otherData = InstanceDir() + "/" + other + ".mdf";
    const QString otherLog = InstanceDir() + "/" + other + "_log.ldf";
    // A copy of the other database's log while it holds a committed row its data file has not.
    const QString live = InstanceDir() + "/other live.ldf";
    {
        auto session = Connect(other);
        Run(*session,
            QStringLiteral("CREATE TABLE memo (id int NOT NULL, body varchar(200) NULL)\r\n"
                           "INSERT INTO memo (id, body) VALUES (1, N'别的库的备忘')"));
        ASSERT_TRUE(QFile::copy(otherLog, live));
    }
    Detach(other);
    Detach(database_);
    ASSERT_GT(QFileInfo(live).size(), kEmptyLogBytes);
    // The same page size, so that SQLite's own log header cannot tell the two apart.
    ASSERT_EQ(Contents(DataFile()).mid(16, 2), Contents(otherData).mid(16, 2));
    // The same log as a log made before logs named their database: SQLite's part alone.
    const QString bare = InstanceDir() + "/other bare.ldf";
    WriteFile(bare, Contents(live).mid(kEmptyLogBytes));

    for (const QString& log : {live, otherLog, bare}) {
        const QByteArray data = Contents(DataFile());
        const QByteArray before = Contents(log);
        EXPECT_EQ(ErrorOf(*master_, QStringLiteral("EXEC sp_attach_db N'x', %1, %2")
                                        .arg(Quoted(DataFile()), Quoted(log))),
                  5173)
            << log.toStdString();
        EXPECT_EQ(Contents(log), before) << log.toStdString();
        EXPECT_EQ(Contents(DataFile()), data) << log.toStdString();
        EXPECT_FALSE(Databases().contains(QStringLiteral("x")));
    }
    // Each still attaches with its own log.
    for (const auto& [name, data, log] :
         {std::tuple{database_, DataFile(), LogFile()}, std::tuple{other, otherData, otherLog}})
        Run(*master_, QStringLiteral("EXEC sp_attach_db %1, %2, %3")
                          .arg(Quoted(name), Quoted(data), Quoted(log)));
    EXPECT_EQ(MemoBody(database_), QStringLiteral("第一条"));
    EXPECT_EQ(MemoBody(other), QStringLiteral("别的库的备忘"));
}

// The old-style pair has no BindingID in sysdbinfo and a log without its kEmptyLogBytes header.
// Attach takes it and applies the row held in the log. On detach, a binding is written into the
// data file and the header into the emptied log.
TEST_F(DbattachCommandsTest, ADatabaseMadeBeforeLogsNamedTheirDatabaseAttachesAndIsBoundThen) {
    // A pair copied while a row is still in the log, then made as such pairs were: no binding in
    // the data file, no header on the log.
    const QString data = InstanceDir() + "/" + database_ + "_old.mdf";
    const QString log = InstanceDir() + "/" + database_ + "_old_log.ldf";
    {
        auto session = Connect();
        Run(*session, QStringLiteral("INSERT INTO memo (id, body) VALUES (2, N'只在日志里')"));
        ASSERT_TRUE(QFile::copy(DataFile(), data));
        const QByteArray bound = Contents(LogFile());
        ASSERT_GT(bound.size(), kEmptyLogBytes);
        WriteFile(log, bound.mid(kEmptyLogBytes));
    }
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(data.toUtf8().constData(), &raw), SQLITE_OK);
        HandlePtr db(raw);
        Exec(db.get(), QStringLiteral("DELETE FROM sysdbinfo WHERE property = 'BindingID'"));
    }
    // Collects every BindingID value from CHECKPRIMARYFILE option 2, so both none and more than
    // one would show.
    const auto bindings = [&] {
        QStringList values;
        for (const QVariantList& row : PrimaryFile(data, 2).rows) {
            if (row[0].toString() == u"BindingID")
                values << row[1].toString();
        }
        return values;
    };
    ASSERT_EQ(bindings(), QStringList());

    const QString old = database_ + "_old";
    Run(*master_,
        QStringLiteral("sp_attach_db  %1, %2, %3").arg(Quoted(old), Quoted(data), Quoted(log)));
    EXPECT_EQ(Run(*Connect(old), QStringLiteral("SELECT body FROM memo WHERE id = 2"))[0].rows,
              (std::vector<QVariantList>{{QStringLiteral("只在日志里")}}));
    Detach(old);

    // Bound now: the data file names a binding and the emptied log carries it in its header.
    const QStringList recorded = bindings();
    ASSERT_EQ(recorded.size(), 1);
    // The binding is 36 characters long, and the log header is the fixed 16-byte prefix followed
    // by that same binding.
    EXPECT_EQ(recorded[0].size(), 36) << recorded[0].toStdString();
    const QByteArray header = Contents(log);
    EXPECT_EQ(header.size(), kEmptyLogBytes);
    EXPECT_TRUE(
        header.startsWith(QByteArray("kelvo log 1\n\0\0\0\0", 16) + recorded[0].toLatin1()));
    // Unlike the original's data file, which names its own.
    Detach(database_);
    // The original data file names a different binding, so it cannot take the now-bound log
    // (5173), while the copy's own data file can.
    EXPECT_EQ(ErrorOf(*master_, QStringLiteral("sp_attach_db  %1, %2, %3")
                                    .arg(Quoted(old), Quoted(DataFile()), Quoted(log))),
              5173);
    Run(*master_,
        QStringLiteral("sp_attach_db  %1, %2, %3").arg(Quoted(old), Quoted(data), Quoted(log)));
    EXPECT_EQ(MemoBody(old), QStringLiteral("第一条"));
}

// The first restore gives copy a binding of its own, and the second restore WITH REPLACE keeps the
// binding its log already has. So each data file rejects the other's log with 5173 and attaches
// with its own.
TEST_F(DbattachCommandsTest, ARestoredDatabaseTakesItsOwnBinding) {
    const QString backup = InstanceDir() + "/" + database_ + ".bak";
    const QString copy = database_ + "_restored";
    Run(*master_,
        QStringLiteral("BACKUP DATABASE [%1] TO DISK = %2").arg(database_, Quoted(backup)));
    Run(*master_, QStringLiteral("RESTORE DATABASE [%1] FROM DISK = %2").arg(copy, Quoted(backup)));
    // Restored again, over itself now: it keeps the binding of its log, not the image's.
    Run(*master_, QStringLiteral("RESTORE DATABASE [%1] FROM DISK = %2 WITH REPLACE")
                      .arg(copy, Quoted(backup)));
    Detach(copy);
    Detach(database_);
    const QString copyData = InstanceDir() + "/" + copy + ".mdf";
    const QString copyLog = InstanceDir() + "/" + copy + "_log.ldf";
    for (const auto& [data, log] : {std::pair{copyData, LogFile()}, std::pair{DataFile(), copyLog}})
        EXPECT_EQ(
            ErrorOf(*master_,
                    QStringLiteral("sp_attach_db  N'x', %1, %2").arg(Quoted(data), Quoted(log))),
            5173)
            << data.toStdString();
    for (const auto& [name, data, log] :
         {std::tuple{database_, DataFile(), LogFile()}, std::tuple{copy, copyData, copyLog}})
        Run(*master_, QStringLiteral("EXEC sp_attach_db %1, %2, %3")
                          .arg(Quoted(name), Quoted(data), Quoted(log)));
    EXPECT_EQ(MemoBody(database_), QStringLiteral("第一条"));
    EXPECT_EQ(MemoBody(copy), QStringLiteral("第一条"));
}

// The log is cut to zero bytes and a second SQLite connection holds an exclusive lock on the data
// file, so the attach fails with 5120. The zero-byte log must still be zero bytes afterwards, and
// once the block ends the same attach succeeds with the data intact.
TEST_F(DbattachCommandsTest, AnAttachThatFailsLeavesAnEmptyLogEmpty) {
    Detach(database_);
    WriteFile(LogFile(), QByteArray());
    {
        // Another program holds the data file.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(DataFile().toUtf8().constData(), &raw), SQLITE_OK);
        HandlePtr holder(raw);
        Exec(holder.get(), QStringLiteral("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE"));
        EXPECT_EQ(
            ErrorOf(*master_, QStringLiteral("sp_attach_db  %1, %2, %3")
                                  .arg(Quoted(database_), Quoted(DataFile()), Quoted(LogFile()))),
            5120);
        EXPECT_EQ(Contents(LogFile()), QByteArray());
        Exec(holder.get(), QStringLiteral("COMMIT"));
    }
    Run(*master_, QStringLiteral("sp_attach_db  %1, %2, %3")
                      .arg(Quoted(database_), Quoted(DataFile()), Quoted(LogFile())));
    EXPECT_EQ(MemoBody(database_), QStringLiteral("第一条"));
}
