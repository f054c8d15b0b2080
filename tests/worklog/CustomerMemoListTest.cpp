#include "worklog/DbGridEhAdoCustomerMemoUnit.h"

#include "data/AdoQueryUnit.h"
#include "data/DBGridEhUnit.h"
#include "tests/worklog/WorklogFixture.h"

#include <memory>

namespace {

const QString Liu1 = QStringLiteral("202405001");
const QString Liu2 = QStringLiteral("202405002");
const QString Wang3 = QStringLiteral("202405003");

class CustomerMemoListTest : public WorklogFixture {
protected:
    void SetUp() override {
        WorklogFixture::SetUp();
        list_ = std::make_unique<TDbgridEhAdoCustomerMemo>();
    }
    void TearDown() override {
        list_.reset();
        WorklogFixture::TearDown();
    }

    // Builds the statement for the customer as the current user.
    void Build(const QString& cusCode = Liu1) {
        list_->CusCode = cusCode;
        list_->SetSqlSelStrCustomerMemo();
    }
    QStringList Values(const char* field) {
        list_->OpenData();
        TADOQuery& rows = *list_->AdoAQ->DataSet;
        const int column = rows.FindField(QLatin1String(field));
        QStringList values;
        for (int row = 0; row < rows.RecordCount(); ++row)
            values.append(VariantToText(rows.Value(row, column)));
        return values;
    }
    // The distinct creation days shown, oldest first.
    QStringList Days() {
        QStringList days = Values("dcreatedate");
        days.removeDuplicates();
        days.sort();
        return days;
    }
    static QString DayText(int offset) {
        return Today().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
    }
    // One memo at the first and one at the last second of every day from `from` to `to`.
    void AddMemosOnDays(int from, int to, const QString& cusCode = Liu1) {
        for (int day = from; day <= to; ++day) {
            AddMemo(cusCode, DayText(day) + QStringLiteral(" 早"), QStringLiteral("liu"),
                    Day(day, QTime(0, 0, 0)));
            AddMemo(cusCode, DayText(day) + QStringLiteral(" 晚"), QStringLiteral("liu"),
                    Day(day, QTime(23, 59, 59)));
        }
    }

