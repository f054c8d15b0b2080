#include "EngineFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDriver>
#include <QSqlQuery>

#include <map>

#include <sys/file.h>

using namespace kelvo::engine;

// Backup, restore and the integrity check, as an administrator runs them from master while the
// database's users go on working.
class AdminCommandsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto session = Connect();
        Run(*session, QStringLiteral("CREATE TABLE t (batch int NOT NULL, n int NOT NULL)"));
        master_ = Connect(QStringLiteral("master"));
    }

    QString File(const QString& name) const {
        return InstanceDir() + QLatin1Char('/') + database_ + QLatin1Char('_') + name;
    }
    static QString Quoted(const QString& text) {
        return QStringLiteral("N'") + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
    }
    QString Backup(const QString& file, const QString& with = {}) const {
        return QStringLiteral("BACKUP DATABASE [%1] TO DISK = %2").arg(database_, Quoted(file)) +
               (with.isEmpty() ? QString() : QStringLiteral(" WITH ") + with);
    }
    static QString Restore(const QString& database, const QString& file, const QString& with = {}) {
        return QStringLiteral("RESTORE DATABASE [%1] FROM DISK = %2").arg(database, Quoted(file)) +
               (with.isEmpty() ? QString() : QStringLiteral(" WITH ") + with);
    }
    void Insert(int batch, int n) {
        auto session = Connect();
        Run(*session, QStringLiteral("INSERT INTO t (batch, n) VALUES (?, ?)"), {batch, n});
    }
    // Rows per batch of t in a database.
    std::map<int, int> Batches(const QString& database) {
        auto session = Connect(database);
        std::map<int, int> rows;
        const auto results =
            Run(*session, QStringLiteral("SELECT batch, count(*) FROM t GROUP BY batch"));
        for (const QVariantList& row : results.at(0).rows)
            rows[row[0].toInt()] = row[1].toInt();
        return rows;
    }
    static QStringList Messages(const std::vector<StatementResult>& results, int minLevel = 0) {
        QStringList texts;
        for (const StatementResult& result : results) {
            if (!result.message.isEmpty() && result.messageLevel >= minLevel)
                texts << result.message;
        }
        return texts;
    }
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

    std::unique_ptr<Session> master_;
};

TEST_F(AdminCommandsTest, ABackupTakenWhileAnotherProcessWritesHoldsWholeTransactionsOnly) {
    auto writer = StartChild({QStringLiteral("commit")});
    QByteArray output;
    for (int round = 0; round < 3; ++round) {
        // Wait for a few more committed batches, then back up in the middle of the writing.
        int committed = 0;
        while (committed < 5 * (round + 1) && writer->waitForReadyRead(30000)) {
            output += writer->readAll();
            committed = output.trimmed().split('\n').last().toInt();
        }
        ASSERT_GE(committed, 5 * (round + 1));
        const QString file = File(QStringLiteral("live.bak"));
        Run(*master_, Backup(file, QStringLiteral("INIT")));
        const QString copy = database_ + QStringLiteral("_copy%1").arg(round);
        Run(*master_, Restore(copy, file));

        const std::map<int, int> batches = Batches(copy);
        for (int batch = 1; batch <= committed; ++batch)
            EXPECT_TRUE(batches.count(batch))
                << "batch " << batch << " committed before the backup";
        for (const auto& [batch, rows] : batches)
            EXPECT_EQ(rows, 20) << "batch " << batch << " is partial in backup " << round;
        auto check = Connect(copy);
        EXPECT_TRUE(Messages(Run(*check, QStringLiteral("DBCC CHECKDB")), 11).isEmpty());
    }
    writer->kill();
    writer->waitForFinished();
}

TEST_F(AdminCommandsTest, RestoreIsRefusedWhileTheDatabaseIsInUse) {
    Insert(1, 1);
    const QString file = File(QStringLiteral("use.bak"));
    Run(*master_, Backup(file));
    Insert(2, 1);
    {
        auto user = Connect();
        EXPECT_EQ(ErrorOf(*master_, Restore(database_, file, QStringLiteral("REPLACE"))), 3101);
        // Nor from inside the database itself.
        EXPECT_EQ(ErrorOf(*user, Restore(database_, file, QStringLiteral("REPLACE"))), 3101);
    }
    EXPECT_EQ(Batches(database_), (std::map<int, int>{{1, 1}, {2, 1}}));
    EXPECT_EQ(ErrorOf(*master_, Restore(database_, file, QStringLiteral("REPLACE"))), 0);
    EXPECT_EQ(Batches(database_), (std::map<int, int>{{1, 1}}));
}

