#include "tests/users/UsersFixture.h"

#include "data/DBGridEhUnit.h"
#include "users/frmUserCustomerSetUnit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

namespace {

const QString Xingchen = QStringLiteral("北京星辰科技有限公司");
const QString Haiyang = QStringLiteral("上海海洋贸易公司");
const QString Tianhe = QStringLiteral("广州天河电子厂");

class UserCustomerSetTest : public TUsersTest {
protected:
    void SetUp() override {
        TUsersTest::SetUp();
        window_ = std::make_unique<TfrmUserCustomerSet>();
        window_->resize(1000, 700);
        window_->show();
        users_ = Child<TDBGridEh>(window_.get(), "dbgridUser");
        assigned_ = Child<TDBGridEh>(window_.get(), "dbgridCustomerIn");
        unassigned_ = Child<TDBGridEh>(window_.get(), "dbgridCustomerNotIn");
    }
    void TearDown() override {
        window_.reset();
        TUsersTest::TearDown();
    }

    void Press(const char* button) { Click(window_.get(), button); }
    bool Enabled(const char* button) { return Child<QWidget>(window_.get(), button)->isEnabled(); }
    // Selects the user and loads his lists.
    void RefreshFor(const QString& userCode) {
        ClickRow(users_, userCode);
        Press("btnRefresh");
    }
    QStringList Assignments() {
        QStringList rows;
        const QString count = db_.Scalar(QStringLiteral("select count(*) from Bs_UserCustomer"));
        for (const char* user : {"liu", "wang", "admin", ""})
            for (const char* customer : {"202601001", "202601002", "202601003"})
                if (db_.Scalar(QStringLiteral("select count(*) from Bs_UserCustomer where "
                                              "cUserCode = :u and cCusCode = :c"),
                               {{QStringLiteral(":u"), QString::fromLatin1(user)},
                                {QStringLiteral(":c"), QString::fromLatin1(customer)}}) !=
                    QStringLiteral("0"))
                    rows << QString::fromLatin1(user) + QLatin1Char(':') +
                                QString::fromLatin1(customer).right(1);
        EXPECT_EQ(count, QString::number(rows.size()));
        return rows;
    }

    std::unique_ptr<TfrmUserCustomerSet> window_;
    TDBGridEh* users_ = nullptr;
    TDBGridEh* assigned_ = nullptr;
    TDBGridEh* unassigned_ = nullptr;
};

} // namespace

TEST_F(UserCustomerSetTest, OpensWithTheUsersAndNoCustomerToActOn) {
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("客户分配"));
    EXPECT_EQ(Child<QLabel>(window_.get(), "pnlUserCustomerTitle")->text(),
              QStringLiteral("客户分配"));
    EXPECT_EQ(ColumnTexts(users_, 1), (QStringList{"系统管理员", "刘洋", "王芳"}));
    EXPECT_EQ(assigned_->model()->rowCount(), 0);
    EXPECT_EQ(unassigned_->model()->rowCount(), 0);
    EXPECT_TRUE(Enabled("btnAdd") && Enabled("btnDel"));
    Press("btnAdd");
    Press("btnDel");
    EXPECT_TRUE(recorder_->Texts().isEmpty());
    EXPECT_EQ(Assignments(), QStringList{"liu:1"});
}

