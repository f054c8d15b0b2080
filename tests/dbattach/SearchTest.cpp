#include "dbattach/Form1.h"
#include "dbattach/form2.h"
#include "tests/dbattach/MsgRecorder.h"
#include "tests/dbattach/QtPrinters.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

namespace {

void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// A window with no server behind it: the search needs none.
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path() + u'/';
    }
    void TearDown() override {
        // The over-long folder chain is out of reach of path-based removal.
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), dir_.path()});
    }

    void Search(const QString& folder) {
        window_.SetFolder(folder);
        window_.Search();
    }
    template <class T> T* Find(const char* name) {
        T* child = window_.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    QTemporaryDir dir_;
    QString root_;
    TMsgRecorder messages_;
    Form1 login_;
    form2 window_{login_};
};

TEST_F(SearchTest, ListsFilesFolderByFolderWithoutRegardToCase) {
    QDir().mkpath(root_ + QStringLiteral("Data/sub"));
    QDir().mkpath(root_ + QStringLiteral("Trail "));
    QDir().mkpath(root_ + QStringLiteral("folder.mdf"));
    for (const char* name :
         {"a.mdf", "b.MDF", "notes.mdf.txt", ".hidden.mdf", " spaced.mdf", "Data/test.mdf",
          "Data/sub/deep.Mdf", "Trail /t.mdf", "folder.mdf/inner.MDF"})
        Touch(root_ + QString::fromUtf8(name));
    ASSERT_EQ(symlink("a.mdf", (root_ + QStringLiteral("link.mdf")).toLocal8Bit()), 0);
    ASSERT_EQ(symlink("Data", (root_ + QStringLiteral("dirlink.mdf")).toLocal8Bit()), 0);
    ASSERT_EQ(symlink(".", (root_ + QStringLiteral("loop")).toLocal8Bit()), 0);

    Search(dir_.path());

    // Full path → file name; every entry's folder is where it was found.
    const std::map<QString, QString> expected = {{root_ + "a.mdf", "a.mdf"},
                                                 {root_ + "b.MDF", "b.MDF"},
                                                 {root_ + ".hidden.mdf", ".hidden.mdf"},
                                                 {root_ + " spaced.mdf", "spaced.mdf"},
                                                 {root_ + "link.mdf", "link.mdf"},
                                                 {root_ + "Data/test.mdf", "test.mdf"},
                                                 {root_ + "Data/sub/deep.Mdf", "deep.Mdf"},
                                                 {root_ + "Trail /t.mdf", "t.mdf"},
                                                 {root_ + "folder.mdf/inner.MDF", "inner.MDF"}};
    const auto& entries = window_.Entries();
    std::map<QString, QString> found;
    for (const TSearchEntry& e : entries) {
        found[e.fullPath] = e.fileName;
        EXPECT_TRUE(e.fullPath.startsWith(e.folder) && e.folder.endsWith(u'/'));
        EXPECT_FALSE(e.fullPath.mid(e.folder.size()).contains(u'/'));
    }
    EXPECT_EQ(found, expected);

    // A folder's files come before its subfolders' and a folder is never come back to.
    QStringList left;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QString& folder = entries[i].folder;
        if (i > 0 && entries[i - 1].folder != folder) {
            EXPECT_FALSE(left.contains(folder)) << folder.toStdString();
            left.append(entries[i - 1].folder);
        }
        for (std::size_t j = i + 1; j < entries.size(); ++j)
            EXPECT_FALSE(entries[i].folder.startsWith(entries[j].folder) &&
                         entries[i].folder != entries[j].folder)
                << entries[j].fullPath.toStdString() << " after "
                << entries[i].fullPath.toStdString();
    }

    auto* list = Find<QListWidget>("List3");
    ASSERT_EQ(list->count(), static_cast<int>(entries.size()));
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(list->item(i)->text(), entries[i].fullPath);
    EXPECT_EQ(Find<QLabel>("Label3")->text(), QStringLiteral("搜索结果列表：9 个文件"));
    EXPECT_TRUE(Find<QGroupBox>("fm")->isVisibleTo(&window_));
    EXPECT_EQ(window_.SelectedIndex(), -1);
    EXPECT_TRUE(messages_.entries.isEmpty());
}

