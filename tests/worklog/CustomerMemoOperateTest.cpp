/*
 * Exercises TCustomerMemoOperate directly against the fixture's database. Each test fills the
 * setters and calls one insert, update, supplement or plan method. It then reads CRM_CustomerMemo
 * or CRM_PlanMemo back through Scalar and checks what recorder_ collected. Insert treats the
 * newest AutoId as the row just written, which holds because each test inserts one memo at a time.
 * Validation refusals throw EAbort, while statement failures return false, and both leave one
 * message per call.
 */
#include "worklog/CustomerMemoOperateUnit.h"

#include "shell/core/MessageService.h"
#include "tests/worklog/WorklogFixture.h"

namespace {

const QString Customer = QStringLiteral("202405001");
const QString Prefix = QStringLiteral("2024-05-08 ");

class CustomerMemoOperateTest : public WorklogFixture {
protected:
    // The column expression is spliced into the SQL text, so it can be a conversion such as the
    // date format used below; the id goes in as a bound parameter.
    QString MemoField(const QString& field, const QString& autoId) {
        return Scalar(QStringLiteral("select ") + field +
                          QStringLiteral(" from CRM_CustomerMemo where AutoId = :id"),
                      {{QStringLiteral(":id"), autoId}});
    }
    // Taken as the id of the row just inserted, which assumes AutoId grows with each insert.
    QString LastMemoId() {
        return Scalar(QStringLiteral("select max(AutoId) from CRM_CustomerMemo"));
    }
    int MemoCount() {
        return Scalar(QStringLiteral("select count(*) from CRM_CustomerMemo")).toInt();
    }

