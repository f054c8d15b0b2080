#include "tests/dbattach/DbattachFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class AttachTest : public DbattachTest {};

TEST_F(AttachTest, LoginOpensTheMainWindowWithTheDatabaseList) {
    EXPECT_FALSE(login_->isVisible());
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("dbattach"));
    EXPECT_TRUE(Listed().contains(QStringLiteral("master"), Qt::CaseInsensitive));
    EXPECT_TRUE(messages_.entries.isEmpty());
}

TEST_F(AttachTest, AttachesOneFileWithTheLogBesideIt) {
    const QString file = MakeDetached(QStringLiteral("Sales"), data_ + QStringLiteral("/Moved"));
    SearchIn(data_);
    window_->SelectEntry(IndexOf(file));
    window_->PrepareFileMenu();
    EXPECT_EQ(Action("FjDG")->text(), QStringLiteral("附加：Sales.mdf"));
    Action("FjDG")->trigger();

    ASSERT_EQ(messages_.entries.size(), 1) << messages_.Texts().join(u'|').toStdString();
    EXPECT_EQ(messages_.entries[0].text, QStringLiteral("附加 Sales 完成！"));
    EXPECT_EQ(messages_.entries[0].title, QStringLiteral("提示："));
    EXPECT_EQ(messages_.entries[0].icon, MsgIcon::Information);
    EXPECT_EQ(window_->DatabaseName(), QStringLiteral("Sales"));
    EXPECT_EQ(window_->DataFile(), file);
    EXPECT_EQ(window_->LogFile(), data_ + QStringLiteral("/Moved/Sales_log.ldf"));
    EXPECT_TRUE(Listed().contains(QStringLiteral("Sales")));
    EXPECT_EQ(Query(QStringLiteral("SELECT n FROM t"), QStringLiteral("Sales")).Value(0, 0).toInt(),
              42);
}

TEST_F(AttachTest, AttachesWithoutTheLogAndBuildsANewOne) {
    const QString file = MakeDetached(QStringLiteral("Nolog"), data_);
    ASSERT_TRUE(QFile::remove(data_ + QStringLiteral("/Nolog_log.ldf")));
    SearchIn(data_);
    window_->SelectEntry(IndexOf(file));
    window_->PrepareFileMenu();
    EXPECT_EQ(Action("WLDF")->text(), QStringLiteral("无LDF附加：Nolog.mdf"));
    Action("WLDF")->trigger();

    ASSERT_EQ(messages_.Texts(), QStringList{QStringLiteral("附加 Nolog 完成！")});
    EXPECT_TRUE(Listed().contains(QStringLiteral("Nolog")));
    EXPECT_TRUE(QFileInfo::exists(data_ + QStringLiteral("/Nolog_log.ldf")));
    EXPECT_EQ(Query(QStringLiteral("SELECT n FROM t"), QStringLiteral("Nolog")).Value(0, 0).toInt(),
              42);
}

TEST_F(AttachTest, ARenamedDataFileMissesItsLogAndFailsSilently) {
    const QString file =
        MakeDetached(QStringLiteral("Sales"), data_, QStringLiteral("Sales2021.mdf"));
    SearchIn(data_);
    window_->SelectEntry(IndexOf(file));
    window_->attachone();
    EXPECT_TRUE(messages_.entries.isEmpty());
    EXPECT_NE(window_->LogFile(), data_ + QStringLiteral("/Sales_log.ldf"));
    EXPECT_FALSE(Listed().contains(QStringLiteral("Sales")));
}

TEST_F(AttachTest, ANameThatExistsFailsSilentlyAloneAndStopsTheBatch) {
    const QString file = MakeDetached(QStringLiteral("Dup"), data_);
    ASSERT_TRUE(QFile::copy(file, work_.path() + QStringLiteral("/Dup.mdf")));
    ASSERT_TRUE(QFile::copy(data_ + QStringLiteral("/Dup_log.ldf"),
                            work_.path() + QStringLiteral("/Dup_log.ldf")));
    Sql(QStringLiteral("sp_attach_db N'Dup', N'") + work_.path() + QStringLiteral("/Dup.mdf', N'") +
        work_.path() + QStringLiteral("/Dup_log.ldf'"));
    window_->listdbs();
    SearchIn(data_);
    window_->SelectEntry(0);

    window_->attachone();
    EXPECT_TRUE(messages_.entries.isEmpty());

    window_->AttachAll();
    ASSERT_EQ(messages_.entries.size(), 1);
    EXPECT_EQ(messages_.entries[0].text,
              QStringLiteral("\n无法附加：") + file +
                  QStringLiteral("  \n\n数据库有错误或数据库名已存在！  "));
    EXPECT_EQ(messages_.entries[0].icon, MsgIcon::Critical);
    EXPECT_EQ(window_->SelectedIndex(), 0);
    EXPECT_EQ(Label3(), QStringLiteral("搜索结果列表：1 个文件"));
    EXPECT_TRUE(window_->findChild<QGroupBox*>(QStringLiteral("fm"))->isVisible());
    EXPECT_FALSE(window_->findChild<QWidget*>(QStringLiteral("Picture4"))->isVisible());
}

