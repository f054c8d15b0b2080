#include "customers/BusOppOperateUnit.h"
#include "tests/customers/CustomerFixture.h"

namespace {

using BusOppOperateTest = TCustomerFixture;

// An opportunity as the dialog fills it for a new target customer.
void Fill(TBusOppOperate& operate, const QString& cusCode) {
    operate.EditMode = "Insert";
    operate.CusCode = cusCode;
    operate.BusOppState = "目标客户";
    operate.ForcastMoney = 1234.5;
    operate.ForcastMonth = "2025.06";
    operate.BusOppMemo = "年底上线";
    operate.CreatePsnCode = "liu";
    operate.EditDate = "2025-03-14";
    operate.ForcastTypeName = "实施";
}

TEST_F(BusOppOperateTest, OpportunityNumbersRunOnAcrossMonths) {
    struct Case {
        const char* why;
        QStringList existing;
        QString expected;
    };
    const Case cases[] = {
        {"the first ever", {}, "202503001"},
        {"earlier months", {"202501041", "202412007"}, "202503042"},
        {"this month too", {"202502041", "202503042"}, "202503043"},
    };
    for (const Case& c : cases) {
        db_.Exec("delete from CRM_BusinessOpportunity");
        for (const QString& code : c.existing)
            AddBusOpp({.code = code, .cusCode = "202501001"});
        TBusOppOperate operate;
        operate.CreateBusOppCode();
        EXPECT_EQ(operate.BusOppCode, c.expected) << c.why;
    }
}

TEST_F(BusOppOperateTest, AnInsertWritesEveryValueUnderANewCode) {
    AddBusOpp({.code = "202502041", .cusCode = "202501001"});
    TBusOppOperate operate;
    Fill(operate, "202501001");
    operate.BusOppCode = "202502041";
    ASSERT_TRUE(operate.SaveBusOpp());
    EXPECT_TRUE(operate.IsSaveOk);
    EXPECT_EQ(operate.BusOppCode, "202503042");
    EXPECT_EQ(recorder_.Texts(), QStringList{"保存成功"});
    EXPECT_EQ(db_.Scalar("select cCusCode + '|' + cBusOppState + '|' + isnull(cBusOppType, 'NULL') "
                         "+ '|' + cForcastMonth + '|' + cBusOppMemo + '|' + cCreatePsnCode + '|' + "
                         "convert(char(10), dEditDate, 120) + '|' + cForcastTypeName from "
                         "CRM_BusinessOpportunity where cBusOppCode = '202503042'"),
              "202501001|目标客户||2025.06|年底上线|liu|2025-03-14|实施");
    EXPECT_EQ(db_.Scalar("select mForcastMoney from CRM_BusinessOpportunity where cBusOppCode = "
                         "'202503042'")
                  .toDouble(),
              1234.5);
}

TEST_F(BusOppOperateTest, UpdatesTouchOnlyTheOpportunityOfTheirCustomer) {
    AddBusOpp(
        {.code = "202501001", .cusCode = "202501001", .state = "商机客户", .type = "11-重要"});
    AddBusOpp(
        {.code = "202501002", .cusCode = "202501002", .state = "商机客户", .type = "11-重要"});
    TBusOppOperate operate;
    Fill(operate, "202501001");
    operate.EditMode = "Edit";
    operate.BusOppCode = "202501001";
    operate.BusOppState = "成交客户";
    ASSERT_TRUE(operate.SaveBusOpp());
    EXPECT_EQ(db_.Scalar("select cBusOppState + '|' + cBusOppType + '|' + cForcastMonth from "
                         "CRM_BusinessOpportunity where cBusOppCode = '202501001'"),
              "成交客户||2025.06");
    EXPECT_EQ(db_.Scalar("select cBusOppState + '|' + cBusOppType from CRM_BusinessOpportunity "
                         "where cBusOppCode = '202501002'"),
              "商机客户|11-重要");

    // The grade alone, for this customer's opportunity only.
    TBusOppOperate grade;
    grade.BusOppCode = "202501002";
    grade.CusCode = "202501001";
    grade.BusOppType = "16-已签";
    ASSERT_TRUE(grade.UpdateBusOppType());
    EXPECT_EQ(Count("select count(*) from CRM_BusinessOpportunity where cBusOppType = '16-已签'"),
              0);
    grade.CusCode = "202501002";
    ASSERT_TRUE(grade.UpdateBusOppType());
    EXPECT_EQ(db_.Scalar("select cBusOppState + '|' + cBusOppType from CRM_BusinessOpportunity "
                         "where cBusOppCode = '202501002'"),
              "商机客户|16-已签");
}

TEST_F(BusOppOperateTest, ChecksRefuseADealWithoutForecastAndAMonthThatIsNone) {
    struct Case {
        QString state;
        double money;
        QString month;
        QString message; // empty: accepted
    };
    const QString dealMessage = "成交客户预测金额或者预测时间不能为空";
    const QString monthMessage = "预测时间不正确";
    const Case cases[] = {
        {"成交客户", 0, "2025.03", dealMessage},  {"成交客户", 100, " ", dealMessage},
        {"成交客户", 100, "2025.03", ""},         {"商机客户", 0, "", ""},
        {"商机客户", 0, "2025.13", monthMessage}, {"商机客户", 0, "2025.00", monthMessage},
        {"商机客户", 0, "2025.3", monthMessage},  {"商机客户", 0, "三月", monthMessage},
        {"商机客户", 0, " 2025.12 ", ""},         {"成交客户", 100, "2025/03", monthMessage},
    };
    for (const Case& c : cases) {
        recorder_.Clear();
        TBusOppOperate operate;
        operate.BusOppState = c.state;
        operate.ForcastMoney = c.money;
        operate.ForcastMonth = c.month;
        EXPECT_EQ(operate.CheckBusOppData(), c.message.isEmpty()) << c.month.toStdString();
        EXPECT_EQ(recorder_.Texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message})
            << c.month.toStdString();
    }
}

