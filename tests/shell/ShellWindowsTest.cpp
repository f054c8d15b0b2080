#include "data/PublicMethodUnit.h"
#include "shell/RunApplicationUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/PasswordHashUnit.h"
#include "shell/core/RegistryUnit.h"
#include "shell/core/WorkstationClock.h"
#include "shell/frmLoginLogicUnit.h"
#include "shell/frmLoginUnit.h"
#include "shell/frmMainUnit.h"
#include "shell/frmServerSetUnit.h"
#include "users/frmPasswordChangeUnit.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempEngineDatabase.h"
#include "tests/support/WidgetHelpers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString AdminPassword = QStringLiteral("Adm1n-pw");
const QString UserPassword = QStringLiteral("us3r-pw");

// The database the run command leaves: its settings stored, an administrator and two users.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_.AddUser(QStringLiteral("admin"), QStringLiteral("管理员"), AdminPassword,
                    QStringLiteral("ADMIN "));
        db_.AddUser(QStringLiteral("liu"), QStringLiteral("刘洋"), UserPassword,
                    QStringLiteral("user"));
        db_.AddUser(QStringLiteral("wang"), QStringLiteral("王芳"), UserPassword,
                    QStringLiteral("user"));
        db_.GrantPower(QStringLiteral("wang"), QStringLiteral("XT"));
        db_.GrantPower(QStringLiteral("wang"), QStringLiteral("Hlp"));
        db_.StoreSettings();
        globals_.emplace();
    }
    void TearDown() override { globals_.reset(); }

    // Logs in through the dialog; returns whether it succeeded.
    bool LogIn(const QString& code, const QString& password) {
        TfrmLogin login;
        login.show();
        // On a shared server each test program has a database of its own.
        if (TTempEngineDatabase::OnSharedServer())
            Type(&login, "cmbDataBase", TTempEngineDatabase::Database());
        Type(&login, "cmbUser", code);
        Type(&login, "edtPwd", password);
        Click(&login, "btnOk");
        return login.LoginOK;
    }

    TTempEngineDatabase db_;
    TMessageRecorder recorder_;
    std::optional<TTestGlobals> globals_;
};

} // namespace

TEST(StartUp, WithoutSettingsTheServerSettingsComeFirstAndQuittingEndsTheRun) {
    TTempSettings settings;
    TMessageRecorder recorder;
    TTestGlobals globals;
    QString first;
    OnNextModal([&](QWidget* dialog) {
        first = dialog->metaObject()->className();
        Click(dialog, "btnClose");
    });
    TRunApplication runner;
    EXPECT_FALSE(runner.Run());
    EXPECT_EQ(first, QStringLiteral("TfrmServerSet"));
    EXPECT_FALSE(GobalVariable->ConnectOK);
}

TEST_F(ShellTest, WithStoredSettingsTheLoginComesFirstAsAFirstLogin) {
    QString first, caption, cancel;
    OnNextModal([&](QWidget* dialog) {
        first = dialog->metaObject()->className();
        caption = dialog->windowTitle();
        cancel = Child<QPushButton>(dialog, "btnCancel")->text();
        Click(dialog, "btnCancel");
    });
    TRunApplication runner;
    EXPECT_FALSE(runner.Run());
    EXPECT_EQ(first, QStringLiteral("TfrmLogin"));
    EXPECT_EQ(caption, QStringLiteral("登录 "));
    EXPECT_EQ(cancel, QStringLiteral("退出"));
    EXPECT_FALSE(GobalVariable->IsFirstLogin);
}

TEST(ServerSettings, TheThirdClickRevealsTheDefaultsAndTheFourthHidesThem) {
    TTempSettings settings;
    TTestGlobals globals;
    TfrmServerSet dialog;
    dialog.show();
    QLineEdit* server = Child<QLineEdit>(&dialog, "edtServer");
    QWidget* author = Child<QWidget>(&dialog, "lblAuthor");
    const bool expected[] = {false, false, true, false, false, true};
    for (bool visible : expected) {
        QTest::mouseClick(author, Qt::LeftButton);
        EXPECT_EQ(server->isVisible(), visible);
        EXPECT_EQ(Child<QLineEdit>(&dialog, "edtSection")->isVisible(), visible);
    }
    EXPECT_EQ(server->text(), QStringLiteral("localhost"));
    EXPECT_EQ(Child<QLineEdit>(&dialog, "edtDataBase")->text(), QStringLiteral("kelvocrm"));
    EXPECT_EQ(Child<QLineEdit>(&dialog, "edtUser")->text(), QString());
    EXPECT_EQ(Child<QLineEdit>(&dialog, "edtPwd")->text(), QString());
    EXPECT_EQ(Child<QLineEdit>(&dialog, "edtSection")->text(), QStringLiteral("Kelvo客户管理"));
    EXPECT_FALSE(Child<QLineEdit>(&dialog, "edtSection")->isEnabled());
}

