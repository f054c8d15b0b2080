#include "customers/CustomerOperateUnit.h"
#include "tests/customers/CustomerFixture.h"

#include <functional>

namespace {

using CustomerOperateTest = TCustomerFixture;

TEST_F(CustomerOperateTest, CodesNumberOnWithinTheServersMonth) {
    struct Case {
        const char* why;
        QStringList existing;
        QString expected;
    };
    const Case cases[] = {
        {"first of the month", {}, "202503001"},
        {"earlier months", {"202502007", "202412099"}, "202503001"},
        {"odd forms", {"C00001", "2025-03-01", "X20250399"}, "202503001"},
        {"this month", {"202503001", "202503002", "202502050"}, "202503003"},
        {"with gaps", {"202503041", "202503007"}, "202503042"},
    };
    for (const Case& c : cases) {
        db_.Exec("delete from Bs_Customer");
        for (const QString& code : c.existing)
            AddCustomer({.code = code, .fullName = "旧", .name = "旧"});
        TCustomerOperate operate;
        operate.CreateCusCode();
        EXPECT_EQ(operate.GetCusCode(), c.expected) << c.why;
    }
}

TEST_F(CustomerOperateTest, ACustomerIsCreatedWithItsAssignmentAndTrimmedTexts) {
    LogInAs("liu");
    TCustomerOperate operate;
    operate.SetCusFullName("  北京华信科技有限公司 ");
    operate.SetCusName(" 华信科技 ");
    operate.SetCusMemo("\n 年采购预算约五十万。 \n");
    ASSERT_TRUE(operate.InsertIntoCustomer());
    EXPECT_EQ(operate.GetCusCode(), "202503001");
    EXPECT_EQ(db_.Scalar("select cCusFullName + '|' + cCusName + '|' + cCusMemo + '|' + cCreatePsn "
                         "from Bs_Customer where cCusCode = '202503001'"),
              "北京华信科技有限公司|华信科技|年采购预算约五十万。|liu");
    EXPECT_EQ(db_.Scalar("select cUserCode from Bs_UserCustomer where cCusCode = '202503001'"),
              "liu");
    EXPECT_EQ(db_.Scalar("select cCusState from Bs_Customer"), "");
    EXPECT_EQ(db_.Scalar("select count(*) from Bs_Customer where cCusState is null"), "1");
    EXPECT_TRUE(recorder_.Texts().isEmpty()) << recorder_.Texts().join('|').toStdString();
}

TEST_F(CustomerOperateTest, AMissingNameIsRefusedWithItsMessageAndNothingWritten) {
    struct Case {
        QString fullName, name, message;
    };
    const Case cases[] = {
        {" ", "华信", "客户全称数据不能为空!"},
        {"北京华信科技有限公司", "  ", "客户简称数据不能为空!"},
    };
    for (const Case& c : cases) {
        recorder_.Clear();
        TCustomerOperate operate;
        operate.SetCusFullName(c.fullName);
        operate.SetCusName(c.name);
        EXPECT_FALSE(operate.InsertIntoCustomer());
        EXPECT_EQ(recorder_.Texts(), QStringList{c.message});
        EXPECT_EQ(operate.GetCusCode(), "");
    }
    EXPECT_EQ(Count("select count(*) from Bs_Customer"), 0);
    EXPECT_EQ(Count("select count(*) from Bs_UserCustomer"), 0);

    TCustomerOperate blank;
    recorder_.Clear();
    EXPECT_FALSE(blank.CheckCustomerData());
    EXPECT_EQ(recorder_.Texts(), QStringList{"客户编码数据不能为空!"});
}

TEST_F(CustomerOperateTest, TheCustomerAndItsAssignmentAreWrittenTogetherOrNotAtAll) {
    // The assignment that the new customer would get exists already, so its insert fails.
    Assign("admin", "202503001");
    TCustomerOperate operate;
    operate.SetCusFullName("北京华信科技有限公司");
    operate.SetCusName("华信科技");
    EXPECT_FALSE(operate.InsertIntoCustomer());
    EXPECT_EQ(recorder_.Texts(), QStringList{"SQL语句执行错误"});
    EXPECT_EQ(Count("select count(*) from Bs_Customer"), 0);
    EXPECT_EQ(Count("select count(*) from Bs_UserCustomer"), 1);
    EXPECT_FALSE(operate.AdoAQ->Connection->InTransaction());

    // The connection is usable afterwards.
    db_.Exec("delete from Bs_UserCustomer");
    recorder_.Clear();
    EXPECT_TRUE(operate.InsertIntoCustomer());
    EXPECT_EQ(Count("select count(*) from Bs_Customer"), 1);
}

TEST_F(CustomerOperateTest, AUsedUpMonthIsRefusedInsteadOfRepeatingACode) {
    AddCustomer({.code = "202503999", .fullName = "最后", .name = "最后"});
    TCustomerOperate operate;
    operate.SetCusFullName("北京华信科技有限公司");
    operate.SetCusName("华信科技");
    EXPECT_FALSE(operate.InsertIntoCustomer());
    EXPECT_EQ(recorder_.Texts(), QStringList{"本月的客户编码（001至999）已经用完，不能再新增客户"});
    EXPECT_EQ(Count("select count(*) from Bs_Customer"), 1);
}

// Another workstation takes each code this one computes, for a given number of times.
class TRacedCustomerOperate : public TCustomerOperate {
public:
    TRacedCustomerOperate(TTempEngineDatabase& db, int races) : db_(db), races_(races) {}
    void CreateCusCode() override {
        TCustomerOperate::CreateCusCode();
        if (races_-- > 0)
            db_.Exec("insert into Bs_Customer (cCusCode, cCusFullName) values (:code, '别处')",
                     {{":code", CusCode}});
    }

private:
    TTempEngineDatabase& db_;
    int races_;
};

TEST_F(CustomerOperateTest, ACodeTakenMeanwhileByAnotherWorkstationIsComputedAgain) {
    TRacedCustomerOperate operate(db_, 2);
    operate.SetCusFullName("北京华信科技有限公司");
    operate.SetCusName("华信科技");
    ASSERT_TRUE(operate.InsertIntoCustomer());
    EXPECT_EQ(operate.GetCusCode(), "202503003");
    EXPECT_TRUE(recorder_.Texts().isEmpty()) << recorder_.Texts().join('|').toStdString();
    EXPECT_EQ(db_.Scalar("select cCusCode from Bs_UserCustomer"), "202503003");
    EXPECT_EQ(Count("select count(*) from Bs_Customer"), 3);

    // A workstation that keeps losing gives up with the failure, not with a duplicate.
    TRacedCustomerOperate loser(db_, 100);
    loser.SetCusFullName("上海远航物流有限公司");
    loser.SetCusName("远航物流");
    EXPECT_FALSE(loser.InsertIntoCustomer());
    EXPECT_EQ(recorder_.Texts(), QStringList{"SQL语句执行错误"});
    EXPECT_EQ(Count("select count(*) from Bs_UserCustomer"), 1);
}

TEST_F(CustomerOperateTest, UpdatesWriteNamesAndMemoOrTheMemoOnly) {
    AddCustomer({.code = "20'2503", .fullName = "旧全称", .name = "旧简称", .memo = "旧备注"});
    AddCustomer({.code = "202503002", .fullName = "别的", .name = "别的", .memo = "别的"});
    TCustomerOperate operate;
    operate.SetCusCode("20'2503");
    operate.SetCusFullName(" 新全称 ");
    operate.SetCusName(" 新简称 ");
    operate.SetCusMemo(" 旧备注\r\n补充 ");
    ASSERT_TRUE(operate.UpdateCustomerMemoAdd());
    EXPECT_EQ(db_.Scalar("select cCusFullName + '|' + cCusName + '|' + cCusMemo from Bs_Customer "
                         "where cCusCode = '20''2503'"),
              "旧全称|旧简称|旧备注\r\n补充");
    ASSERT_TRUE(operate.UpdateCustomerMemo());
    EXPECT_EQ(db_.Scalar("select cCusFullName + '|' + cCusName + '|' + cCusMemo from Bs_Customer "
                         "where cCusCode = '20''2503'"),
              "新全称|新简称|旧备注\r\n补充");
    EXPECT_EQ(db_.Scalar("select cCusMemo from Bs_Customer where cCusCode = '202503002'"), "别的");
}

} // namespace