TEST_F(AttachTest, TheBatchShowsItsProgressAndAttachesEveryEntry) {
    for (const char* name : {"One", "Two", "Three"})
        MakeDetached(QString::fromLatin1(name), data_);
    SearchIn(data_);
    ASSERT_EQ(window_->Entries().size(), 3u);

    QList<int> progress;
    QStringList captions;
    auto* bar = window_->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int value) {
        progress.append(value);
        captions.append(Label3());
    });
    window_->SelectEntry(0);
    Action("Fjqb")->trigger();

    EXPECT_EQ(progress, QList<int>({33, 67, 100}));
    QStringList expected;
    for (int i = 0; i < 3; ++i) {
        const QString name = window_->Entries()[i].fileName.chopped(4);
        expected.append(QStringLiteral("正在附加：［%1/3］－").arg(i + 1) + name);
        EXPECT_TRUE(Listed().contains(name)) << name.toStdString();
    }
    EXPECT_EQ(captions, expected);
    ASSERT_EQ(messages_.entries.size(), 1);
    EXPECT_EQ(messages_.entries[0].text, QStringLiteral("全部附加完成！"));
    EXPECT_EQ(messages_.entries[0].title, QStringLiteral("附加完成"));
    EXPECT_EQ(Label3(), QStringLiteral("搜索结果列表：3 个文件"));
    EXPECT_EQ(window_->SelectedIndex(), 0);
    EXPECT_FALSE(window_->findChild<QWidget*>(QStringLiteral("Picture4"))->isVisible());
}