TEST_F(UserCustomerSetTest, ARefreshLoadsTheListsOfTheCurrentUserAndSetsTheButtons) {
    db_.Exec(QStringLiteral("insert into Bs_UserCustomer (cUserCode, cCusCode) "
                            "select 'admin', cCusCode from Bs_Customer"));
    // Either refresh button loads both lists.
    const struct {
        const char* user;
        const char* button;
        QStringList assigned;
        QStringList unassigned;
    } cases[] = {
        {"liu", "btnRefresh", {Xingchen}, {Haiyang, Tianhe}},
        {"wang", "btnRefreshCus", {}, {Xingchen, Haiyang, Tianhe}},
        {"admin", "btnRefresh", {Xingchen, Haiyang, Tianhe}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        ClickRow(users_, QString::fromLatin1(c.user));
        Press(c.button);
        EXPECT_EQ(window_->SelUserCode, QString::fromLatin1(c.user));
        EXPECT_EQ(ColumnTexts(assigned_), c.assigned);
        EXPECT_EQ(ColumnTexts(unassigned_), c.unassigned);
        EXPECT_EQ(Enabled("btnAdd"), !c.unassigned.isEmpty());
        EXPECT_EQ(Enabled("btnDel"), !c.assigned.isEmpty());
    }
    EXPECT_EQ(assigned_->TitleText(0), QStringLiteral("客户全称"));
    EXPECT_TRUE(recorder_->Texts().isEmpty());
}

TEST_F(UserCustomerSetTest, AddAndWithdrawActOnTheCurrentRowsAndADuplicateIsRefused) {
    RefreshFor(QStringLiteral("liu"));
    ClickRow(unassigned_, Tianhe);
    Press("btnAdd");
    EXPECT_TRUE(recorder_->Texts().isEmpty());
    EXPECT_EQ(Assignments(), (QStringList{"liu:1", "liu:3"}));
    // The lists wait for a refresh, so the customer is still offered.
    EXPECT_EQ(ColumnTexts(unassigned_), (QStringList{Haiyang, Tianhe}));

    Press("btnAdd");
    const QStringList texts = recorder_->Texts();
    ASSERT_EQ(texts.size(), 3) << texts.join('|').toStdString();
    EXPECT_EQ(texts[0], QStringLiteral("插入BS_UserCustomer表出错！"));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Insert into BS_UserCustomer")));
    EXPECT_EQ(texts[2], QStringLiteral("插入失败"));
    EXPECT_EQ(Assignments(), (QStringList{"liu:1", "liu:3"}));

    recorder_->Clear();
    Press("btnDel");
    EXPECT_TRUE(recorder_->Texts().isEmpty());
    EXPECT_EQ(Assignments(), QStringList{"liu:3"});
    Press("btnRefresh");
    EXPECT_EQ(ColumnTexts(assigned_), QStringList{Tianhe});
    EXPECT_EQ(ColumnTexts(unassigned_), (QStringList{Xingchen, Haiyang}));
}

TEST_F(UserCustomerSetTest, AddingAfterSwitchingUsersAssignsToTheUserSelectedNow) {
    RefreshFor(QStringLiteral("liu"));
    ClickRow(unassigned_, Haiyang);
    ClickRow(users_, QStringLiteral("wang"));
    Press("btnAdd");
    EXPECT_EQ(Assignments(), (QStringList{"liu:1", "wang:2"}));
    EXPECT_EQ(window_->SelUserCode, QStringLiteral("liu"));
    EXPECT_EQ(ColumnTexts(assigned_), QStringList{Xingchen});
    Press("btnRefresh");
    EXPECT_EQ(ColumnTexts(assigned_), QStringList{Haiyang});
}

TEST_F(UserCustomerSetTest, AnEmptyUserListLoadsEveryCustomerAsUnassignedAndAssignsNothing) {
    SetText(window_.get(), "edtUserName", QStringLiteral("没有这个人"));
    Press("btnFindUser");
    EXPECT_EQ(users_->model()->rowCount(), 0);
    Press("btnRefresh");
    EXPECT_EQ(ColumnTexts(unassigned_), (QStringList{Xingchen, Haiyang, Tianhe}));
    EXPECT_EQ(assigned_->model()->rowCount(), 0);
    EXPECT_TRUE(Enabled("btnAdd"));
    EXPECT_FALSE(Enabled("btnDel"));
    Press("btnAdd");
    EXPECT_EQ(Assignments(), QStringList{"liu:1"});
    EXPECT_TRUE(recorder_->Texts().isEmpty());
}

TEST_F(UserCustomerSetTest, TheUserSearchMatchesTheNameOrItsPinyinNeverTheCode) {
    const struct {
        const char* text;
        QStringList names;
    } cases[] = {
        {"刘", {"刘洋"}},
        {" ly ", {"系统管理员", "刘洋"}},
        {"WF", {"王芳"}},
        {"liu", {}},
        {"x' or '1'='1", {}},
        {"", {"系统管理员", "刘洋", "王芳"}},
        {"系统 员", {"系统管理员"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetText(window_.get(), "edtUserName", QString::fromUtf8(c.text));
        Press("btnFindUser");
        EXPECT_EQ(ColumnTexts(users_, 1), c.names);
    }
    // F3 let go in the box searches too.
    QLineEdit* box = Child<QLineEdit>(window_.get(), "edtUserName");
    box->setText(QStringLiteral("wf"));
    QTest::keyRelease(box, Qt::Key_F3);
    EXPECT_EQ(ColumnTexts(users_, 1), QStringList{"王芳"});
    EXPECT_TRUE(recorder_->Texts().isEmpty()) << recorder_->Texts().join('|').toStdString();
}

TEST_F(UserCustomerSetTest, TheCustomerSearchesMatchNamesOrPinyinAndOutliveARefresh) {
    RefreshFor(QStringLiteral("liu"));
    const struct {
        const char* box;
        const char* button;
        bool inAssigned;
        const char* text;
        QStringList names;
    } cases[] = {
        {"edtCustomerNotIn", "btnFindNoRightCus", false, "hymy", {Haiyang}},
        {"edtCustomerNotIn", "btnFindNoRightCus", false, "GZTH", {Tianhe}},
        {"edtCustomerNotIn", "btnFindNoRightCus", false, "sth", {Tianhe}},
        {"edtCustomerNotIn", "btnFindNoRightCus", false, "穗", {Tianhe}},
        {"edtCustomerNotIn", "btnFindNoRightCus", false, "广州 电子", {Tianhe}},
        {"edtCustomerNotIn", "btnFindNoRightCus", false, "xc", {}},
        {"edtCustomerNotIn", "btnFindNoRightCus", false, "'); --", {}},
        {"edtCustomerIn", "btnFindHasRightCus", true, "xckj", {Xingchen}},
        {"edtCustomerIn", "btnFindHasRightCus", true, "星辰", {Xingchen}},
        {"edtCustomerIn", "btnFindHasRightCus", true, "hymy", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetText(window_.get(), c.box, QString::fromUtf8(c.text));
        Press(c.button);
        EXPECT_EQ(ColumnTexts(c.inAssigned ? assigned_ : unassigned_), c.names);
    }
    EXPECT_TRUE(recorder_->Texts().isEmpty()) << recorder_->Texts().join('|').toStdString();

    // The last searches stay in force: wang's lists are filtered the same way.
    RefreshFor(QStringLiteral("wang"));
    EXPECT_EQ(ColumnTexts(unassigned_), QStringList{});
    EXPECT_EQ(ColumnTexts(assigned_), QStringList{});
    SetText(window_.get(), "edtCustomerNotIn", QString());
    Press("btnFindNoRightCus");
    EXPECT_EQ(ColumnTexts(unassigned_), (QStringList{Xingchen, Haiyang, Tianhe}));
}

TEST_F(UserCustomerSetTest, ASearchBeforeTheFirstRefreshHasNoStatementToRun) {
    SetText(window_.get(), "edtCustomerIn", QStringLiteral("星辰"));
    Press("btnFindHasRightCus");
    EXPECT_EQ(recorder_->Texts(), QStringList{QStringLiteral("执行SQL语句错误或数据库连接断开")});
    EXPECT_EQ(assigned_->model()->rowCount(), 0);
}

TEST_F(UserCustomerSetTest, AUserCodeWithAQuoteStaysInsideItsCondition) {
    db_.AddUser(QStringLiteral("o'neil"), QStringLiteral("欧尼尔"), UserPassword,
                QStringLiteral("user"));
    db_.Exec(QStringLiteral("insert into Bs_UserCustomer (cUserCode, cCusCode) "
                            "values ('o''neil', '202601002')"));
    Press("btnFindUser");
    RefreshFor(QStringLiteral("o'neil"));
    EXPECT_TRUE(recorder_->Texts().isEmpty()) << recorder_->Texts().join('|').toStdString();
    EXPECT_EQ(ColumnTexts(assigned_), QStringList{Haiyang});
    EXPECT_EQ(ColumnTexts(unassigned_), (QStringList{Xingchen, Tianhe}));
}

TEST_F(UserCustomerSetTest, TheMemoBoxShowsTheRemarkOfThePickedCustomer) {
    RefreshFor(QStringLiteral("liu"));
    QTextEdit* memo = Child<QTextEdit>(window_.get(), "redtMemo");
    ClickRow(unassigned_, Tianhe);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("电子元器件。"));
    ClickRow(assigned_, Xingchen);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("老客户，年底续约。"));
    unassigned_->setFocus();
    QTest::keyClick(unassigned_, Qt::Key_Up);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("进出口贸易。"));
}