TEST(ServerSettings, OkChecksInOrderAndStoresOnlyATestedConnection) {
    TTempEngineDatabase db;
    TMessageRecorder recorder;
    TTestGlobals globals;
    TfrmServerSet dialog;
    dialog.show();
    const struct {
        const char* user;
        QString database;
        QString password;
        const char* message;
    } refusals[] = {
        {"", QString(), db.Password(), "用户名不能为空"},
        {"sa", QString(), db.Password(), "数据库不能为空"},
        {"sa", db.Database(), QStringLiteral("wrong"), "数据库连接失败"},
        {"nobody", db.Database(), db.Password(), "数据库连接失败"},
    };
    Type(&dialog, "edtServer", db.Server());
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.message);
        recorder.Clear();
        Type(&dialog, "edtUser", QString::fromUtf8(r.user));
        Type(&dialog, "edtDataBase", r.database);
        Type(&dialog, "edtPwd", r.password);
        Click(&dialog, "btnOK");
        EXPECT_EQ(recorder.Texts(), QStringList{QString::fromUtf8(r.message)});
        EXPECT_EQ(recorder.Entries().value(0).caption, QStringLiteral("提示信息"));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.Accepted);
        EXPECT_EQ(ReadRegString(GobalVariable->ServerSetKey, QStringLiteral("MasterServer")),
                  QString());
    }

    recorder.Clear();
    Type(&dialog, "edtUser", QStringLiteral(" sa "));
    Type(&dialog, "edtDataBase", db.Database());
    Type(&dialog, "edtPwd", db.Password());
    Click(&dialog, "btnOK");
    EXPECT_TRUE(recorder.Texts().isEmpty());
    EXPECT_TRUE(dialog.Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(GobalVariable->ConnectOK);
    EXPECT_EQ(GobalVariable->LoginDBUser, QStringLiteral("sa"));

    const QString key = GobalVariable->ServerSetKey;
    const char* scrambled[] = {"MasterServer", "MasterDataBase", "MasterDBUser", "MasterDBPwd",
                               "LoginServer",  "LoginDataBase",  "LoginDBUser",  "LoginDBPwd"};
    for (const char* name : scrambled) {
        const QString stored = ReadRegString(key, QLatin1String(name));
        EXPECT_FALSE(stored.isEmpty()) << name;
        EXPECT_NE(DecryptText(stored), stored) << name;
    }
    EXPECT_EQ(ReadRegString(key, QStringLiteral("Section")), QStringLiteral("Kelvo客户管理"));
    EXPECT_EQ(DecryptText(ReadRegString(key, QStringLiteral("MasterDataBase"))), db.Database());
    EXPECT_EQ(DecryptText(ReadRegString(key, QStringLiteral("LoginDataBase"))), db.Database());
    EXPECT_EQ(DecryptText(ReadRegString(key, QStringLiteral("MasterDBPwd"))), db.Password());
}