TEST_F(SearchTest, SkipsAFolderItCannotOpenAndGoesOn) {
    // A chain of folders longer than a path may be: reachable step by step, never by its path.
    QDir().mkpath(root_ + QStringLiteral("long"));
    Touch(root_ + QStringLiteral("long/near.mdf"));
    int fd = open((root_ + QStringLiteral("long")).toLocal8Bit(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    const QByteArray part(200, 'd');
    for (int level = 0; level < 25; ++level) {
        ASSERT_EQ(mkdirat(fd, part.constData(), 0755), 0);
        const int next = openat(fd, part.constData(), O_RDONLY | O_DIRECTORY);
        close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int lost = openat(fd, "lost.mdf", O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(lost, 0);
    close(lost);
    close(fd);
    QDir().mkpath(root_ + QStringLiteral("other"));
    Touch(root_ + QStringLiteral("other/found.mdf"));

    Search(dir_.path());

    QStringList paths;
    for (const TSearchEntry& e : window_.Entries())
        paths.append(e.fullPath);
    paths.sort();
    EXPECT_EQ(paths, QStringList({root_ + QStringLiteral("long/near.mdf"),
                                  root_ + QStringLiteral("other/found.mdf")}));
    EXPECT_TRUE(messages_.entries.isEmpty());
}

TEST_F(SearchTest, KeepsTheWindowPaintingWhileItRuns) {
    Touch(root_ + QStringLiteral("a.mdf"));
    QString seen;
    QTimer::singleShot(0, &window_, [&] { seen = Find<QLabel>("Label3")->text(); });
    Search(dir_.path());
    EXPECT_EQ(seen, QStringLiteral("正在搜索：") + root_);
}

TEST_F(SearchTest, ASecondSearchReplacesTheFirst) {
    QDir().mkpath(root_ + QStringLiteral("one"));
    QDir().mkpath(root_ + QStringLiteral("two"));
    for (const char* name : {"one/1.mdf", "one/2.mdf", "two/3.mdf"})
        Touch(root_ + QString::fromLatin1(name));
    Search(root_ + QStringLiteral("one"));
    ASSERT_EQ(window_.Entries().size(), 2u);
    Search(root_ + QStringLiteral("two"));
    ASSERT_EQ(window_.Entries().size(), 1u);
    EXPECT_EQ(window_.Entries()[0].fullPath, root_ + QStringLiteral("two/3.mdf"));
    EXPECT_EQ(window_.Entries()[0].folder, root_ + QStringLiteral("two/"));
    EXPECT_EQ(Find<QListWidget>("List3")->count(), 1);
    EXPECT_EQ(Find<QLabel>("Label3")->text(), QStringLiteral("搜索结果列表：1 个文件"));
}

TEST_F(SearchTest, RefusesASearchOnceTheListIsFull) {
    QDir().mkpath(root_ + QStringLiteral("many"));
    for (int i = 0; i < 32736; ++i) {
        const int fd = open((root_ + QStringLiteral("many/%1.mdf").arg(i)).toLocal8Bit(),
                            O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    Search(dir_.path());
    ASSERT_EQ(window_.Entries().size(), 32736u);
    EXPECT_TRUE(messages_.entries.isEmpty());

    window_.Search();
    ASSERT_EQ(messages_.entries.size(), 1);
    EXPECT_EQ(messages_.entries[0].text, QStringLiteral("\n搜索的文件总数不能超过32726！ "));
    EXPECT_EQ(messages_.entries[0].title, QStringLiteral("dbattach"));
    EXPECT_EQ(messages_.entries[0].icon, MsgIcon::Critical);
    EXPECT_EQ(window_.Entries().size(), 32736u);
}

TEST_F(SearchTest, SearchFolderFollowsTheFolderListAndTheBoxes) {
    window_.SetFolder(dir_.path());
    EXPECT_EQ(window_.SearchFolder(), root_);
    auto* frame = Find<QGroupBox>("fm1");
    EXPECT_EQ(frame->title(), QStringLiteral("搜索: ") + root_ + QStringLiteral("*.MDF"));

    auto* text = Find<QLineEdit>("Text1");
    auto* search = Find<QPushButton>("Command1");
    EXPECT_TRUE(text->isReadOnly());
    text->setText(QString());
    EXPECT_FALSE(search->isEnabled());
    EXPECT_EQ(frame->title(), QStringLiteral("搜索: ") + root_);
    window_.Activate();
    EXPECT_EQ(text->text(), QStringLiteral("*.MDF"));
    EXPECT_TRUE(search->isEnabled());
    EXPECT_EQ(frame->title(), QStringLiteral("搜索: "));
    EXPECT_EQ(window_.SearchFolder(), root_);

    // Enter in the pattern box searches.
    Touch(root_ + QStringLiteral("x.mdf"));
    QTest::keyClick(text, Qt::Key_Return);
    ASSERT_EQ(window_.Entries().size(), 1u);
}

TEST_F(SearchTest, ADriveThatCannotBeReadIsRefused) {
    window_.SetFolder(dir_.path());
    auto* drives = Find<QComboBox>("drive");
    const QString before = drives->currentText();
    drives->addItem(QStringLiteral("/no-such-volume"));
    Q_EMIT drives->activated(drives->count() - 1);
    ASSERT_EQ(messages_.entries.size(), 1);
    EXPECT_EQ(messages_.entries[0].text, QStringLiteral("\n无法访问驱动器 /no-such-volume：  "));
    EXPECT_EQ(messages_.entries[0].icon, MsgIcon::Critical);
    EXPECT_EQ(drives->currentText(), before);
    EXPECT_EQ(window_.SearchFolder(), root_);
}

TEST_F(SearchTest, EntriesAreRemovedAndOfferedInTheMenu) {
    for (const char* name : {"first.mdf", "second.mdf"})
        Touch(root_ + QString::fromLatin1(name));
    Search(dir_.path());
    ASSERT_EQ(window_.Entries().size(), 2u);

    QMenu* menu = window_.PrepareFileMenu();
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
        }
    }

    window_.SelectEntry(1);
    const QString name = window_.Entries()[1].fileName;
    window_.PrepareFileMenu();
    EXPECT_EQ(window_.findChild<QAction*>(QStringLiteral("FjDG"))->text(),
              QStringLiteral("附加：") + name);
    EXPECT_EQ(window_.findChild<QAction*>(QStringLiteral("WLDF"))->text(),
              QStringLiteral("无LDF附加：") + name);
    EXPECT_EQ(window_.findChild<QAction*>(QStringLiteral("Fjqb"))->text(),
              QStringLiteral("附加：全部数据库"));
    EXPECT_TRUE(window_.findChild<QAction*>(QStringLiteral("Fjqb"))->isEnabled());

    auto* list = Find<QListWidget>("List3");
    const QString kept = window_.Entries()[0].fullPath;
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    const QPoint second = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
    ASSERT_EQ(window_.Entries().size(), 1u);
    EXPECT_EQ(window_.Entries()[0].fullPath, kept);
    EXPECT_EQ(list->count(), 1);

    window_.SelectEntry(0);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_TRUE(window_.Entries().empty());
    EXPECT_EQ(list->count(), 0);
}

TEST_F(SearchTest, TargetCheckMakesTheFolderOrSaysWhy) {
    EXPECT_TRUE(window_.TargetCheck(QStringLiteral("/")));
    EXPECT_TRUE(window_.TargetCheck(root_ + QStringLiteral("made/deeper")));
    EXPECT_TRUE(QFileInfo(root_ + QStringLiteral("made/deeper")).isDir());
    EXPECT_TRUE(messages_.entries.isEmpty());

    Touch(root_ + QStringLiteral("file"));
    EXPECT_FALSE(window_.TargetCheck(root_ + QStringLiteral("file/sub")));
    ASSERT_EQ(symlink("loopB", (root_ + QStringLiteral("loopA")).toLocal8Bit()), 0);
    ASSERT_EQ(symlink("loopA", (root_ + QStringLiteral("loopB")).toLocal8Bit()), 0);
    EXPECT_FALSE(window_.TargetCheck(root_ + QStringLiteral("loopA/x")));
    EXPECT_EQ(messages_.Texts(),
              QStringList({QStringLiteral("\n非法路径！  \n\n请重新输入目标路径。 "),
                           QStringLiteral("\n目标驱动器无写操作权！ ")}));
}

TEST_F(SearchTest, ABatchWithNothingFoundSaysSo) {
    window_.AttachAll();
    ASSERT_EQ(messages_.entries.size(), 1);
    EXPECT_EQ(messages_.entries[0].text, QStringLiteral("\n没有要附加的文件！ "));
    EXPECT_EQ(messages_.entries[0].icon, MsgIcon::Exclamation);
}

TEST_F(SearchTest, DatabaseCommandsWantASelection) {
    window_.Detach();
    EXPECT_TRUE(messages_.entries.isEmpty());
    QMenu* menu = window_.PrepareDatabaseMenu();
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
        }
    }
    window_.ShrinkLog();
    window_.ShrinkDatabase();
    ASSERT_EQ(messages_.entries.size(), 2);
    for (const auto& e : messages_.entries) {
        EXPECT_EQ(e.text, QStringLiteral("请选择数据库名称！"));
        EXPECT_EQ(e.title, QStringLiteral("提示:"));
        EXPECT_EQ(e.icon, MsgIcon::Critical);
    }
}

TEST(Login, RefusesWhatDoesNotConnect) {
    TMsgRecorder messages;
    Form1 login;
    EXPECT_EQ(login.windowTitle(), QStringLiteral("登陆"));
    auto* server = login.findChild<QLineEdit*>(QStringLiteral("fwq"));
    auto* user = login.findChild<QLineEdit*>(QStringLiteral("YH"));
    auto* password = login.findChild<QLineEdit*>(QStringLiteral("mm"));
    EXPECT_EQ(server->text(), QStringLiteral("(local)"));
    EXPECT_EQ(user->text(), QStringLiteral("SA"));
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    // A server that is not there, whether asked by the button or by Enter in any box.
    server->setText(QStringLiteral("/no/such/instance"));
    login.show();
    QTest::keyClick(password, Qt::Key_Return);
    QTest::keyClick(user, Qt::Key_Return);
    ASSERT_EQ(messages.entries.size(), 2);
    for (const auto& e : messages.entries) {
        EXPECT_EQ(e.text, QStringLiteral("数据库连接失败，请检查登陆信息！"));
        EXPECT_EQ(e.title, QStringLiteral("错误提示:"));
        EXPECT_EQ(e.icon, MsgIcon::Critical);
    }
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(login.MainWindow(), nullptr);
}

TEST(Login, APostgreSqlServerIsExplainedNotTried) {
    TMsgRecorder messages;
    Form1 login;
    login.findChild<QLineEdit*>(QStringLiteral("fwq"))->setText(QStringLiteral("pg:crmdb"));
    login.show();
    QTest::mouseClick(login.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    ASSERT_EQ(messages.entries.size(), 1);
    EXPECT_TRUE(messages.entries[0].text.contains(QStringLiteral("PostgreSQL")));
    EXPECT_TRUE(messages.entries[0].text.contains(QStringLiteral("不能附加")));
    EXPECT_EQ(messages.entries[0].icon, MsgIcon::Information);
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(login.MainWindow(), nullptr);
}

TEST(Login, ServerAndPasswordSelectAllOnFocus) {
    Form1 login;
    struct Box {
        const char* name;
        bool selects;
    };
    for (const Box box : {Box{"fwq", true}, Box{"YH", false}, Box{"mm", true}}) {
        auto* edit = login.findChild<QLineEdit*>(QString::fromLatin1(box.name));
        edit->setText(QStringLiteral("text"));
        edit->deselect();
        QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(edit, &focus);
        EXPECT_EQ(edit->selectedText(), box.selects ? QStringLiteral("text") : QString())
            << box.name;
    }
}

TEST(Login, ConnectionStringsReadTheBoxesEveryTime) {
    Form1 login;
    login.findChild<QLineEdit*>(QStringLiteral("mm"))->setText(QStringLiteral("p;w"));
    EXPECT_EQ(login.MasterString().toStdString(),
              "Provider=SQLOLEDB.1;Persist Security Info=False;User ID=SA;"
              "Initial Catalog=master;Data Source=(local);Password=\"p;w\"");
    login.findChild<QLineEdit*>(QStringLiteral("fwq"))->setText(QStringLiteral("srv "));
    EXPECT_EQ(login.TestString().toStdString(),
              "Provider=SQLOLEDB;Data Source=\"srv \";Initial Catalog=master;User ID=SA;"
              "Password=\"p;w\"");
}

} // namespace
