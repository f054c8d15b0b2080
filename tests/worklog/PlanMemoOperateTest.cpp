/*
 * Exercises TPlanMemoOperate, which writes plans to CRM_PlanMemo and opens the filtered, ordered
 * plan list behind the workbench grid. The insert tests check how the daily plan code is numbered
 * and what title comes from the text. They also check how each failure is reported and ends in
 * EAbort. The list tests log in as different users, open the list as the workbench does and read
 * the rows column by column. Values reopens the list on every call, so each read reflects the
 * SetPlanWhere and Clear calls made so far.
 */
#include "worklog/PlanMemoOperateUnit.h"

#include "data/AdoQueryUnit.h"
#include "data/DBGridEhUnit.h"
#include "shell/core/MessageService.h"
#include "tests/worklog/WorklogFixture.h"

#include <functional>
#include <memory>

namespace {

// Customer codes shared by the tests; which user made each plan is set per AddPlan call, not by
// the customer.
const QString Liu1 = QStringLiteral("202405001");
const QString Liu2 = QStringLiteral("202405002");
const QString Wang3 = QStringLiteral("202405003");

class PlanMemoOperateTest : public WorklogFixture {
protected:
    // Saves a plan the way the plan editor does, as the current user.
    static void Insert(TPlanMemoOperate& operate, const QString& text, QDate date = Today()) {
        // The customer is fixed to Liu1 and the date passed as yyyy-MM-dd text, the form the
        // editor hands over; a false return fails the test without stopping it.
        operate.SetCusCode(Liu1);
        operate.SetPlanDate(date.toString(QStringLiteral("yyyy-MM-dd")));
        operate.SetPlanMemo(text);
        EXPECT_TRUE(operate.InsertIntoPlanMemo());
    }
    // Ordered by AutoId, so codes appear in insertion order.
    QStringList Codes() {
        return Column(QStringLiteral("select cPlanCode from CRM_PlanMemo order by AutoId"));
    }