TEST_F(ShellTest, LoginChecksTheCodeAndThePassword) {
    const struct {
        QString code;
        QString password;
        bool ok;
        const char* message; // nullptr: none
    } cases[] = {
        {QString(), AdminPassword, false, "操作员不能为空"},
        {QStringLiteral("   "), AdminPassword, false, "操作员不能为空"},
        {QStringLiteral("admin"), QStringLiteral("adm1n-pw"), false, "密码输入错误，请重新输入"},
        {QStringLiteral("nobody"), AdminPassword, false, "密码输入错误，请重新输入"},
        {QStringLiteral("x' or '1'='1"), AdminPassword, false, "密码输入错误，请重新输入"},
        {QStringLiteral("admin' --"), AdminPassword, false, "密码输入错误，请重新输入"},
        {QStringLiteral("ADMIN"), AdminPassword, true, nullptr},
        {QStringLiteral("  liu "), QStringLiteral("  ") + UserPassword + QStringLiteral(" "), true,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        recorder_.Clear();
        EXPECT_EQ(LogIn(c.code, c.password), c.ok);
        const QStringList expected =
            c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList();
        EXPECT_EQ(recorder_.Texts(), expected);
        if (c.ok) {
            EXPECT_EQ(GobalVariable->UserCode, c.code.trimmed());
        }
    }
    EXPECT_EQ(GobalVariable->UserName, QStringLiteral("刘洋"));
    EXPECT_EQ(GobalVariable->LoginDataBase, TTempEngineDatabase::Database());
}

TEST_F(ShellTest, ReLoginCaptionsAndTheRememberedUser) {
    GobalVariable->IsFirstLogin = false;
    {
        TfrmLogin login;
        login.show();
        EXPECT_EQ(login.windowTitle(), QStringLiteral("重新登录 "));
        EXPECT_EQ(Child<QPushButton>(&login, "btnCancel")->text(), QStringLiteral("取消"));
        EXPECT_EQ(Child<QComboBox>(&login, "cmbUser")->currentText(), QString());
        Type(&login, "cmbUser", QStringLiteral("liu"));
        Type(&login, "edtPwd", UserPassword);
        Click(&login, "btnOk");
        EXPECT_TRUE(login.LoginOK);
    }
    const QString loginKey = GobalVariable->RegistryRoot + QStringLiteral("Login\\");
    EXPECT_EQ(DecryptText(ReadRegString(loginKey, QStringLiteral("LoginUser"))),
              QStringLiteral("liu"));

    // Cancelling keeps the stored database name.
    {
        TfrmLogin login;
        login.show();
        Click(&login, "btnCancel");
        EXPECT_FALSE(login.LoginOK);
    }
    EXPECT_EQ(
        DecryptText(ReadRegString(GobalVariable->ServerSetKey, QStringLiteral("LoginDataBase"))),
        QStringLiteral("kelvocrm"));
    EXPECT_EQ(GobalVariable->UserCode, QStringLiteral("liu"));
}

TEST_F(ShellTest, MenusFollowTheRoleAndThePowerRows) {
    const struct {
        const char* user;
        QString password;
        QStringList visible;
    } cases[] = {
        {"admin", AdminPassword, {"miXT", "miCRM", "miSYS", "miHlp"}},
        {"liu", UserPassword, {}},
        {"wang", UserPassword, {"miXT", "miHlp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        ASSERT_TRUE(LogIn(QString::fromUtf8(c.user), c.password));
        TfrmMain window;
        window.show();
        QStringList visible;
        for (const char* name : {"miXT", "miCRM", "miAppSetup", "miSYS", "miHlp"})
            if (Child<QMenu>(&window, name)->menuAction()->isVisible())
                visible << QLatin1String(name);
        EXPECT_EQ(visible, c.visible);
        EXPECT_TRUE(Child<QWidget>(&window, "StatusBar1")
                        ->findChild<QLabel*>(QStringLiteral("OperatorPane"))
                        ->text()
                        .startsWith(QStringLiteral("操作员:")));
        window.close();
        GobalVariable->CreateConnections();
    }
    EXPECT_TRUE(recorder_.Texts().isEmpty()) << recorder_.Texts().join('|').toStdString();
}

TEST_F(ShellTest, PasswordChangeRulesAndTheReLoginThatFollows) {
    const struct {
        QString oldPwd;
        QString newPwd;
        QString confirm;
        const char* message; // nullptr: none
        bool changed;
    } cases[] = {
        {UserPassword, QStringLiteral("abcde"), QStringLiteral("abcde"),
         "密码不能为空、不能小于6位！", false},
        {UserPassword, QString(), QString(), "密码不能为空、不能小于6位！", false},
        {UserPassword, QStringLiteral("abcdef"), QStringLiteral("abcdeF"),
         "确认密码有误，请重新确认！", false},
        {QStringLiteral("wrong"), QStringLiteral("abcdef"), QStringLiteral("abcdef"), nullptr,
         false},
        {QStringLiteral(" ") + UserPassword, QStringLiteral(" 中文字 "), QStringLiteral("中文字"),
         "修改成功", true},
        {QStringLiteral("中文字"), QStringLiteral("abcdef"), QStringLiteral("abcdef"), "修改成功",
         true},
    };
    ASSERT_TRUE(LogIn(QStringLiteral("liu"), UserPassword));
    GobalVariable->BusinessAC->ConnectLogin();
    QString current = UserPassword;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newPwd.toStdString());
        recorder_.Clear();
        TfrmPasswordChange dialog;
        dialog.UserCode = QStringLiteral("liu");
        dialog.show();
        Type(&dialog, "edtOldPwd", c.oldPwd);
        Type(&dialog, "edtNewPwd", c.newPwd);
        Type(&dialog, "edtNewPwdConfirm", c.confirm);
        Click(&dialog, "btn1");
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(recorder_.Texts(),
                  c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        if (c.changed)
            current = c.newPwd.trimmed();
        const QString stored =
            db_.Scalar(QStringLiteral("select cPwd from Bs_User where cUserCode = 'liu'"));
        EXPECT_TRUE(VerifyPassword(stored, current));
    }
    EXPECT_FALSE(LogIn(QStringLiteral("liu"), UserPassword));
    EXPECT_TRUE(LogIn(QStringLiteral("liu"), QStringLiteral("abcdef")));
}

TEST_F(ShellTest, AMainWindowThatCannotConnectShowsNoMenu) {
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), AdminPassword));
    GobalVariable->LoginConnectionString = QStringLiteral(
        "Provider=SQLOLEDB.1;Persist Security Info=False;User ID=sa;Initial Catalog=kelvocrm;"
        "Data Source=/nonexistent/instance");
    recorder_.Clear();
    TfrmMain window;
    window.show();
    EXPECT_EQ(recorder_.Entries().size(), 1);
    for (const char* name : {"miXT", "miCRM", "miAppSetup", "miSYS", "miHlp"})
        EXPECT_FALSE(Child<QMenu>(&window, name)->menuAction()->isVisible()) << name;
}

