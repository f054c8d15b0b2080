#include "tests/users/UsersFixture.h"

#include "data/DBGridEhUnit.h"
#include "data/PublicMethodUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/PasswordHashUnit.h"
#include "shell/frmMainUnit.h"
#include "users/BS_UserOperateUnit.h"
#include "users/frmUserCustomerSetUnit.h"
#include "users/frmUserSetUnit.h"

#include "tests/support/ModalDriver.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class UserSetTest : public TUsersTest {
protected:
    void SetUp() override {
        TUsersTest::SetUp();
        Reopen();
    }
    void Reopen() {
        window_ = std::make_unique<TfrmUserSet>();
        window_->show();
        grid_ = Child<TDBGridEh>(window_.get(), "DBGridEhUser");
    }
    void TearDown() override {
        window_.reset();
        TUsersTest::TearDown();
    }

    void Press(const char* button) { Click(window_.get(), button); }
    void Type(const char* box, const QString& text) { SetText(window_.get(), box, text); }
    QString Box(const char* box) { return Text(window_.get(), box); }
    QRadioButton* RoleItem(int index) {
        return window_->findChild<QRadioButton*>(QStringLiteral("rgUserRoleItem%1").arg(index));
    }
    // Which controls can be used: the edit state as the user sees it.
    bool Editing() {
        const bool editing = Child<QWidget>(window_.get(), "btnSave")->isEnabled();
        for (const char* name : {"btnCancel", "edtUserCode", "edtUserName", "edtPwd", "rgUserRole"})
            EXPECT_EQ(Child<QWidget>(window_.get(), name)->isEnabled(), editing) << name;
        for (const char* name : {"btnAdd", "btnModify", "btnDelete"})
            EXPECT_EQ(Child<QWidget>(window_.get(), name)->isEnabled(), !editing) << name;
        return editing;
    }
    QStringList Codes() { return ColumnTexts(grid_, 0); }
    QString CurrentCode() { return grid_->CellText(grid_->currentIndex().row(), 0); }

    std::unique_ptr<TfrmUserSet> window_;
    TDBGridEh* grid_ = nullptr;
};

} // namespace

TEST_F(UserSetTest, OpensOnAllUsersWithEmptyBoxesAndMovesThroughItsStates) {
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("用户设置"));
    EXPECT_EQ(Codes(), (QStringList{"admin", "liu", "wang"}));
    EXPECT_EQ(grid_->TitleText(1), QStringLiteral("用户名称"));
    EXPECT_EQ(grid_->CellText(2, 2), QStringLiteral("ADMIN "));
    EXPECT_FALSE(Editing());
    EXPECT_EQ(Box("edtUserCode"), QString());
    EXPECT_FALSE(RoleItem(0)->isChecked() || RoleItem(1)->isChecked());

    ClickRow(grid_, QStringLiteral("liu"));
    EXPECT_EQ(Box("edtUserName"), QStringLiteral("刘洋"));
    Press("btnAdd");
    EXPECT_TRUE(Editing());
    EXPECT_EQ(window_->EditState, QStringLiteral("Add"));
    EXPECT_EQ(Box("edtUserCode") + Box("edtUserName") + Box("edtPwd"), QString());
    EXPECT_TRUE(RoleItem(1)->isChecked());
    Type("edtUserCode", QStringLiteral("zhao"));
    Press("btnCancel");
    EXPECT_FALSE(Editing());
    EXPECT_EQ(Box("edtUserCode"), QStringLiteral("liu"));
    Press("btnModify");
    EXPECT_TRUE(Editing());
    EXPECT_EQ(Box("edtUserCode"), QStringLiteral("liu"));
    EXPECT_TRUE(recorder_->Texts().isEmpty());
}