TEST_F(AdminCommandsTest, WhatIsNoSoundBackupLeavesTheDatabaseAsItWas) {
    Insert(1, 1);
    const QString good = File(QStringLiteral("good.bak"));
    Run(*master_, Backup(good));
    Insert(2, 1);
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();

    auto write = [&](const QString& name, const QByteArray& content) {
        QFile out(File(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return File(name);
    };
    QByteArray flipped = bytes;
    flipped[flipped.size() - 4096] = static_cast<char>(flipped[flipped.size() - 4096] ^ 0x55);
    const struct {
        QString file;
        int error;
    } cases[] = {
        {write(QStringLiteral("text.bak"), "SELECT 1\nGO\n"), 3241},
        {write(QStringLiteral("data.bak"), QByteArray(8192, '\0')), 3241},
        {File(QStringLiteral("missing.bak")), 3201},
        {write(QStringLiteral("flipped.bak"), flipped), 3189},
        {write(QStringLiteral("cut.bak"), bytes.left(bytes.size() / 2)), 3266},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf(*master_, Restore(database_, c.file, QStringLiteral("REPLACE"))), c.error)
            << c.file.toStdString();
        EXPECT_EQ(Batches(database_), (std::map<int, int>{{1, 1}, {2, 1}})) << c.file.toStdString();
        // Nor does a new database appear from it.
        EXPECT_EQ(ErrorOf(*master_, Restore(database_ + QStringLiteral("_new"), c.file)), c.error);
        EXPECT_FALSE(QFile::exists(InstanceDir() + u'/' + database_ + QStringLiteral("_new.mdf")));
    }
    // A file that is no backup is not overwritten by one, unless FORMAT says so.
    const QString text = File(QStringLiteral("text.bak"));
    EXPECT_EQ(ErrorOf(*master_, Backup(text, QStringLiteral("INIT"))), 3241);
    QFile kept(text);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("SELECT 1\nGO\n"));
    EXPECT_EQ(ErrorOf(*master_, Backup(text, QStringLiteral("FORMAT"))), 0);
    EXPECT_EQ(ErrorOf(*master_, Backup(InstanceDir() + QStringLiteral("/no/such/folder.bak"))),
              3201);
    for (const QString& own : {InstanceDir() + u'/' + database_ + QStringLiteral(".mdf"),
                               InstanceDir() + QStringLiteral("/mastlog.ldf")})
        EXPECT_EQ(ErrorOf(*master_, Backup(own, QStringLiteral("FORMAT"))), 3201)
            << own.toStdString();
    EXPECT_EQ(Batches(database_), (std::map<int, int>{{1, 1}, {2, 1}}));
}

TEST_F(AdminCommandsTest, AnExistingDatabaseIsReplacedOnlyWithReplace) {
    Insert(1, 1);
    const QString file = File(QStringLiteral("replace.bak"));
    Run(*master_, Backup(file));
    Insert(2, 1);
    EXPECT_EQ(ErrorOf(*master_, Restore(database_, file)), 3159);
    const QString other = database_ + QStringLiteral("_other");
    Run(*master_, QStringLiteral("CREATE DATABASE [%1]").arg(other));
    EXPECT_EQ(ErrorOf(*master_, Restore(other, file)), 3154);
    EXPECT_EQ(Batches(database_), (std::map<int, int>{{1, 1}, {2, 1}}));

    const auto restored = Run(*master_, Restore(database_, file, QStringLiteral("REPLACE")));
    EXPECT_TRUE(Messages(restored).join(u'\n').contains(QStringLiteral("RESTORE DATABASE "
                                                                       "successfully processed")));
    EXPECT_EQ(Batches(database_), (std::map<int, int>{{1, 1}}));
    // The database keeps its own files and name, and takes writes.
    Insert(3, 1);
    const auto files = Run(*master_, QStringLiteral("SELECT name, filename FROM sysdatabases "
                                                    "WHERE name = '%1'")
                                         .arg(database_));
    ASSERT_EQ(files.at(0).rows.size(), 1u);
    EXPECT_EQ(files.at(0).rows[0][1].toString(),
              InstanceDir() + u'/' + database_ + QStringLiteral(".mdf"));
}

