#include "shell/core/WorkstationClock.h"
#include "tests/dbattach/DbattachFixture.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Backup, restore and check of a listed database from the database list's pop-up menu.
class AdminTest : public DbattachTest {
protected:
    void SetUp() override {
        DbattachTest::SetUp();
        Sql(QStringLiteral("CREATE DATABASE Sales"));
        Sql(QStringLiteral("CREATE TABLE t (n INT)"), QStringLiteral("Sales"));
        Sql(QStringLiteral("INSERT INTO t (n) VALUES (1)"), QStringLiteral("Sales"));
        window_->listdbs();
        window_->SelectDatabase(QStringLiteral("Sales"));
    }

    // Does `act` to the next modal dialog of kind T once it is up, from inside its event loop.
    template <class T> static void WhenModal(std::function<void(T*)> act) {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
            auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
            if (modal == nullptr || !modal->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            act(modal);
        });
        timer->start();
    }
    // The file dialog takes this path as if typed, and is accepted.
    static void PickFile(const QString& path) {
        WhenModal<QFileDialog>([path](QFileDialog* dialog) {
            EXPECT_EQ(dialog->objectName(), QStringLiteral("BackupFileDialog"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            // Set rather than typed: typing opens the completer's list, which takes the Enter.
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
    }
    int Rows() {
        return Query(QStringLiteral("SELECT count(*) FROM t"), QStringLiteral("Sales"))
            .Value(0, 0)
            .toInt();
    }
};

TEST_F(AdminTest, BacksUpAndRestoresTheSelectedDatabase) {
    window_->PrepareDatabaseMenu();
    EXPECT_EQ(Action("BFSJK")->text(), QStringLiteral("备份…"));
    EXPECT_EQ(Action("HYSJK")->text(), QStringLiteral("还原…"));
    EXPECT_TRUE(Action("BFSJK")->isEnabled());
    const QString file = work_.path() + QStringLiteral("/sales.bak");
    PickFile(file);
    Action("BFSJK")->trigger();
    ASSERT_EQ(messages_.Texts(), QStringList{QStringLiteral("备份数据库 Sales 成功！\n\n") + file});
    EXPECT_EQ(Query(QStringLiteral("RESTORE HEADERONLY FROM DISK = ") + SqlText(file),
                    QStringLiteral("master"))
                  .Value(0, QStringLiteral("DatabaseName"))
                  .toString(),
              QStringLiteral("Sales"));

    Sql(QStringLiteral("INSERT INTO t (n) VALUES (2)"), QStringLiteral("Sales"));
    // Answering No changes nothing.
    messages_.answers = {false};
    PickFile(file);
    Action("HYSJK")->trigger();
    ASSERT_EQ(messages_.questions.size(), 1);
    EXPECT_TRUE(messages_.questions[0].contains(QStringLiteral("还原数据库 Sales？")))
        << messages_.questions[0].toStdString();
    EXPECT_EQ(Rows(), 2);

    PickFile(file);
    Action("HYSJK")->trigger();
    EXPECT_EQ(messages_.Texts().last(), QStringLiteral("还原数据库 Sales 成功！"));
    EXPECT_EQ(Rows(), 1);
    EXPECT_TRUE(Listed().contains(QStringLiteral("Sales")));
}

TEST_F(AdminTest, ARefusedRestoreSaysWhyAndChangesNothing) {
    const QString file = work_.path() + QStringLiteral("/sales.bak");
    Sql(QStringLiteral("BACKUP DATABASE Sales TO DISK = ") + SqlText(file));
    Sql(QStringLiteral("INSERT INTO t (n) VALUES (2)"), QStringLiteral("Sales"));
    const QString text = work_.path() + QStringLiteral("/notes.bak");
    {
        QFile notes(text);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not a backup");
    }
    PickFile(text);
    Action("HYSJK")->trigger();
    ASSERT_EQ(messages_.entries.size(), 1);
    EXPECT_EQ(messages_.entries[0].title, QStringLiteral("错误："));
    EXPECT_TRUE(messages_.entries[0].text.contains(QStringLiteral("incorrectly formed")))
        << messages_.entries[0].text.toStdString();
    EXPECT_TRUE(messages_.questions.isEmpty());

    // A user still connected keeps the database from being replaced.
    {
        TConnection user(
            DatabaseString(instance_, QStringLiteral("sa"), kPassword, QStringLiteral("Sales")));
        PickFile(file);
        Action("HYSJK")->trigger();
    }
    ASSERT_EQ(messages_.entries.size(), 3);
    EXPECT_TRUE(messages_.entries[2].text.contains(QStringLiteral("in use")))
        << messages_.entries[2].text.toStdString();
    EXPECT_EQ(Rows(), 2);
}

TEST_F(AdminTest, TheBackupReportsItsProgress) {
    Sql(QStringLiteral("CREATE TABLE big (s VARCHAR(2000))"), QStringLiteral("Sales"));
    for (int i = 0; i < 50; ++i)
        Sql(QStringLiteral("INSERT INTO big (s) VALUES ('%1')").arg(QString(1500, u'x')),
            QStringLiteral("Sales"));
    TConnection master(MasterString(instance_, QStringLiteral("sa"), kPassword));
    QList<int> percents;
    ASSERT_TRUE(master.OnMessage([&](int number, int, const QString& text) {
        if (number == 3211)
            percents << text.section(u' ', 0, 0).toInt();
    }));
    master.Execute(QStringLiteral("BACKUP DATABASE Sales TO DISK = ") +
                   SqlText(work_.path() + QStringLiteral("/big.bak")) +
                   QStringLiteral(" WITH STATS = 1"));
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_EQ(percents.last(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
}

TEST_F(AdminTest, ChecksTheSelectedDatabase) {
    Action("JCSJK")->trigger();
    ASSERT_EQ(messages_.entries.size(), 1);
    EXPECT_EQ(messages_.entries[0].text, QStringLiteral("数据库 Sales 检查完毕，没有发现错误。"));
    EXPECT_EQ(messages_.entries[0].icon, MsgIcon::Information);

    // Without a selection the commands ask for one.
    window_->SelectDatabase(QString());
    window_->PrepareDatabaseMenu();
    EXPECT_FALSE(Action("JCSJK")->isEnabled());
    window_->BackupDatabase();
    EXPECT_EQ(messages_.entries.last().text, QStringLiteral("请选择数据库名称！"));
}

// As keys reach it: the pop-up menu, the file dialog and the real message box.
TEST_F(AdminTest, TheBackupAsTheKeysReachIt) {
    SetMsgSink(nullptr);
    auto* list = window_->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    const QList<QTreeWidgetItem*> items =
        list->findItems(QStringLiteral("Sales"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    const QPoint at = list->visualItemRect(items[0]).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    const QString file = work_.path() + QStringLiteral("/keys.bak");
    QString shown;
    PickFile(file);
    // After the file dialog, the message box that reports the backup.
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (int i = 0; i < 4; ++i) // 分离, 收缩日志, 收缩数据库, then 备份…
            QTest::keyClick(menu, Qt::Key_Down);
        EXPECT_EQ(menu->activeAction(), Action("BFSJK"));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent press(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &press);
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 30000);
    EXPECT_EQ(shown, QStringLiteral("备份数据库 Sales 成功！\n\n") + file);
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(AdminTest, TheBackupFileIsNamedAfterTheDatabaseAndTheWorkstationsDay) {
    TFixedWorkstationClock day(QDate(2026, 3, 5));
    QString proposed;
    WhenModal<QFileDialog>([&proposed](QFileDialog* dialog) {
        proposed = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        dialog->reject();
    });
    Action("BFSJK")->trigger();
    EXPECT_EQ(proposed, QStringLiteral("Sales_20260305.bak"));
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

} // namespace