TEST_F(ShellTest, TheMenuBarAndItsMenusKeepTheirKeys) {
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), AdminPassword));
    TfrmMain window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto bar = Child<QMenuBar>(&window, "MainMenu1");
    auto popup = [] {
        QWidget* menu = QApplication::activePopupWidget();
        return menu ? menu->objectName() : QString();
    };

    // Alt puts the keyboard in the menu bar; Right walks it, Down opens a menu, Right in an open
    // menu opens the next one, and Escape leaves each step without touching the window.
    PressKey(Qt::Key_Alt);
    ASSERT_EQ(QApplication::focusWidget(), bar);
    PressKey(Qt::Key_Right);
    EXPECT_EQ(bar->activeAction(), Child<QMenu>(&window, "miCRM")->menuAction());
    PressKey(Qt::Key_Down);
    EXPECT_EQ(popup(), QStringLiteral("miCRM"));
    PressKey(Qt::Key_Right);
    EXPECT_EQ(popup(), QStringLiteral("miSYS"));
    PressKey(Qt::Key_Down);
    EXPECT_EQ(popup(), QStringLiteral("miSYS"));
    PressKey(Qt::Key_Escape);
    EXPECT_EQ(popup(), QString());
    PressKey(Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());

    PressKey(Qt::Key_Alt);
    PressKey(Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(recorder_.Texts().isEmpty());
}

// The boxes as the user gets them, not the recorder.
TEST(LoginBoxes, EnterAndEscapeCloseTheBoxAndLeaveTheLoginOpen) {
    TTempEngineDatabase db;
    db.StoreSettings();
    TTestGlobals globals;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        TfrmLogin login;
        login.show();
        login.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
        QString text;
        bool closedByKey = false;
        OnNextModal([&](QWidget* box) {
            text = qobject_cast<QMessageBox*>(box)->text();
            PressKey(key);
            closedByKey = !box->isVisible();
            if (!closedByKey)
                box->close();
        });
        Click(&login, "btnOk");
        EXPECT_EQ(text, QStringLiteral("操作员不能为空"));
        EXPECT_TRUE(closedByKey);
        EXPECT_TRUE(login.isVisible());
    }
}

TEST_F(ShellTest, AFailedRightsCheckAtTheStartEndsTheProgram) {
    ASSERT_TRUE(LogIn(QStringLiteral("liu"), UserPassword));
    db_.Exec(QStringLiteral("drop table BS_UserPower"));
    recorder_.Clear();
    TfrmMain window;
    window.show();
    ASSERT_FALSE(recorder_.Texts().isEmpty());
    EXPECT_TRUE(recorder_.Texts().last().startsWith(QStringLiteral("启动错误，请联系管理员：")));
    EXPECT_FALSE(window.isVisible());

    // The check ran before the program's event loop: that loop must not start at all.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    stuck.start(5000);
    EXPECT_EQ(ExecProgram(), 0);
}