TEST_F(AdminCommandsTest, TheMediaKeepsItsSetsUntilInitAndTellsWhatItHolds) {
    Insert(1, 1);
    const QString file = File(QStringLiteral("sets.bak"));
    Run(*master_, Backup(file, QStringLiteral("NAME = N'first'")));
    Insert(2, 1);
    const auto second = Run(*master_, Backup(file, QStringLiteral("STATS = 50")));
    EXPECT_EQ(Messages(second).mid(0, 2), QStringList({QStringLiteral("50 percent processed."),
                                                       QStringLiteral("100 percent processed.")}));

    const auto headers =
        Run(*master_, QStringLiteral("RESTORE HEADERONLY FROM DISK = %1").arg(Quoted(file)));
    ASSERT_EQ(headers.size(), 1u);
    ASSERT_EQ(headers[0].rows.size(), 2u);
    QStringList columns;
    for (const ResultColumn& column : headers[0].columns)
        columns << column.name;
    const auto cell = [&](size_t row, const char* column) {
        return headers[0].rows[row][columns.indexOf(QLatin1String(column))];
    };
    EXPECT_EQ(cell(0, "BackupName").toString(), QStringLiteral("first"));
    EXPECT_EQ(cell(1, "Position").toInt(), 2);
    EXPECT_EQ(cell(1, "DatabaseName").toString(), database_);
    EXPECT_TRUE(cell(1, "BackupFinishDate").toDateTime().isValid());

    const auto files =
        Run(*master_,
            QStringLiteral("RESTORE FILELISTONLY FROM DISK = %1 WITH FILE = 2").arg(Quoted(file)));
    ASSERT_EQ(files.at(0).rows.size(), 2u);
    EXPECT_EQ(files[0].rows[0][0].toString(), database_);
    EXPECT_EQ(files[0].rows[0][2].toString(), QStringLiteral("D"));
    EXPECT_EQ(files[0].rows[1][0].toString(), database_ + QStringLiteral("_log"));
    EXPECT_EQ(files[0].rows[1][2].toString(), QStringLiteral("L"));

    EXPECT_EQ(Messages(Run(*master_,
                           QStringLiteral("RESTORE VERIFYONLY FROM DISK = %1").arg(Quoted(file)))),
              QStringList({QStringLiteral("The backup set on file 1 is valid."),
                           QStringLiteral("The backup set on file 2 is valid.")}));

    const QString copy = database_ + QStringLiteral("_first");
    Run(*master_, Restore(copy, file, QStringLiteral("FILE = 1")));
    EXPECT_EQ(Batches(copy), (std::map<int, int>{{1, 1}}));
    EXPECT_EQ(ErrorOf(*master_, Restore(copy, file, QStringLiteral("FILE = 3, REPLACE"))), 4038);
    EXPECT_EQ(ErrorOf(*master_, Restore(copy, file, QStringLiteral("MOVE"))), 155);

    Run(*master_, Backup(file, QStringLiteral("INIT")));
    EXPECT_EQ(Run(*master_, QStringLiteral("RESTORE HEADERONLY FROM DISK = %1").arg(Quoted(file)))
                  .at(0)
                  .rows.size(),
              1u);
}