    // The list as the workbench sets it up, for the current user.
    std::unique_ptr<TPlanMemoOperate> OpenList() {
        auto list = std::make_unique<TPlanMemoOperate>();
        // SetPlanWhereAll lifts only the finished-state filter; the customer, creator and day
        // filters are cleared by their own calls, as TheFiltersAndTheirOrder shows.
        list->SetSqlSelStrPlanMemo();
        list->SetPlanWhereAll();
        return list;
    }
    static QStringList Values(TPlanMemoOperate& list, const char* field) {
        // Reopens first, so the values follow the current filters and come back in the list's own
        // order.
        list.OpenPlanMemo();
        TADOQuery& rows = *list.DbgridEhAdo->AdoAQ->DataSet;
        const int column = rows.FindField(QLatin1String(field));
        QStringList values;
        for (int row = 0; row < rows.RecordCount(); ++row)
            values.append(VariantToText(rows.Value(row, column)));
        return values;
    }
};

TEST_F(PlanMemoOperateTest, CodesCountUpWithinTheWorkstationsDayOverAllUsers) {
    // The server's day differs: the code follows the workstation.
    SetServerNow(Day(1, QTime(1, 0)));
    // A code from another day's numbering, with counter 0007, must not carry into today's
    // numbering.
    AddPlan(QStringLiteral("202404290007"), Liu1, Today(), QStringLiteral("昨天的"),
            QStringLiteral("wang"));
    TPlanMemoOperate liu;
    Insert(liu, QStringLiteral("回访"));
    LogInAs(QStringLiteral("wang"));
    TPlanMemoOperate wang;
    // A second user continues liu's counter on the same workstation day, so the numbering is
    // shared by all users and not kept per creator.
    Insert(wang, QStringLiteral("报价"));
    EXPECT_EQ(Codes(), (QStringList{QStringLiteral("202404290007"), QStringLiteral("202404300001"),
                                    QStringLiteral("202404300002")}));
    // New plans are stored unfinished, with no finish date and with the logged-in user as creator.
    EXPECT_EQ(Column(QStringLiteral("select cCreatePsn from CRM_PlanMemo where bFinished = 0 "
                                    "and dFinishDate is null order by AutoId")),
              (QStringList{QStringLiteral("wang"), QStringLiteral("liu"), QStringLiteral("wang")}));
    EXPECT_TRUE(recorder_.Texts().isEmpty());
}

TEST_F(PlanMemoOperateTest, TheSubjectIsTheFirstHundredBytesAndStaysWhenTheTextChanges) {
    // Two spaces on each side of 60 two-byte characters: the title drops the spaces and stops at
    // 100 bytes, while the memo keeps the text as given.
    const QString text = QStringLiteral("  ") + QString(60, QChar(0x8BA1)) + QStringLiteral("  ");
    TPlanMemoOperate operate;
    Insert(operate, text, Today().addDays(2));
    const QString id = Scalar(QStringLiteral("select max(AutoId) from CRM_PlanMemo"));
    // 100 bytes hold 50 two-byte characters.
    EXPECT_EQ(Scalar(QStringLiteral("select cPlanTitle from CRM_PlanMemo")),
              QString(50, QChar(0x8BA1)));
    EXPECT_EQ(Scalar(QStringLiteral("select cPlanMemo from CRM_PlanMemo")), text);

    // The update is keyed by AutoId and changes only the text and the date; the title stays from
    // the insert and the code is untouched.
    operate.SetPlanAutoId(id);
    operate.SetPlanDate(QStringLiteral("2024-05-20"));
    operate.SetPlanMemo(QStringLiteral("改为电话联系"));
    EXPECT_TRUE(operate.UpdatePlanMemo());
    EXPECT_EQ(Scalar(QStringLiteral("select cPlanTitle from CRM_PlanMemo")),
              QString(50, QChar(0x8BA1)));
    EXPECT_EQ(Scalar(QStringLiteral("select cPlanMemo from CRM_PlanMemo")),
              QStringLiteral("改为电话联系"));
    EXPECT_EQ(Scalar(QStringLiteral("select CONVERT(CHAR(10),dPlanDate,120) from CRM_PlanMemo")),
              QStringLiteral("2024-05-20"));
    EXPECT_EQ(Codes(), QStringList{QStringLiteral("202404300001")});
}

TEST_F(PlanMemoOperateTest, WhenTheDaysNumbersAreUsedUpTheInsertIsRefused) {
    // The highest counter is already taken on the workstation's day; the plan date given to the
    // insert is another day, so the code does not follow the plan date.
    AddPlan(QStringLiteral("202404309999"), Liu1, Today(), QStringLiteral("满"),
            QStringLiteral("wang"));
    TPlanMemoOperate operate;
    operate.SetCusCode(Liu1);
    operate.SetPlanDate(QStringLiteral("2024-05-08"));
    operate.SetPlanMemo(QStringLiteral("回访"));
    // Running out ends in EAbort after one message, and no row is written.
    EXPECT_THROW(operate.InsertIntoPlanMemo(), EAbort);
    EXPECT_EQ(recorder_.Texts(), QStringList{QStringLiteral(
                                     "今天的计划编号已用完(每天最多9999个计划),不能再新增计划")});
    EXPECT_EQ(Codes(), QStringList{QStringLiteral("202404309999")});
}

// Another workstation saves a plan between this one's code lookup and its insert.
class TRacedPlanMemoOperate : public TPlanMemoOperate {
public:
    // Called with the code the lookup just returned; std::exchange clears it before the call, so
    // only the first lookup is raced and a repeated lookup runs undisturbed.
    std::function<void(const QString&)> Race;
    QString GetNewPlanCode() override {
        const QString code = TPlanMemoOperate::GetNewPlanCode();
        if (Race)
            std::exchange(Race, nullptr)(code);
        return code;
    }
};

TEST_F(PlanMemoOperateTest, ACodeTakenByAnotherWorkstationMeanwhileIsNotUsedTwice) {
    TRacedPlanMemoOperate operate;
    // The racer stores a plan under that very code as wang, so the insert must notice the clash
    // and take the next counter without showing a message.
    operate.Race = [this](const QString& code) {
        AddPlan(code, Wang3, Today(), QStringLiteral("王芳的计划"), QStringLiteral("wang"));
    };
    Insert(operate, QStringLiteral("刘洋的计划"));
    // Joining code and creator shows both who holds 0001 and that liu ended up with 0002.
    EXPECT_EQ(Column(QStringLiteral("select cPlanCode + cCreatePsn from CRM_PlanMemo order by "
                                    "AutoId")),
              (QStringList{QStringLiteral("202404300001wang"), QStringLiteral("202404300002liu")}));
    EXPECT_TRUE(recorder_.Texts().isEmpty());
}

TEST_F(PlanMemoOperateTest, AFailedInsertShowsTheTableAndTheStatementAndAborts) {
    TPlanMemoOperate operate;
    operate.SetCusCode(Liu1);
    // A plan date that is not a date makes the insert statement itself fail, after the code lookup
    // has succeeded.
    operate.SetPlanDate(QStringLiteral("no date"));
    operate.SetPlanMemo(QStringLiteral("回访"));
    EXPECT_THROW(operate.InsertIntoPlanMemo(), EAbort);
    // Two messages, the table error and then the statement text, come before EAbort.
    ASSERT_EQ(recorder_.Texts().size(), 2);
    EXPECT_EQ(recorder_.Texts()[0], QStringLiteral("插入CRM_PlanMemo表出错！"));
    EXPECT_TRUE(recorder_.Texts()[1].startsWith(QStringLiteral("Insert into CRM_PlanMemo")));
    EXPECT_TRUE(Codes().isEmpty());
}

// A day's code that is not a number breaks the lookup of the next one: the insert stops there
// instead of writing a plan under the bare date.
TEST_F(PlanMemoOperateTest, AFailedCodeLookupWritesNothing) {
    // The counter part of this code is not numeric, and its date part is the one the lookup reads.
    AddPlan(QStringLiteral("20240430ABCD"), Liu1, Today(), QStringLiteral("导入的"),
            QStringLiteral("wang"));
    TPlanMemoOperate operate;
    operate.SetCusCode(Liu1);
    operate.SetPlanDate(QStringLiteral("2024-05-08"));
    operate.SetPlanMemo(QStringLiteral("回访"));
    EXPECT_THROW(operate.InsertIntoPlanMemo(), EAbort);
    // Only the generic SQL error appears, not the insert-table message, because the insert is
    // never attempted.
    EXPECT_EQ(recorder_.Texts(), QStringList{QStringLiteral("执行SQL语句错误或数据库连接断开")});
    EXPECT_EQ(Codes(), QStringList{QStringLiteral("20240430ABCD")});
}

TEST_F(PlanMemoOperateTest, AnOrdinaryUserSeesOnlyThePlansHeMade) {
    AddPlan(QStringLiteral("202405080001"), Liu1, Today(), QStringLiteral("a"),
            QStringLiteral("liu"));
    AddPlan(QStringLiteral("202405080002"), Liu1, Today(), QStringLiteral("b"),
            QStringLiteral("wang"));
    AddPlan(QStringLiteral("202405080003"), Wang3, Today(), QStringLiteral("c"),
            QStringLiteral("liu"));
    struct Case {
        const char* user;
        QStringList plans;
    };
    // admin sees every plan; other users see only the plans they created, whatever the customer; a
    // user who created none gets an empty list.
    const Case cases[] = {
        {"admin", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        // Liu1 is his customer, yet wang's plan for it stays hidden.
        {"liu", {QStringLiteral("a"), QStringLiteral("c")}},
        {"wang", {QStringLiteral("b")}},
        {"zhao", {}},
    };
    for (const Case& c : cases) {
        LogInAs(QLatin1String(c.user));
        auto list = OpenList();
        QStringList plans = Values(*list, "cPlanMemo");
        // Sorted because only which plans appear is checked, not their order.
        plans.sort();
        EXPECT_EQ(plans, c.plans) << c.user;
    }
}

TEST_F(PlanMemoOperateTest, DayDiffCountsFromTheServersTodayForOpenPlansOnly) {
    AddPlan(QStringLiteral("1"), Liu1, Today(), QStringLiteral("today"), QStringLiteral("liu"));
    AddPlan(QStringLiteral("2"), Liu1, Today().addDays(-1), QStringLiteral("yesterday"),
            QStringLiteral("liu"));
    AddPlan(QStringLiteral("3"), Liu1, Today().addDays(3), QStringLiteral("in three days"),
            QStringLiteral("liu"));
    // The final true stores the plan as finished.
    AddPlan(QStringLiteral("4"), Liu1, Today().addDays(-5), QStringLiteral("done"),
            QStringLiteral("liu"), true);
    // Late in the evening the difference still counts calendar days.
    SetServerNow(Day(0, QTime(23, 59, 0)));
    auto list = OpenList();
    // The finished plan comes first, then the open ones by plan date ascending.
    EXPECT_EQ(Values(*list, "cPlanMemo"),
              (QStringList{QStringLiteral("done"), QStringLiteral("yesterday"),
                           QStringLiteral("today"), QStringLiteral("in three days")}));
    // DayDiff is the plan date minus the server's day, negative for past plans and empty for the
    // finished one.
    EXPECT_EQ(Values(*list, "DayDiff"), (QStringList{QString(), QStringLiteral("-1"),
                                                     QStringLiteral("0"), QStringLiteral("3")}));
    // bFinished comes back as display text, not as 0 or 1.
    EXPECT_EQ(Values(*list, "bFinished"),
              (QStringList{QStringLiteral("已完成"), QStringLiteral("未完成"),
                           QStringLiteral("未完成"), QStringLiteral("未完成")}));
}

TEST_F(PlanMemoOperateTest, ThePeriodsReachBothWaysFromTheServersToday) {
    // One plan for each day from 70 days before to 70 after, each with its offset as text, so the
    // expected texts are just the offsets in the range.
    for (int day = -70; day <= 70; ++day)
        AddPlan(QString::number(day), Liu1, Today().addDays(day), QString::number(day),
                QStringLiteral("liu"));
    auto list = OpenList();
    struct Case {
        int from;
        int to;
    };
    // Both ends are inclusive and relative to the server's day: -7 to 7 gives 15 plans and 0 to 0
    // today's alone. Each call replaces the previous range rather than narrowing it.
    for (const Case c : {Case{-7, 7}, Case{-14, -7}, Case{-62, -31}, Case{0, 0}, Case{3, 3}}) {
        list->SetPlanWhereDay(c.from, c.to);
        QStringList expected;
        for (int day = c.from; day <= c.to; ++day)
            expected.append(QString::number(day));
        EXPECT_EQ(Values(*list, "cPlanMemo"), expected) << c.from << ".." << c.to;
    }
    list->SetPlanWhereDay(-7, 7);
    EXPECT_EQ(Values(*list, "AutoId").size(), 15) << "this week";
}

TEST_F(PlanMemoOperateTest, TheFiltersAndTheirOrder) {
    // The display name contains an apostrophe, so the creator filter must still match a name with
    // a quote in it.
    AddUser(QStringLiteral("obrien"), QStringLiteral("O'Brien"), QStringLiteral("user"));
    const QString open = AddPlan(QStringLiteral("1"), Liu1, Today().addDays(2),
                                 QStringLiteral("open"), QStringLiteral("obrien"));
    AddPlan(QStringLiteral("2"), Liu2, Today().addDays(1), QStringLiteral("open2"),
            QStringLiteral("liu"));
    const QString early = AddPlan(QStringLiteral("3"), Liu1, Today().addDays(-3),
                                  QStringLiteral("done early"), QStringLiteral("liu"), true);
    const QString late = AddPlan(QStringLiteral("4"), Liu2, Today().addDays(-9),
                                 QStringLiteral("done late"), QStringLiteral("obrien"), true);
    // Finish dates are set directly; the plan finished later must come first even though its plan
    // date is older.
    db_.Exec(QStringLiteral("update CRM_PlanMemo set dFinishDate = '2024-05-01', "
                            "cFinishPsn = 'liu' where AutoId = ") +
             early);
    db_.Exec(QStringLiteral("update CRM_PlanMemo set dFinishDate = '2024-05-06', "
                            "cFinishMemo = '执行情况：' where AutoId = ") +
             late);
    LogInAs(QStringLiteral("admin"));
    auto list = OpenList();
    // The most recently carried out first, open plans last by date.
    EXPECT_EQ(Values(*list, "cPlanMemo"),
              (QStringList{QStringLiteral("done late"), QStringLiteral("done early"),
                           QStringLiteral("open2"), QStringLiteral("open")}));
    // cFinishPsn shows the finisher's display name from the user table, and is empty where no
    // finisher is recorded.
    EXPECT_EQ(Values(*list, "cFinishPsn"),
              (QStringList{QString(), QStringLiteral("刘洋"), QString(), QString()}));
    list->SetPlanWhereNotFinished();
    EXPECT_EQ(Values(*list, "cPlanMemo"),
              (QStringList{QStringLiteral("open2"), QStringLiteral("open")}));
    // The finished filter and the customer filter combine.
    list->SetPlanWhereFinished();
    list->SetPlanWhereCusCode(Liu1);
    EXPECT_EQ(Values(*list, "cPlanMemo"), QStringList{QStringLiteral("done early")});
    // SetPlanWhereAll lifts only the finished filter; the Liu1 customer filter stays, so of the
    // apostrophe user's two plans only the Liu1 one remains.
    list->SetPlanWhereAll();
    list->SetCreatePsn(QStringLiteral("O'Brien"));
    list->SetPlanWhereCreatePsn();
    EXPECT_EQ(Values(*list, "cPlanMemo"), QStringList{QStringLiteral("open")});
    // With the customer filter gone, the day range picks out that user's plan dated nine days
    // back.
    list->ClearPlanWhereCusCode();
    list->SetPlanWhereDay(-10, -1);
    EXPECT_EQ(Values(*list, "cPlanMemo"), QStringList{QStringLiteral("done late")});
    list->ClearPlanWhereCreatePsn();
    list->SetPlanWhereCusCode(Liu2);
    // ClearPlanWhereDayAndCusCode drops both the day range and the customer filter set just
    // before, and the creator filter is already cleared, so all four plans return.
    list->ClearPlanWhereDayAndCusCode();
    EXPECT_EQ(Values(*list, "AutoId").size(), 4);

    // LocatePlanAutoId moves the current row, and every getter below reads that row.
    ASSERT_TRUE(list->LocatePlanAutoId(late));
    EXPECT_EQ(list->GetPlanMemo(), QStringLiteral("done late"));
    EXPECT_EQ(list->GetPlanFinished(), QStringLiteral("已完成"));
    EXPECT_EQ(list->GetFinishMemo(), QStringLiteral("执行情况："));
    EXPECT_EQ(list->GetPlanCusCode(), Liu2);
    EXPECT_EQ(list->GetPlanCusFullName(), QStringLiteral("上海明达贸易公司"));
    EXPECT_EQ(list->GetPlanCreatePsn(), QStringLiteral("O'Brien"));
    ASSERT_TRUE(list->LocatePlanAutoId(open));
    EXPECT_EQ(list->GetPlanAutoId(), open);
    // GetPlanDate is formatted yyyy-MM-dd, and GetPlanMemoInfo puts that date, a space and a CR
    // before the memo.
    EXPECT_EQ(list->GetPlanDate(), QStringLiteral("2024-05-10"));
    EXPECT_EQ(list->GetPlanMemoInfo(), QStringLiteral("计划时间：2024-05-10 \ropen"));
    EXPECT_FALSE(list->IsPlanEmpty());
}

TEST_F(PlanMemoOperateTest, AnEmptyListReadsEmptyAndTheGridHasItsColumns) {
    auto list = OpenList();
    auto grid = new TDBGridEh();
    list->SetPlanGrid(grid);
    // Columns are laid out before the list opens; the grid gets nine, the third being the
    // day-difference column at a fixed width.
    list->SetDbGridEhPlanMemoColumn();
    list->OpenPlanMemo();
    EXPECT_TRUE(list->IsPlanEmpty());
    ASSERT_EQ(grid->ColumnCount(), 9);
    EXPECT_EQ(grid->Column(2).Title.Caption, QStringLiteral("距今"));
    EXPECT_EQ(grid->ColumnWidth(2), 50);
    // With no current row, every getter returns an empty string rather than failing.
    for (const QString& value :
         {list->GetPlanAutoId(), list->GetPlanDate(), list->GetPlanMemo(), list->GetPlanFinished(),
          list->GetFinishMemo(), list->GetPlanCusCode(), list->GetPlanCusFullName(),
          list->GetPlanCreatePsn()})
        EXPECT_EQ(value, QString());
}

} // namespace