TEST_F(BusOppOperateTest, ARefusedSaveWritesNothing) {
    TBusOppOperate operate;
    Fill(operate, "202501001");
    operate.ForcastMonth = "2025.13";
    EXPECT_FALSE(operate.SaveBusOpp());
    EXPECT_FALSE(operate.IsSaveOk);
    EXPECT_EQ(recorder_.Texts(), QStringList{"预测时间不正确"});
    EXPECT_EQ(Count("select count(*) from CRM_BusinessOpportunity"), 0);
}

TEST_F(BusOppOperateTest, AUsedUpCounterIsRefusedInsteadOfRepeatingACode) {
    AddBusOpp({.code = "202412999", .cusCode = "202501001"});
    TBusOppOperate operate;
    Fill(operate, "202501001");
    EXPECT_FALSE(operate.SaveBusOpp());
    EXPECT_EQ(recorder_.Texts(), QStringList{"商机编码（001至999）已经用完，不能再新增商机"});
    EXPECT_EQ(Count("select count(*) from CRM_BusinessOpportunity"), 1);
}

// Another workstation takes each code this one computes, for a given number of times.
class TRacedBusOppOperate : public TBusOppOperate {
public:
    TRacedBusOppOperate(TTempEngineDatabase& db, int races) : db_(db), races_(races) {}
    void CreateBusOppCode() override {
        TBusOppOperate::CreateBusOppCode();
        if (races_-- > 0)
            db_.Exec("insert into CRM_BusinessOpportunity (cBusOppCode, cCusCode) values (:code, "
                     "'202501009')",
                     {{":code", BusOppCode}});
    }

private:
    TTempEngineDatabase& db_;
    int races_;
};

TEST_F(BusOppOperateTest, ACodeTakenMeanwhileByAnotherWorkstationIsComputedAgain) {
    TRacedBusOppOperate operate(db_, 1);
    Fill(operate, "202501001");
    ASSERT_TRUE(operate.SaveBusOpp());
    EXPECT_EQ(operate.BusOppCode, "202503002");
    EXPECT_EQ(recorder_.Texts(), QStringList{"保存成功"});
    EXPECT_EQ(Count("select count(*) from CRM_BusinessOpportunity where cCusCode = '202501001'"),
              1);
}

TEST_F(BusOppOperateTest, AnotherFailureOfTheInsertIsShownAndNotRetried) {
    TBusOppOperate operate;
    Fill(operate, "202501001");
    operate.EditDate = "2025-13-45";
    EXPECT_FALSE(operate.SaveBusOpp());
    const QStringList texts = recorder_.Texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], "插入CRM_BusinessOpportunity表出错！");
    EXPECT_TRUE(texts[1].startsWith("Insert into CRM_BusinessOpportunity"))
        << texts[1].toStdString();
    EXPECT_EQ(Count("select count(*) from CRM_BusinessOpportunity"), 0);
}

} // namespace