TEST_F(AdminCommandsTest, CheckDbIsCleanOnAFreshDatabaseAndReportsADamagedCopy) {
    auto session = Connect();
    const auto clean = Run(*session, QStringLiteral("DBCC CHECKDB"));
    EXPECT_TRUE(Messages(clean).contains(
        QStringLiteral("CHECKDB found 0 allocation errors and 0 consistency errors in database "
                       "'%1'.")
            .arg(database_)));
    EXPECT_TRUE(Messages(clean, 11).isEmpty());
    EXPECT_TRUE(
        Messages(
            Run(*master_, QStringLiteral("DBCC CHECKDB (N'%1') WITH NO_INFOMSGS").arg(database_)))
            .isEmpty());

    // A copy with rows enough for many pages, whose last pages are then overwritten.
    Run(*session, QStringLiteral("CREATE INDEX t_n ON t (n)"));
    Run(*session, QStringLiteral("BEGIN TRAN"));
    for (int n = 0; n < 3000; ++n)
        Run(*session, QStringLiteral("INSERT INTO t (batch, n) VALUES (1, ?)"), {n});
    Run(*session, QStringLiteral("COMMIT TRAN"));
    session.reset();
    const QString file = File(QStringLiteral("check.bak"));
    Run(*master_, Backup(file));
    const QString copy = database_ + QStringLiteral("_damaged");
    Run(*master_, Restore(copy, file));
    Run(*master_, QStringLiteral("EXEC sp_detach_db @dbname = '%1'").arg(copy));
    const QString data = InstanceDir() + u'/' + copy + QStringLiteral(".mdf");
    {
        QFile damaged(data);
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        ASSERT_GT(damaged.size(), 16 * 4096);
        damaged.seek(damaged.size() - 3 * 4096);
        damaged.write(QByteArray(2 * 4096, '\x5a'));
    }
    Run(*master_,
        QStringLiteral("EXEC sp_attach_db @dbname = '%1', @filename1 = %2, @filename2 = %3")
            .arg(copy, Quoted(data),
                 Quoted(InstanceDir() + u'/' + copy + QStringLiteral("_log.ldf"))));

    const auto report = Run(*master_, QStringLiteral("DBCC CHECKDB ([%1])").arg(copy));
    const QStringList errors = Messages(report, 11);
    ASSERT_GE(errors.size(), 2) << Messages(report).join(u'\n').toStdString();
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Table error: ")));
    EXPECT_TRUE(errors.last().startsWith(QStringLiteral("CHECKDB found 0 allocation errors and ")));
    EXPECT_FALSE(errors.last().contains(QStringLiteral(" 0 consistency errors")));
    EXPECT_TRUE(Messages(report).contains(
        QStringLiteral("repair_allow_data_loss is the minimum repair level for the errors found "
                       "by DBCC CHECKDB (%1).")
            .arg(copy)));

    const auto table = Run(
        *master_, QStringLiteral("DBCC CHECKDB ([%1]) WITH TABLERESULTS, NO_INFOMSGS").arg(copy));
    ASSERT_FALSE(table.empty());
    ASSERT_TRUE(table[0].hasRowSet);
    EXPECT_EQ(table[0].columns.at(0).name, QStringLiteral("Error"));
    EXPECT_EQ(table[0].rows.size(), static_cast<size_t>(errors.size()));
    EXPECT_EQ(table[0].rows.back()[0].toInt(), 8989);
}

// The messages reach a Qt SQL client as they happen, while the statement runs.
TEST_F(AdminCommandsTest, MessagesReachQtSqlClientsThatAskForThem) {
    QSqlDatabase db = OpenQt();
    ASSERT_TRUE(db.driver()->subscribeToNotification(QString::fromLatin1(kMessageNotification)));
    QStringList texts;
    QList<int> levels;
    QObject::connect(db.driver(), &QSqlDriver::notification, db.driver(),
                     [&](const QString&, QSqlDriver::NotificationSource, const QVariant& payload) {
                         texts << payload.toMap().value(QStringLiteral("text")).toString();
                         levels << payload.toMap().value(QStringLiteral("level")).toInt();
                     });
    QSqlQuery query(db);
    ASSERT_TRUE(query.exec(Backup(File(QStringLiteral("qt.bak")), QStringLiteral("STATS"))))
        << query.lastError().text().toStdString();
    EXPECT_EQ(texts.first(), QStringLiteral("10 percent processed."));
    EXPECT_TRUE(texts.last().startsWith(QStringLiteral("BACKUP DATABASE successfully processed")));
    texts.clear();
    ASSERT_TRUE(query.exec(QStringLiteral("DBCC CHECKDB")));
    EXPECT_TRUE(texts.contains(QStringLiteral("DBCC results for '%1'.").arg(database_)));
    EXPECT_TRUE(
        db.driver()->unsubscribeFromNotification(QString::fromLatin1(kMessageNotification)));
    texts.clear();
    ASSERT_TRUE(query.exec(QStringLiteral("DBCC CHECKDB")));
    EXPECT_TRUE(texts.isEmpty());
}