TEST_F(UserSetTest, SaveChecksTheBoxesInOrderAndKeepsWhatWasTyped) {
    const struct {
        const char* code;
        const char* name;
        const char* password;
        const char* message;
    } cases[] = {
        {"  ", "赵六", "pw", "用户编码不能为空！"},
        {"zhao", " ", "pw", "用户名称不能为空！"},
        {"zhao", "赵六", "   ", "用户密码不能为空！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        recorder_->Clear();
        Press("btnAdd");
        Type("edtUserCode", QString::fromUtf8(c.code));
        Type("edtUserName", QString::fromUtf8(c.name));
        Type("edtPwd", QString::fromUtf8(c.password));
        Press("btnSave");
        EXPECT_EQ(recorder_->Texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(Editing());
        EXPECT_EQ(Box("edtUserName"), QString::fromUtf8(c.name));
        EXPECT_EQ(Box("edtPwd"), QString::fromUtf8(c.password));
        Press("btnCancel");
    }
    EXPECT_EQ(db_.Scalar(QStringLiteral("select count(*) from Bs_User")), QStringLiteral("3"));
}

TEST_F(UserSetTest, ANewUserIsStoredWithAHashOfTheTrimmedPasswordAndCanLogIn) {
    ClickRow(grid_, QStringLiteral("wang"));
    Press("btnAdd");
    Type("edtUserCode", QStringLiteral(" zhao "));
    Type("edtUserName", QStringLiteral("赵六"));
    Type("edtPwd", QStringLiteral("  新密码abc "));
    RoleItem(0)->click();
    Press("btnSave");
    EXPECT_TRUE(recorder_->Texts().isEmpty()) << recorder_->Texts().join('|').toStdString();
    EXPECT_FALSE(Editing());
    EXPECT_EQ(Codes(), (QStringList{"admin", "liu", "wang", "zhao"}));
    // The grid goes back to the user shown before the save.
    EXPECT_EQ(CurrentCode(), QStringLiteral("wang"));
    EXPECT_EQ(Box("edtUserCode"), QStringLiteral("wang"));
    EXPECT_EQ(Stored(QStringLiteral("zhao"), "cRoleName"), QStringLiteral("admin"));
    const QString hash = Stored(QStringLiteral("zhao"), "cPwd");
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$"))) << hash.toStdString();
    EXPECT_TRUE(VerifyPassword(hash, QStringLiteral("新密码abc")));
    EXPECT_TRUE(LogIn(QStringLiteral("zhao"), QStringLiteral("新密码abc")));
}

TEST_F(UserSetTest, ANewUserWhoseCodeOrNameExistsIsRefused) {
    const struct {
        const char* code;
        const char* name;
    } cases[] = {{"LIU", "新名字"}, {"zhao", "刘洋"}, {"x' or '1'='1", "王芳"}};
    ClickRow(grid_, QStringLiteral("admin"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        recorder_->Clear();
        Press("btnAdd");
        Type("edtUserCode", QString::fromUtf8(c.code));
        Type("edtUserName", QString::fromUtf8(c.name));
        Type("edtPwd", QStringLiteral("secret1"));
        Press("btnSave");
        EXPECT_EQ(recorder_->Texts(), QStringList{QStringLiteral("该用户已经存在，不允许增加！")});
        EXPECT_FALSE(Editing());
        EXPECT_EQ(Box("edtUserCode"), QStringLiteral("admin"));
    }
    EXPECT_EQ(Codes(), (QStringList{"admin", "liu", "wang"}));
    EXPECT_EQ(db_.Scalar(QStringLiteral("select count(*) from Bs_User")), QStringLiteral("3"));
}

TEST_F(UserSetTest, TheRoleShowsAdminOnlyForTheExactTextAndAnUntouchedSaveWritesUser) {
    const struct {
        const char* code;
        int item;
        const char* saved;
    } cases[] = {{"admin", 0, "admin"}, {"wang", 1, "user"}, {"liu", 1, "user"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ClickRow(grid_, QString::fromLatin1(c.code));
        EXPECT_TRUE(RoleItem(c.item)->isChecked());
        Press("btnModify");
        Press("btnSave");
        EXPECT_EQ(Stored(QString::fromLatin1(c.code), "cRoleName"), QString::fromLatin1(c.saved));
    }
    EXPECT_TRUE(recorder_->Texts().isEmpty());
}

TEST_F(UserSetTest, AnUntouchedPasswordBoxKeepsTheHashAndATypedOneReplacesIt) {
    const QString before = Stored(QStringLiteral("liu"), "cPwd");
    ClickRow(grid_, QStringLiteral("liu"));
    QLineEdit* pwd = Child<QLineEdit>(window_.get(), "edtPwd");
    EXPECT_EQ(pwd->text(), QString());
    EXPECT_FALSE(pwd->placeholderText().isEmpty());
    Press("btnModify");
    Type("edtUserName", QStringLiteral("刘洋洋"));
    Press("btnSave");
    EXPECT_EQ(Stored(QStringLiteral("liu"), "cUserName"), QStringLiteral("刘洋洋"));
    EXPECT_EQ(Stored(QStringLiteral("liu"), "cPwd"), before);
    EXPECT_TRUE(LogIn(QStringLiteral("liu"), UserPassword));

    Press("btnModify");
    Type("edtPwd", QStringLiteral(" 换了abc "));
    Press("btnSave");
    EXPECT_TRUE(recorder_->Texts().isEmpty()) << recorder_->Texts().join('|').toStdString();
    EXPECT_EQ(pwd->text(), QString());
    EXPECT_NE(Stored(QStringLiteral("liu"), "cPwd"), before);
    EXPECT_TRUE(LogIn(QStringLiteral("liu"), QStringLiteral("换了abc")));
    EXPECT_FALSE(LogIn(QStringLiteral("liu"), UserPassword));
}

TEST_F(UserSetTest, AnUpdateWritesTheRowOfTheTypedCodeOrIsRefused) {
    const QString wangHash = Stored(QStringLiteral("wang"), "cPwd");
    ClickRow(grid_, QStringLiteral("liu"));
    Press("btnModify");
    Type("edtUserCode", QStringLiteral("WANG"));
    Type("edtUserName", QStringLiteral("王五"));
    Press("btnSave");
    EXPECT_TRUE(recorder_->Texts().isEmpty());
    EXPECT_EQ(Stored(QStringLiteral("wang"), "cUserName"), QStringLiteral("王五"));
    EXPECT_EQ(Stored(QStringLiteral("wang"), "cRoleName"), QStringLiteral("user"));
    EXPECT_EQ(Stored(QStringLiteral("wang"), "cPwd"), wangHash);
    EXPECT_EQ(Stored(QStringLiteral("liu"), "cUserName"), QStringLiteral("刘洋"));
    EXPECT_EQ(Box("edtUserCode"), QStringLiteral("liu"));

    Press("btnModify");
    Type("edtUserCode", QStringLiteral("nobody"));
    Press("btnSave");
    EXPECT_EQ(recorder_->Texts(), QStringList{QStringLiteral("该用户不存在，不允许更改！")});
    EXPECT_FALSE(Editing());
    EXPECT_EQ(Box("edtUserCode"), QStringLiteral("liu"));
    EXPECT_EQ(db_.Scalar(QStringLiteral("select count(*) from Bs_User")), QStringLiteral("3"));
}

TEST_F(UserSetTest, AClickWhileAddingFillsTheBoxesAndTheSaveIsRefusedAsExisting) {
    Press("btnAdd");
    Type("edtUserCode", QStringLiteral("zhao"));
    Type("edtUserName", QStringLiteral("赵六"));
    ClickRow(grid_, QStringLiteral("liu"));
    EXPECT_TRUE(Editing());
    EXPECT_EQ(Box("edtUserCode"), QStringLiteral("liu"));
    EXPECT_EQ(Box("edtUserName"), QStringLiteral("刘洋"));
    // The stored password is not shown, so the copy needs one typed.
    Press("btnSave");
    EXPECT_EQ(recorder_->Texts(), QStringList{QStringLiteral("用户密码不能为空！")});
    EXPECT_TRUE(Editing());
    recorder_->Clear();
    Type("edtPwd", QStringLiteral("secret1"));
    Press("btnSave");
    EXPECT_EQ(recorder_->Texts(), QStringList{QStringLiteral("该用户已经存在，不允许增加！")});
    EXPECT_FALSE(Editing());
}

TEST_F(UserSetTest, DeleteAsksFirstAndTheGridMovesToTheFirstRow) {
    ClickRow(grid_, QStringLiteral("wang"));
    recorder_->QueueAnswers({false});
    Press("btnDelete");
    EXPECT_EQ(recorder_->Texts(), QStringList{QStringLiteral("确定删除")});
    EXPECT_EQ(recorder_->Entries().value(0).caption, QStringLiteral("提示信息"));
    EXPECT_EQ(Codes(), (QStringList{"admin", "liu", "wang"}));

    recorder_->Clear();
    Press("btnDelete");
    EXPECT_EQ(recorder_->Texts(), QStringList{QStringLiteral("确定删除")});
    EXPECT_EQ(Codes(), (QStringList{"admin", "liu"}));
    EXPECT_EQ(Box("edtUserCode"), QStringLiteral("admin"));
    EXPECT_FALSE(Editing());

    // Gone meanwhile from another workstation.
    ClickRow(grid_, QStringLiteral("liu"));
    db_.Exec(QStringLiteral("delete from Bs_User where cUserCode = 'liu'"));
    recorder_->Clear();
    Press("btnDelete");
    EXPECT_EQ(recorder_->Texts(), (QStringList{QStringLiteral("确定删除"),
                                               QStringLiteral("该用户不存在，不允许删除！")}));
    EXPECT_EQ(Codes(), QStringList{"admin"});
}

TEST_F(UserSetTest, DeletingTheOnlyUserEmptiesTheGridAndTheBoxesKeepHisValues) {
    db_.Exec(QStringLiteral("delete from Bs_User where cUserCode <> 'liu'"));
    Reopen();
    ClickRow(grid_, QStringLiteral("liu"));
    EXPECT_EQ(Box("edtUserCode"), QStringLiteral("liu"));
    Press("btnDelete");
    EXPECT_EQ(grid_->model()->rowCount(), 0);
    EXPECT_EQ(Box("edtUserCode"), QStringLiteral("liu"));
    EXPECT_EQ(Box("edtUserName"), QStringLiteral("刘洋"));
    EXPECT_EQ(db_.Scalar(QStringLiteral("select count(*) from Bs_User")), QStringLiteral("0"));

    // The first user of an empty list is the one the grid ends on.
    Press("btnAdd");
    Type("edtUserCode", QStringLiteral("zhao"));
    Type("edtUserName", QStringLiteral("赵六"));
    Type("edtPwd", QStringLiteral("secret1"));
    Press("btnSave");
    EXPECT_EQ(Codes(), QStringList{"zhao"});
    EXPECT_EQ(Box("edtUserCode"), QStringLiteral("zhao"));
}

TEST_F(UserSetTest, AFailedWriteShowsTheStatementAndKeepsTheEditState) {
    db_.Exec(QStringLiteral("create unique index UQ_Test_UserName on Bs_User (cUserName)"));
    ClickRow(grid_, QStringLiteral("liu"));
    Press("btnModify");
    Type("edtUserName", QStringLiteral("王芳"));
    Press("btnSave");
    const QStringList texts = recorder_->Texts();
    ASSERT_EQ(texts.size(), 2) << texts.join('|').toStdString();
    EXPECT_EQ(texts[0], QStringLiteral("更改BS_User表出错！"));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Update BS_User"))) << texts[1].toStdString();
    EXPECT_TRUE(Editing());
    EXPECT_EQ(Box("edtUserName"), QStringLiteral("王芳"));
    EXPECT_EQ(Stored(QStringLiteral("liu"), "cUserName"), QStringLiteral("刘洋"));
}

TEST_F(UserSetTest, CodesAreLocatedWithoutRegardToCase) {
    TBS_UserOperate operate;
    auto grid = std::make_unique<TDBGridEh>();
    operate.SetGrid(grid.get());
    operate.RefreshUserList();
    for (const char* code : {"WANG", "Liu", "admin"}) {
        operate.LocateUser(QString::fromLatin1(code));
        EXPECT_EQ(operate.GetUserCode(), QString::fromLatin1(code).toLower());
    }
    operate.LocateUser(QStringLiteral("nobody"));
    EXPECT_EQ(operate.GetUserCode(), QStringLiteral("admin"));
}

TEST_F(UserSetTest, ArrowKeysInTheGridShowTheUserTheyReach) {
    ClickRow(grid_, QStringLiteral("admin"));
    grid_->setFocus();
    QTest::keyClick(grid_, Qt::Key_Down);
    EXPECT_EQ(Box("edtUserCode"), QStringLiteral("liu"));
    QTest::keyClick(grid_, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Box("edtUserCode"), QStringLiteral("wang"));
}

// Through the main window's menu, with real message boxes answered by keys: each window is a
// modal dialog of its own size beside the workbench, and a user added in one is listed by the
// other when it is opened next.
TEST_F(UserSetTest, TheMenuOpensModalDialogsAndRealBoxesAnswerToKeys) {
    window_.reset();
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), AdminPassword));
    recorder_.reset();
    TfrmMain main;
    main.show();
    // Without a window manager nothing gives a window back its focus after a box closes.
    const auto activate = [](QWidget* window) {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    };
    ASSERT_TRUE(activate(&main));
    QMdiArea* area = main.findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);

    QString kind, asked, shown;
    QSize size;
    bool modal = false, maximized = true, inFrame = true;
    OnNextModal([&](QWidget* users) {
        kind = QLatin1String(users->metaObject()->className());
        modal = users->isModal();
        maximized = users->isMaximized();
        inFrame = area->isAncestorOf(users);
        size = users->size();
        OnNextModal([&](QWidget* box) {
            asked = box->windowTitle() + QLatin1Char('|') + qobject_cast<QMessageBox*>(box)->text();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        auto deleteButton = Child<QPushButton>(users, "btnDelete");
        deleteButton->setFocus();
        QTest::keyClick(deleteButton, Qt::Key_Space);

        ASSERT_TRUE(activate(users));
        auto addButton = Child<QPushButton>(users, "btnAdd");
        addButton->setFocus();
        QTest::keyClick(addButton, Qt::Key_Space);
        EXPECT_TRUE(Child<QWidget>(users, "edtUserCode")->hasFocus());
        OnNextModal([&](QWidget* box) {
            shown = qobject_cast<QMessageBox*>(box)->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        auto saveButton = Child<QPushButton>(users, "btnSave");
        saveButton->setFocus();
        QTest::keyClick(saveButton, Qt::Key_Space);
        ASSERT_TRUE(activate(users));
        SetText(users, "edtUserCode", QStringLiteral("zhao"));
        SetText(users, "edtUserName", QStringLiteral("赵六"));
        SetText(users, "edtPwd", QStringLiteral("zh4o-pw"));
        saveButton->setFocus();
        QTest::keyClick(saveButton, Qt::Key_Space);
        // Escape on a button closes the dialog.
        addButton->setFocus();
        QTest::keyClick(addButton, Qt::Key_Escape);
    });
    Child<QAction>(&main, "miUser")->trigger();
    EXPECT_EQ(kind, QStringLiteral("TfrmUserSet"));
    EXPECT_TRUE(modal);
    EXPECT_FALSE(maximized);
    EXPECT_FALSE(inFrame);
    EXPECT_EQ(size.width(), 651);
    EXPECT_EQ(asked, QStringLiteral("提示信息|确定删除"));
    EXPECT_EQ(shown, QStringLiteral("用户编码不能为空！"));
    EXPECT_EQ(db_.Scalar(QStringLiteral("select cUserName from Bs_User where cUserCode = 'zhao'")),
              QStringLiteral("赵六"));
    EXPECT_EQ(db_.Scalar(QStringLiteral("select count(*) from Bs_User")), QStringLiteral("4"));

    QStringList users;
    kind.clear();
    OnNextModal([&](QWidget* assignment) {
        kind = QLatin1String(assignment->metaObject()->className());
        modal = assignment->isModal();
        inFrame = area->isAncestorOf(assignment);
        size = assignment->size();
        users = ColumnTexts(Child<TDBGridEh>(assignment, "dbgridUser"), 0);
        auto findButton = Child<QPushButton>(assignment, "btnFindUser");
        findButton->setFocus();
        QTest::keyClick(findButton, Qt::Key_Escape);
    });
    Child<QAction>(&main, "miUserCustomer")->trigger();
    EXPECT_EQ(kind, QStringLiteral("TfrmUserCustomerSet"));
    EXPECT_TRUE(modal);
    EXPECT_FALSE(inFrame);
    EXPECT_EQ(size, QSize(952, 586));
    EXPECT_EQ(users, (QStringList{QStringLiteral("admin"), QStringLiteral("liu"),
                                  QStringLiteral("wang"), QStringLiteral("zhao")}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The frame holds the workbench only, and the dialogs are gone with their windows.
    ASSERT_EQ(area->subWindowList().size(), 1);
    EXPECT_STREQ(area->subWindowList().value(0)->widget()->metaObject()->className(),
                 "TfrmKelvoCrm2");
    EXPECT_TRUE(main.findChildren<TfrmUserSet*>().isEmpty());
    EXPECT_TRUE(main.findChildren<TfrmUserCustomerSet*>().isEmpty());
    main.close();
}