TEST_F(ShellTest, TheDesktopPictureIsChosenByADoubleClickAndRemovedFromTheMenu) {
    const QString picture = db_.TempPath(QStringLiteral("desk.jpeg"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture, "JPEG"));
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), AdminPassword));
    TfrmMain window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Without a picture the desktop is there all the same, with its hint, once the workbench
    // opened at show is closed.
    Child<QMdiArea>(&window, "MdiArea")->closeAllSubWindows();
    QApplication::processEvents();
    auto desktop = Child<QLabel>(&window, "Image1");
    QWidget* area = Child<QMdiArea>(&window, "MdiArea")->viewport();
    ASSERT_EQ(area->childAt(area->rect().center()), desktop);
    EXPECT_EQ(desktop->toolTip(), QStringLiteral("双击桌面可更换背景桌面"));

    // A name typed without its extension gets "jpeg"; Enter in Qt's own dialog opens the file.
    QString filterShown;
    OnNextModal([&](QWidget* modal) {
        auto dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        filterShown = Child<QComboBox>(dialog, "fileTypeCombo")->currentText();
        if (dialog->defaultSuffix() != QStringLiteral("jpeg")) {
            ADD_FAILURE() << "no default extension";
            dialog->reject();
            return;
        }
        dialog->setDirectory(QFileInfo(picture).absolutePath());
        auto name = Child<QLineEdit>(dialog, "fileNameEdit");
        name->setFocus();
        TypeKeys(name, QStringLiteral("desk"));
        PressKey(Qt::Key_Return);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "Enter did not open the file";
            dialog->reject();
        }
    });
    QTest::mouseDClick(desktop, Qt::LeftButton);
    EXPECT_EQ(filterShown, QStringLiteral("图像文件(*.jpeg;*.jpg;*.bmp)"));
    EXPECT_EQ(window.BackgroundPic, picture);
    EXPECT_FALSE(desktop->pixmap().isNull());

    // Removing it hides the picture and stores an empty path when the window closes.
    QAction* toggle = Child<QAction>(&window, "N12");
    EXPECT_EQ(toggle->text(), QStringLiteral("取消背景图片"));
    toggle->trigger();
    EXPECT_FALSE(desktop->isVisible());
    EXPECT_EQ(toggle->text(), QStringLiteral("设置背景图片"));
    window.close();
    EXPECT_EQ(ReadRegValue(window.WindowKey, QStringLiteral("BackgroundPic"), true), QString());
    EXPECT_TRUE(recorder_.Texts().isEmpty());
}

TEST_F(ShellTest, TheStatusBarShowsTheWorkDateChosenAtLogin) {
    const TFixedWorkstationClock clock(QDate(2025, 3, 14));
    const struct {
        int daysFromToday;
        const char* shown;
    } cases[] = {{0, "登录日期:2025-03-14"}, {-20, "登录日期:2025-02-22"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        TfrmLogin login;
        login.show();
        auto date = Child<QDateEdit>(&login, "dtpLoginDate");
        EXPECT_EQ(date->date(), QDate(2025, 3, 14));
        date->setDate(date->date().addDays(c.daysFromToday));
        Type(&login, "cmbUser", QStringLiteral("liu"));
        Type(&login, "edtPwd", UserPassword);
        Click(&login, "btnOk");
        ASSERT_TRUE(login.LoginOK);
        TfrmMain window;
        window.show();
        EXPECT_EQ(Child<QLabel>(&window, "LoginDatePane")->text(), QString::fromUtf8(c.shown));
        window.close();
        GobalVariable->CreateConnections();
    }
}

// A window without an icon of its own, a child of the frame or a dialog, shows the program's,
// not the toolkit's.
TEST_F(ShellTest, EveryWindowShowsTheProgramsIcon) {
    const TRunApplication runner;
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), AdminPassword));
    const QImage packaged = QImage(QStringLiteral(":/kelvocrm/48.png"))
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(packaged.size(), QSize(48, 48));
    const auto shown = [](const QWidget* window) {
        return window->windowIcon().pixmap(48).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
    };
    TfrmMain window;
    window.show();
    const QList<QMdiSubWindow*> children = window.findChild<QMdiArea*>()->subWindowList();
    ASSERT_EQ(children.size(), 1);
    EXPECT_FALSE(children[0]->windowIcon().isNull());
    EXPECT_EQ(shown(children[0]), packaged);
    EXPECT_EQ(shown(children[0]->widget()), packaged);
    QImage about;
    OnNextModal([&](QWidget* dialog) {
        about = shown(dialog);
        dialog->close();
    });
    Child<QAction>(&window, "miAbout")->trigger();
    EXPECT_EQ(about, packaged);
    window.close();
    QApplication::setWindowIcon(QIcon());
}