TEST_F(AdminCommandsTest, BackupWritesOverNoFileOfAnyDatabaseWhateverItsName) {
    Insert(1, 1);
    // Live users keep the shared memory beside the data files.
    auto user = Connect();
    Run(*user, QStringLiteral("SELECT count(*) FROM t"));
    const QString data = InstanceDir() + u'/' + database_ + QStringLiteral(".mdf");
    const QString log = InstanceDir() + u'/' + database_ + QStringLiteral("_log.ldf");
    const QString linked = File(QStringLiteral("linked.bak"));
    ASSERT_TRUE(QFile::link(data + QStringLiteral("-shm"), linked));
    const QString viaParent = InstanceDir() + QStringLiteral("/../") +
                              QFileInfo(InstanceDir()).fileName() + u'/' + database_ +
                              QStringLiteral(".mdf-shm");
    const QString files[] = {
        data + QStringLiteral("-shm"),
        data + QStringLiteral("-wal"),
        data + QStringLiteral("-journal"),
        InstanceDir() + QStringLiteral("/master.mdf-shm"),
        InstanceDir() + QStringLiteral("/master.mdf-journal"),
        linked,
        viaParent,
        data + QStringLiteral("-shm   "),
        log,
    };
    for (const QString& file : files) {
        const bool existed = QFileInfo::exists(file.trimmed());
        QByteArray before;
        if (existed) {
            QFile in(file.trimmed());
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            before = in.readAll();
        }
        EXPECT_EQ(ErrorOf(*master_, Backup(file, QStringLiteral("FORMAT"))), 3201)
            << file.toStdString();
        EXPECT_EQ(QFileInfo::exists(file.trimmed()), existed) << file.toStdString();
        if (existed) {
            QFile in(file.trimmed());
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            EXPECT_EQ(in.readAll(), before) << file.toStdString();
        }
    }
    Insert(2, 1);
    EXPECT_EQ(Batches(database_), (std::map<int, int>{{1, 1}, {2, 1}}));
    EXPECT_TRUE(Messages(Run(*user, QStringLiteral("DBCC CHECKDB")), 11).isEmpty());
}

TEST_F(AdminCommandsTest, CheckDbNeverCallsADatabaseItCannotReadClean) {
    const struct {
        const char* damage;
        int error;
    } cases[] = {{"empty data file", 5172}, {"no data file", 5120}, {"no log", 5120}};
    int made = 0;
    for (const auto& c : cases) {
        const QString name = database_ + QStringLiteral("_broken%1").arg(++made);
        Run(*master_, QStringLiteral("CREATE DATABASE [%1]").arg(name));
        auto inside = Connect(name);
        Run(*inside, QStringLiteral("CREATE TABLE t (n int NOT NULL)"));
        Run(*inside, QStringLiteral("INSERT INTO t (n) VALUES (1)"));
        const QString data = InstanceDir() + u'/' + name + QStringLiteral(".mdf");
        const QString log = InstanceDir() + u'/' + name + QStringLiteral("_log.ldf");
        const QString damage = QString::fromLatin1(c.damage);
        if (damage == u"empty data file")
            ASSERT_TRUE(QFile(data).resize(0));
        else
            ASSERT_TRUE(QFile::remove(damage == u"no log" ? log : data));
        EXPECT_EQ(ErrorOf(*inside, QStringLiteral("DBCC CHECKDB")), c.error) << c.damage;
        EXPECT_EQ(ErrorOf(*master_, QStringLiteral("DBCC CHECKDB ([%1])").arg(name)), c.error)
            << c.damage;
    }
}

TEST_F(AdminCommandsTest, CopiesLeftByAKilledBackupGoAtTheNextBackupOrStart) {
    const QString folder = InstanceDir() + QStringLiteral("/backups ") + database_;
    ASSERT_TRUE(QDir().mkpath(folder));
    auto write = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64 * 1024, 'x'));
    };
    const QString stale = folder + QStringLiteral("/.kelvo-backup-Ab12cD");
    const QString staleRestore = InstanceDir() + QStringLiteral("/.kelvo-restore-Zz9Yy8");
    const QString inUse = folder + QStringLiteral("/.kelvo-backup-LiVe00");
    const QString unrelated = folder + QStringLiteral("/.kelvo-backup");
    for (const QString& path : {stale, staleRestore, inUse, unrelated})
        write(path);
    // A backup still working on its copy holds it locked.
    QFile live(inUse);
    ASSERT_TRUE(live.open(QIODevice::ReadOnly));
    ASSERT_EQ(flock(live.handle(), LOCK_EX | LOCK_NB), 0);

    Run(*master_, Backup(folder + QStringLiteral("/full.bak")));
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(inUse));
    EXPECT_TRUE(QFile::exists(unrelated));
    EXPECT_TRUE(QFile::exists(staleRestore));
    // The next start of the instance clears its own folder.
    Connect();
    EXPECT_FALSE(QFile::exists(staleRestore));
    live.close();
    Run(*master_, Backup(folder + QStringLiteral("/full.bak")));
    EXPECT_FALSE(QFile::exists(inUse));
}