    std::unique_ptr<TDbgridEhAdoCustomerMemo> list_;
};

TEST_F(CustomerMemoListTest, EachPeriodCoversItsWholeDaysOfTheServersCalendar) {
    AddMemosOnDays(-65, 3);
    // The workstation's date is another day: periods follow the server.
    SetWorkstationNow(Day(5));
    Build();
    struct Case {
        const char* name;
        void (TDbgridEhAdoCustomerMemo::*period)();
        int from;
        int to;
    };
    const Case cases[] = {
        {"today", &TDbgridEhAdoCustomerMemo::SetSqlSelStrWhereToday, 0, 0},
        {"yesterday", &TDbgridEhAdoCustomerMemo::SetSqlSelStrWhereYestoday, -1, -1},
        {"this week, 8 days", &TDbgridEhAdoCustomerMemo::SetSqlSelStrWhereThisWeek, -7, 0},
        {"last week, 7 days", &TDbgridEhAdoCustomerMemo::SetSqlSelStrWhereLastWeek, -14, -8},
        {"this month, 31 days", &TDbgridEhAdoCustomerMemo::SetSqlSelStrWhereThisMonth, -30, 0},
        {"last month, 30 days", &TDbgridEhAdoCustomerMemo::SetSqlSelStrWherelastMonth, -60, -31},
    };
    for (const Case& c : cases) {
        (list_.get()->*c.period)();
        const QStringList days = Days();
        EXPECT_EQ(days.size(), c.to - c.from + 1) << c.name;
        EXPECT_EQ(days.value(0), DayText(c.from)) << c.name;
        EXPECT_EQ(days.value(days.size() - 1), DayText(c.to)) << c.name;
        EXPECT_EQ(Values("AutoId").size(), 2 * (c.to - c.from + 1))
            << c.name << ": both ends of every day";
    }
}

TEST_F(CustomerMemoListTest, PriorAndNextDayStepFromTheRememberedDayNotFromATypedRange) {
    AddMemosOnDays(-5, 2);
    Build();
    list_->SetSqlSelStrWhereToday();
    list_->SetSqlSelStrWherePriorDay();
    list_->SetSqlSelStrWherePriorDay();
    EXPECT_EQ(Days(), QStringList{DayText(-2)});
    list_->SetSqlSelStrWhereDay(1, 1);
    EXPECT_EQ(Days(), QStringList{DayText(1)});
    list_->SetSqlSelStrWherePriorDay();
    EXPECT_EQ(Days(), QStringList{DayText(-3)});
    list_->SetSqlSelStrWhereNextDay();
    list_->SetSqlSelStrWhereNextDay();
    EXPECT_EQ(Days(), QStringList{DayText(-1)});
    list_->SetSqlSelStrWhereToday();
    list_->SetSqlSelStrWhereNextDay();
    EXPECT_EQ(Days(), QStringList{DayText(1)});
}

TEST_F(CustomerMemoListTest, APeriodShowsEveryVisibleCustomerAndTheCustomerComesBackAfter) {
    AddMemo(Liu1, QStringLiteral("a"), QStringLiteral("liu"), Day(0));
    AddMemo(Liu2, QStringLiteral("b"), QStringLiteral("wang"), Day(-1));
    AddMemo(Wang3, QStringLiteral("c"), QStringLiteral("wang"), Day(0));
    AddMemo(Liu2, QStringLiteral("d"), QStringLiteral("liu"), Day(-20));
    Build(Liu1);
    EXPECT_EQ(Values("cCusMemo"), QStringList{QStringLiteral("a")});
    list_->SetSqlSelStrWhereThisWeek();
    // Newest first; memos of assigned customers whoever wrote them.
    EXPECT_EQ(Values("cCusMemo"), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    list_->SetSqlSelStrNoWhereCustomerMemo();
    EXPECT_EQ(Values("cCusMemo"),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")}));
    list_->SetSqlSelStrWhereCustomerMemo();
    EXPECT_EQ(Values("cCusMemo"), QStringList{QStringLiteral("a")});
}

TEST_F(CustomerMemoListTest, WhoSeesWhichMemos) {
    AddMemo(Liu1, QStringLiteral("a"), QStringLiteral("liu"), Day(0));
    AddMemo(Wang3, QStringLiteral("c"), QStringLiteral("wang"), Day(-1));
    struct Case {
        const char* user;
        QStringList memos;
    };
    const Case cases[] = {
        {"admin", {QStringLiteral("a"), QStringLiteral("c")}},
        {"liu", {QStringLiteral("a")}},
        {"wang", {QStringLiteral("c")}},
        // Neither an administrator nor assigned to any customer.
        {"zhao", {}},
        // Not a user at all: the role lookup says so, and he counts as restricted.
        {"nobody", {}},
    };
    for (const Case& c : cases) {
        LogInAs(QLatin1String(c.user));
        list_ = std::make_unique<TDbgridEhAdoCustomerMemo>();
        Build();
        list_->SetSqlSelStrNoWhereCustomerMemo();
        EXPECT_EQ(Values("cCusMemo"), c.memos) << c.user;
    }
}

TEST_F(CustomerMemoListTest, ThePersonAndCustomerFiltersCombineWithThePeriod) {
    AddUser(QStringLiteral("obrien"), QStringLiteral("O'Brien"), QStringLiteral("user"));
    AddMemo(Liu1, QStringLiteral("a"), QStringLiteral("liu"), Day(0));
    AddMemo(Liu2, QStringLiteral("b"), QStringLiteral("obrien"), Day(-1));
    AddMemo(Liu2, QStringLiteral("c"), QStringLiteral("liu"), Day(-2));
    AddMemo(Liu1, QStringLiteral("d"), QStringLiteral("obrien"), Day(-30));
    Build();
    list_->SetSqlSelStrWhereThisWeek();
    list_->SetCreatePsnName(QStringLiteral("O'Brien"));
    list_->SetSqlSelStrWhereDefine2WithCreatePsnName();
    EXPECT_EQ(Values("cCusMemo"), QStringList{QStringLiteral("b")});
    list_->SetSqlSelStrNoWhereCustomerMemo();
    list_->SetFilterCusCode(Liu1);
    list_->SetSqlSelStrWhereDefine3WithCusCode();
    EXPECT_EQ(Values("cCusMemo"), QStringList{QStringLiteral("d")});
    list_->ClearSetSqlSelStrWhereDefine2WithCreatePsnName();
    EXPECT_EQ(Values("cCusMemo"), (QStringList{QStringLiteral("a"), QStringLiteral("d")}));
    list_->ClearSetSqlSelStrWhereDefine3WithCusCode();
    EXPECT_EQ(Values("cCusMemo").size(), 4);
    EXPECT_FALSE(list_->AdoAQ->SqlText.contains(QStringLiteral("cUserName=")));
}

TEST_F(CustomerMemoListTest, ThePlanSummaryFiltersFindMonthQuarterAndYearPlans) {
    const QStringList texts = {
        QStringLiteral("2024-05-08 五月份工作计划"), QStringLiteral("2024-05-08 四月工作总结"),
        QStringLiteral("2024-05-08 第二季度工作目标"), QStringLiteral("2024-05-08 年度工作计划"),
        QStringLiteral("2024-05-08 拜访客户")};
    for (const QString& text : texts)
        AddMemo(Liu1, text, QStringLiteral("liu"), Day(-400));
    Build();
    list_->SetSqlSelStrThisMontPlan();
    EXPECT_EQ(Values("cCusMemo"), texts.mid(0, 2));
    list_->SetSqlSelStrThisQuaterPlan();
    EXPECT_EQ(Values("cCusMemo"), texts.mid(2, 1));
    list_->SetSqlSelStrThisYearPlan();
    EXPECT_EQ(Values("cCusMemo"), texts.mid(3, 1));
}

TEST_F(CustomerMemoListTest, TheRowReadsAndTheGrid) {
    AddMemo(Liu1, QStringLiteral("2024-05-07 拜访"), QStringLiteral("liu"), Day(-1));
    Build();
    // A closed list: the id and the text read as empty.
    EXPECT_EQ(list_->GetAutoId(), QString());
    EXPECT_EQ(list_->GetCustomerMemo(), QString());

    auto grid = new TDBGridEh();
    list_->BindGrid(grid);
    list_->SetDbGridEhCustomerMemoColumn();
    list_->OpenData();
    ASSERT_EQ(grid->ColumnCount(), 4);
    EXPECT_EQ(grid->Column(2).Title.Caption, QStringLiteral("主题"));
    EXPECT_EQ(grid->ColumnWidth(0), 200);
    EXPECT_EQ(list_->GetCustomerCode(), Liu1);
    EXPECT_EQ(list_->GetCustomerFullName(), QStringLiteral("北京华信科技有限公司"));
    EXPECT_EQ(list_->GetCustomerMemo(), QStringLiteral("2024-05-07 拜访"));
    EXPECT_EQ(list_->GetCreatePsnName(), QStringLiteral("刘洋"));
    EXPECT_EQ(list_->GetCusMemoDate(), QStringLiteral("2024-05-07"));
    EXPECT_FALSE(list_->GetAutoId().isEmpty());

    list_->SetSqlSelStrWhereToday();
    list_->OpenData();
    for (const QString& value :
         {list_->GetAutoId(), list_->GetCustomerCode(), list_->GetCustomerFullName(),
          list_->GetCustomerMemo(), list_->GetCreatePsnName(), list_->GetCusMemoDate()})
        EXPECT_EQ(value, QString());
}

} // namespace