    // Inserts one memo as the current user; returns its AutoId.
    QString Insert(const QString& text) {
        TCustomerMemoOperate operate;
        operate.SetCusCode(Customer);
        operate.SetCusMemo(text);
        // A validation refusal throws rather than returning false, so a bad case here would fail
        // the test through the exception instead of this expectation.
        EXPECT_TRUE(operate.InsertIntoCusMemo());
        return LastMemoId();
    }
};

TEST_F(CustomerMemoOperateTest, TheSubjectIsTheFirstHundredBytesAfterTheDate) {
    struct Case {
        const char* name;
        QString text;
        QString title;
    };
    // Both texts are longer than the 100-byte subject, so each case checks where the cut falls:
    // one with single-byte letters, one with two-byte characters.
    const QString latin = QString(200, QLatin1Char('a'));
    const QString hanzi = QString(100, QChar(0x5BA2)); // 客, two bytes each
    const Case cases[] = {
        // Bytes 11 to 110 are the blank after the date and 99 bytes of the text.
        {"latin", Prefix + latin, QString(99, QLatin1Char('a'))},
        // 99 bytes hold 49 two-byte characters; the 50th is not cut in half.
        {"hanzi", Prefix + hanzi, QString(49, QChar(0x5BA2))},
        {"blanks", Prefix + QStringLiteral("   拜访王总  "), QStringLiteral("拜访王总")},
        {"quote", Prefix + QStringLiteral("O'Brien's order"), QStringLiteral("O'Brien's order")},
    };
    for (const Case& c : cases) {
        const QString id = Insert(c.text);
        EXPECT_EQ(MemoField(QStringLiteral("cCusMemoTitle"), id), c.title) << c.name;
        EXPECT_EQ(MemoField(QStringLiteral("cCusMemo"), id), c.text) << c.name;
        // The creator comes from the fixture's logged-in user, not from anything set on the
        // operate object.
        EXPECT_EQ(MemoField(QStringLiteral("cCreatePsn"), id), QStringLiteral("liu")) << c.name;
        EXPECT_EQ(MemoField(QStringLiteral("CONVERT(CHAR(19),dCreateDate,120)"), id),
                  QStringLiteral("2024-05-08 10:00:00"))
            << c.name << ": the server stamps the date";
    }
    // Successful inserts show no message, so the recorder stays empty across all four cases.
    EXPECT_TRUE(recorder_.Texts().isEmpty());
}

TEST_F(CustomerMemoOperateTest, AnInsertWithAnEmptyPartIsRefusedWithItsMessage) {
    struct Case {
        QString cusCode;
        QString memo;
        QString message;
    };
    const Case cases[] = {
        {QString(), Prefix + QStringLiteral("拜访"), QStringLiteral("客户编码数据不能为空!")},
        {Customer, QStringLiteral("  "), QStringLiteral("客户备注数据不能为空!")},
        // The bare date prefix, trimmed as the editor reads it, leaves no subject.
        {Customer, Prefix.trimmed(), QStringLiteral("客户主题数据不能为空!")},
    };
    for (const Case& c : cases) {
        // Cleared per case so each expectation sees only that case's single message.
        recorder_.Clear();
        TCustomerMemoOperate operate;
        operate.SetCusCode(c.cusCode);
        operate.SetCusMemo(c.memo);
        EXPECT_THROW(operate.InsertIntoCusMemo(), EAbort) << c.message.toStdString();
        // After a refusal the object must also report it through IsCusMemoOk.
        EXPECT_FALSE(operate.IsCusMemoOk());
        EXPECT_EQ(recorder_.Texts(), QStringList{c.message});
    }
    // No refused case reaches the table.
    EXPECT_EQ(MemoCount(), 0);
}

TEST_F(CustomerMemoOperateTest, AnEditRecomputesTheSubjectAndASupplementKeepsIt) {
    const QString id = Insert(Prefix + QStringLiteral("第一次拜访，介绍产品"));

    TCustomerMemoOperate operate;
    operate.SetCusCode(Customer);
    operate.SetCusMemoAutoId(id);
    // This is the text as the caller last read it. The dialog tests show an update is refused when
    // the stored text no longer matches it, so here it repeats the inserted text exactly.
    operate.SetCusMemoRead(Prefix + QStringLiteral("第一次拜访，介绍产品"));
    operate.SetCusMemo(Prefix + QStringLiteral("电话"));
    EXPECT_TRUE(operate.UpdateCusMemo());
    EXPECT_EQ(MemoField(QStringLiteral("cCusMemoTitle"), id), QStringLiteral("电话"));

    const QString added = QStringLiteral("2024-05-09 客户要求报价");
    operate.SetCusMemo(added);
    // A supplement joins the stored text and the new text with two CRLFs and keeps the subject the
    // edit computed.
    EXPECT_TRUE(operate.UpdateCusMemoAdd());
    EXPECT_EQ(MemoField(QStringLiteral("cCusMemo"), id),
              Prefix + QStringLiteral("电话") + QStringLiteral("\r\n\r\n") + added);
    EXPECT_EQ(MemoField(QStringLiteral("cCusMemoTitle"), id), QStringLiteral("电话"));

    // Only the memo of that customer with that id changes; a memo that is not there is said so,
    // not reported as changed.
    const QString other = Insert(Prefix + QStringLiteral("别的备注"));
    recorder_.Clear();
    // The other memo's id paired with a customer code it does not belong to, so no row matches
    // both.
    operate.SetCusCode(QStringLiteral("202405002"));
    operate.SetCusMemoAutoId(other);
    operate.SetCusMemoRead(Prefix + QStringLiteral("别的备注"));
    // The text carries a quote and a comment marker; the checks below find both stored memos
    // untouched.
    operate.SetCusMemo(Prefix + QStringLiteral("x' where 1=1 --"));
    // Each call returns false and shows the not-there message once, hence two copies in the
    // recorder.
    EXPECT_FALSE(operate.UpdateCusMemo());
    EXPECT_FALSE(operate.UpdateCusMemoAdd());
    EXPECT_EQ(recorder_.Texts(),
              QStringList(2, QStringLiteral("这条备注已不存在，请刷新备注列表")));
    EXPECT_EQ(MemoField(QStringLiteral("cCusMemo"), other), Prefix + QStringLiteral("别的备注"));
    EXPECT_EQ(MemoField(QStringLiteral("cCusMemoTitle"), id), QStringLiteral("电话"));
}

TEST_F(CustomerMemoOperateTest, AStatementErrorShowsItsMessageAndReturnsFalse) {
    // Dropping the table makes every statement fail at the server after the inputs have passed
    // validation.
    db_.Exec(QStringLiteral("DROP TABLE CRM_CustomerMemo"));
    TCustomerMemoOperate operate;
    operate.SetCusCode(Customer);
    operate.SetCusMemo(Prefix + QStringLiteral("拜访"));
    operate.SetCusMemoAutoId(QStringLiteral("1"));
    // Unlike a validation refusal, a failed statement returns false without throwing and shows the
    // generic SQL error once per call.
    EXPECT_FALSE(operate.InsertIntoCusMemo());
    EXPECT_FALSE(operate.UpdateCusMemo());
    EXPECT_FALSE(operate.UpdateCusMemoAdd());
    EXPECT_EQ(recorder_.Texts(), QStringList(3, QStringLiteral("SQL语句执行错误")));
}

TEST_F(CustomerMemoOperateTest, CarryingOutAPlanWritesTheMemoWithItsPlanAndMarksThePlan) {
    const QString plan = AddPlan(QStringLiteral("202405080001"), Customer, Today(),
                                 QStringLiteral("回访"), QStringLiteral("liu"));
    // Plan lines are joined with bare CRs, as the dialog builds them.
    const QString text = Prefix + QStringLiteral("\r计划时间：2024-05-08 \r回访");
    TCustomerMemoOperate operate;
    operate.SetCusCode(Customer);
    operate.SetCusMemo(text);
    // The blanks around the plan id are trimmed before storing, as the cPlanMemoAutoId check
    // shows.
    operate.SetPlanMemoAutoId(QStringLiteral(" ") + plan + QStringLiteral(" "));
    operate.SetFinishMemo(QStringLiteral("执行情况：\r") + text);
    ASSERT_TRUE(operate.InsertIntoCusMemoWithPlan());
    const QString memo = LastMemoId();
    EXPECT_EQ(MemoField(QStringLiteral("cPlanMemoAutoId"), memo), plan);

    operate.SetPlanMemoAutoId(plan);
    // Marking the plan is a separate call after the insert; ASSERT stops the test if it reports
    // anything but Finished.
    ASSERT_EQ(operate.FinishPlanMemo(), TCustomerMemoOperate::TFinishResult::Finished);
    const QString where = QStringLiteral(" from CRM_PlanMemo where AutoId = ") + plan;
    EXPECT_EQ(Scalar(QStringLiteral("select bFinished") + where), QStringLiteral("1"));
    EXPECT_EQ(Scalar(QStringLiteral("select cFinishPsn") + where), QStringLiteral("liu"));
    EXPECT_EQ(Scalar(QStringLiteral("select cFinishMemo") + where),
              QStringLiteral("执行情况：\r") + text);
    // The workstation's clock, not the server's.
    EXPECT_EQ(Scalar(QStringLiteral("select CONVERT(CHAR(19),dFinishDate,120)") + where),
              QStringLiteral("2024-04-30 09:30:00"));
}

TEST_F(CustomerMemoOperateTest, WhenMarkingThePlanFailsTheMemoStaysAndThePlanStaysOpen) {
    // From here on, the fixture makes marking plans fail while memo inserts still work.
    RefuseFinishingPlans();
    const QString plan = AddPlan(QStringLiteral("202405080001"), Customer, Today(),
                                 QStringLiteral("回访"), QStringLiteral("liu"));
    TCustomerMemoOperate operate;
    operate.SetCusCode(Customer);
    operate.SetCusMemo(Prefix + QStringLiteral("回访完毕"));
    operate.SetPlanMemoAutoId(plan);
    operate.SetFinishMemo(QStringLiteral("执行情况：\r回访完毕"));
    ASSERT_TRUE(operate.InsertIntoCusMemoWithPlan());
    // At this level the memo insert and the marking are separate calls, so a failed mark leaves
    // the inserted memo in place. MemoEditorTest expects the dialog to write neither.
    EXPECT_EQ(operate.FinishPlanMemo(), TCustomerMemoOperate::TFinishResult::Failed);
    EXPECT_EQ(recorder_.Texts(), QStringList{QStringLiteral("SQL语句执行错误")});
    EXPECT_EQ(MemoCount(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select bFinished from CRM_PlanMemo")), QStringLiteral("0"));
}

} // namespace