// The quotient is rounded to two decimals and then made a percentage: never rounded twice.
TEST_F(AttachTest, TheProgressRoundsTheQuotientOnce) {
    for (int i = 0; i < 201; ++i) {
        QFile file(data_ + QStringLiteral("/f%1.mdf").arg(i, 3, 10, QLatin1Char('0')));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    SearchIn(data_);
    ASSERT_EQ(window_->Entries().size(), 201u);
    auto* bar = window_->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    const struct {
        int index;
        int percent;
    } steps[] = {{0, 0}, {1, 1}, {100, 50}, {199, 100}, {200, 100}};
    for (const auto& step : steps) {
        window_->attachstep(step.index);
        EXPECT_EQ(bar->value(), step.percent) << "entry " << step.index + 1 << " of 201";
    }
}

TEST_F(AttachTest, TheBatchStartsAtTheSelectedEntryAndSkipsHiddenFiles) {
    for (const char* name : {"B1", "B2", "B3", "B4", "B5"})
        MakeDetached(QString::fromLatin1(name), data_);
    MakeDetached(QStringLiteral("Hid"), data_ + QStringLiteral("/hidden"),
                 QStringLiteral(".Hid.mdf"));
    SearchIn(data_);
    ASSERT_EQ(window_->Entries().size(), 6u);
    const int hidden = IndexOf(data_ + QStringLiteral("/hidden/.Hid.mdf"));
    ASSERT_EQ(hidden, 5); // a subfolder comes after the folder's own files

    window_->SelectEntry(3);
    window_->AttachAll();
    QStringList attached;
    for (const QString& name : Listed()) {
        if (name.startsWith(u'B'))
            attached.append(name);
    }
    QStringList expected = {window_->Entries()[3].fileName.chopped(4),
                            window_->Entries()[4].fileName.chopped(4)};
    expected.sort();
    EXPECT_EQ(attached, expected);
    EXPECT_FALSE(Listed().contains(QStringLiteral("Hid")));
    EXPECT_EQ(messages_.Texts(), QStringList{QStringLiteral("全部附加完成！")});
}

TEST_F(AttachTest, DetachKeepsTheNameSelectedAndReportsAFailure) {
    Sql(QStringLiteral("CREATE DATABASE Gone"));
    window_->listdbs();
    auto* list = window_->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    const QList<QTreeWidgetItem*> items = list->findItems(QStringLiteral("Gone"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(items[0]).center());
    ASSERT_EQ(window_->SelectedDatabase(), QStringLiteral("Gone"));

    window_->PrepareDatabaseMenu();
    EXPECT_EQ(Action("FLSJ")->text(), QStringLiteral("分离数据库：Gone"));
    EXPECT_EQ(Action("SSRZ")->text(), QStringLiteral("收缩日志：Gone"));
    EXPECT_EQ(Action("SSSJK")->text(), QStringLiteral("收缩数据库：Gone"));
    Action("FLSJ")->trigger();
    ASSERT_EQ(messages_.entries.size(), 1);
    EXPECT_EQ(messages_.entries[0].text, QStringLiteral("分离数据库 Gone 成功！"));
    EXPECT_EQ(messages_.entries[0].title, QStringLiteral("提示："));
    EXPECT_FALSE(Listed().contains(QStringLiteral("Gone")));
    EXPECT_TRUE(QFileInfo::exists(instance_ + QStringLiteral("/Gone.mdf")));

    // Still selected, so the menu offers it again; the server's refusal is shown.
    window_->PrepareDatabaseMenu();
    EXPECT_TRUE(Action("FLSJ")->isEnabled());
    EXPECT_EQ(Action("FLSJ")->text(), QStringLiteral("分离数据库：Gone"));
    Action("FLSJ")->trigger();
    ASSERT_EQ(messages_.entries.size(), 2);
    EXPECT_EQ(messages_.entries[1].title, QStringLiteral("错误："));
    EXPECT_TRUE(messages_.entries[1].text.contains(QStringLiteral("Gone")))
        << messages_.entries[1].text.toStdString();
    EXPECT_TRUE(Listed().contains(QStringLiteral("master"), Qt::CaseInsensitive));
}

TEST_F(AttachTest, ShrinksTheLogAndTheDataFile) {
    Sql(QStringLiteral("CREATE DATABASE Big"));
    // A session that stays open keeps what it wrote in the log until the log is truncated.
    TConnection writer(
        DatabaseString(instance_, QStringLiteral("sa"), kPassword, QStringLiteral("Big")));
    writer.Execute(QStringLiteral("CREATE TABLE t (s VARCHAR(2000))"));
    for (int i = 0; i < 200; ++i)
        writer.Execute(QStringLiteral("INSERT INTO t (s) VALUES ('%1')").arg(QString(1500, u'x')));
    writer.Execute(QStringLiteral("DELETE FROM t"));
    const QString dataFile = instance_ + QStringLiteral("/Big.mdf");
    const QString logFile = instance_ + QStringLiteral("/Big_log.ldf");
    window_->SelectDatabase(QStringLiteral("Big"));

    const qint64 logBefore = QFileInfo(logFile).size();
    ASSERT_GT(logBefore, 0);
    Action("SSRZ")->trigger();
    EXPECT_LT(QFileInfo(logFile).size(), logBefore);
    const qint64 dataBefore = QFileInfo(dataFile).size();
    Action("SSSJK")->trigger();
    EXPECT_LT(QFileInfo(dataFile).size(), dataBefore);
    EXPECT_EQ(messages_.Texts(), QStringList({QStringLiteral("日志文件收缩成功！"),
                                              QStringLiteral("数据库收缩成功！")}));
}

TEST_F(AttachTest, QuotesInNamesAndPathsReachTheServerIntact) {
    const QString folder = data_ + QStringLiteral("/o'neil");
    const QString file = MakeDetached(QStringLiteral("Bob's"), folder);
    SearchIn(folder);
    window_->SelectEntry(IndexOf(file));
    window_->attachone();
    window_->SelectDatabase(QStringLiteral("Bob's"));
    window_->ShrinkLog();
    window_->Detach();
    EXPECT_EQ(messages_.Texts(), QStringList({QStringLiteral("附加 Bob's 完成！"),
                                              QStringLiteral("日志文件收缩成功！"),
                                              QStringLiteral("分离数据库 Bob's 成功！")}));
    EXPECT_FALSE(Listed().contains(QStringLiteral("Bob's")));
}

} // namespace
