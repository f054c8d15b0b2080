#include "customers/DbGridEhAdoCustomerUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "tests/customers/CustomerFixture.h"

#include <memory>

namespace {

class CustomerListTest : public TCustomerFixture {
protected:
    // The list as the workbench sets it up, without a filter yet.
    void MakeList() {
        list_ = std::make_unique<TDbgridEhAdoCustomer>();
        grid_ = new TDBGridEh;
        list_->BindGrid(grid_);
        list_->SetDbGridEhCustomerGrid();
        list_->SetSqlSelStrCustomer();
    }

    // The customer codes of the reloaded list, in its order.
    QStringList Codes() {
        list_->OpenData();
        return Column(QStringLiteral("cCusCode"));
    }

    // The same when the order is not the point.
    QStringList SortedCodes() {
        QStringList codes = Codes();
        codes.sort();
        return codes;
    }

    QString Current(const QString& field) const {
        return list_->AdoAQ->DataSet->FieldByName(field).AsString();
    }

    QStringList Column(const QString& field) const {
        const TADOQuery* dataSet = list_->AdoAQ->DataSet;
        const int index = dataSet->FindField(field);
        EXPECT_GE(index, 0) << field.toStdString();
        QStringList values;
        for (int row = 0; row < dataSet->RecordCount(); ++row)
            values.append(VariantToText(dataSet->Value(row, index)));
        return values;
    }

    // Moves to the customer's first row of the reloaded list.
    void OpenAt(const QString& cusCode) {
        list_->OpenData();
        ASSERT_TRUE(list_->LocalWithCusCode(cusCode)) << cusCode.toStdString();
    }

    std::unique_ptr<TDbgridEhAdoCustomer> list_;
    TDBGridEh* grid_ = nullptr;
};

using Rows = QStringList;

TEST_F(CustomerListTest, ACustomerWithoutMemosShows2005AndSortsAfterThoseWithMemosOfItsGrade) {
    AddCustomer({.code = "202501001", .fullName = "无备注", .name = "无", .grade = "11-重要"});
    AddCustomer({.code = "202501002", .fullName = "有备注", .name = "有", .grade = "11-重要"});
    AddCustomer({.code = "202501003", .fullName = "未跟进", .name = "未", .grade = "01-未跟进"});
    AddMemo("202501002", QDateTime(QDate(2025, 1, 20), QTime(9, 0)));
    AddMemo("202501002", QDateTime(QDate(2025, 3, 10), QTime(16, 30)));
    MakeList();

    EXPECT_EQ(Codes(), (Rows{"202501003", "202501002", "202501001"}));
    EXPECT_EQ(Column("maxdate"), (Rows{"2005-01-01", "2025-03-10", "2005-01-01"}));
    const int since2005 = static_cast<int>(QDate(2005, 1, 1).daysTo(ServerNow().date()));
    EXPECT_EQ(Column("daydiff"),
              (Rows{QString::number(since2005), "5", QString::number(since2005)}));
}

TEST_F(CustomerListTest, TwoOpportunitiesGiveTwoRowsCountedAndSummedInTheFooters) {
    AddCustomer({.code = "202501001", .fullName = "华信科技", .name = "华信", .money = 100.0});
    AddCustomer({.code = "202501002", .fullName = "远航物流", .name = "远航", .money = 7.0});
    AddBusOpp({.code = "202501001", .cusCode = "202501002", .money = 1000.5});
    AddBusOpp({.code = "202501002", .cusCode = "202501002", .money = 2345.0});
    MakeList();

    EXPECT_EQ(Codes(), (Rows{"202501001", "202501002", "202501002"}));
    EXPECT_EQ(grid_->FooterText(grid_->FindColumn("cCusFullName")), "3");
    EXPECT_EQ(grid_->FooterText(grid_->FindColumn("mForcastMoney")), "3,445.5");
    EXPECT_EQ(grid_->CellText(0, grid_->FindColumn("mForcastMoney")), "100");
}

TEST_F(CustomerListTest, AnOpportunityShowsItsOwnValuesOverTheCustomers) {
    AddCustomer({.code = "202501001",
                 .fullName = "华信科技有限公司",
                 .name = "华信",
                 .state = "非客户",
                 .grade = "13-小单",
                 .money = 500.0,
                 .month = "2025.01",
                 .memo = "客户备注"});
    AddBusOpp({.code = "202501001",
               .cusCode = "202501001",
               .state = "",
               .type = "",
               .memo = "商机备注",
               .forcastTypeName = "服务",
               .createPsnCode = "liu"});
    AddCustomer({.code = "202501002", .fullName = "远航", .name = "远航", .state = "非客户"});
    AddBusOpp({.code = "202501002",
               .cusCode = "202501002",
               .state = "商机客户",
               .type = "11-重要",
               .money = 88.5,
               .month = "2025.04"});
    MakeList();

    OpenAt("202501001");
    EXPECT_EQ(list_->GetBusOppState(), "非客户");
    EXPECT_EQ(list_->GetCusGrade(), "13-小单");
    EXPECT_EQ(list_->GetForcastMonth(), "");
    EXPECT_EQ(list_->GetForcastMoney(), 0.0);
    EXPECT_EQ(list_->GetCustomerMemo(), "客户备注\r商机备注");
    EXPECT_EQ(list_->GetCusMemo_Cus(), "客户备注");
    EXPECT_EQ(list_->GetBusOppMemo(), "商机备注");
    EXPECT_EQ(list_->GetBusOppCode(), "202501001");
    EXPECT_EQ(list_->GetBusOppForcastTypeName(), "服务");
    EXPECT_EQ(list_->GetCustomerName(), "华信");
    EXPECT_EQ(list_->GetCustomerFullName(), "华信科技有限公司");
    EXPECT_EQ(Current("cBusOppCreatePsnName"), "刘洋");

    OpenAt("202501002");
    EXPECT_EQ(list_->GetBusOppState(), "商机客户");
    EXPECT_EQ(list_->GetCusGrade(), "11-重要");
    EXPECT_EQ(list_->GetForcastMonth(), "2025.04");
    EXPECT_EQ(list_->GetForcastMoney(), 88.5);
    EXPECT_EQ(list_->GetCustomerMemo(), "\r");
}

TEST_F(CustomerListTest, ReadsOfAnEmptyOrClosedListAreEmpty) {
    MakeList();
    EXPECT_EQ(list_->GetCustomerCode(), "");
    EXPECT_EQ(list_->GetForcastMoney(), 0.0);
    list_->OpenData();
    EXPECT_EQ(list_->GetCustomerCode(), "");
    EXPECT_EQ(list_->GetForcastMoney(), 0.0);
    EXPECT_FALSE(list_->LocalWithCusCode("202501001"));
}

TEST_F(CustomerListTest, AllCustomersDropsASearchAndASearchDropsTheStateFilter) {
    AddCustomer({.code = "202501001",
                 .fullName = "北京华信科技有限公司",
                 .name = "华信科技",
                 .state = "普通客户"});
    AddCustomer({.code = "202501002",
                 .fullName = "上海远航物流有限公司",
                 .name = "远航物流",
                 .state = "商机客户"});
    MakeList();

    list_->SetSqlWhereStrDefined1CustomerState("商机客户");
    EXPECT_EQ(Codes(), (Rows{"202501002"}));
    list_->FindCusName = list_->FindCusFullName = "华信";
    list_->SetSqlSelStrWhereWithCusCodeOrName();
    EXPECT_EQ(Codes(), (Rows{"202501001"}));
    list_->SetSqlWhereStrDefined1CustomerState("所有客户");
    EXPECT_EQ(SortedCodes(), (Rows{"202501001", "202501002"}));
    EXPECT_TRUE(recorder_.Texts().isEmpty()) << recorder_.Texts().join('|').toStdString();
}

TEST_F(CustomerListTest, TheSearchMatchesEitherNameOrItsPinyinInitials) {
    AddCustomer({.code = "202501001", .fullName = "北京华信科技有限公司", .name = "华信科技"});
    AddCustomer({.code = "202501002", .fullName = "上海远航物流有限公司", .name = "远航"});
    AddCustomer({.code = "202501003", .fullName = "O'Neil Trading", .name = "奥尼尔"});
    MakeList();
    struct Case {
        QString name, fullName;
        Rows expected;
    };
    const Case cases[] = {
        {"hxkj", "hxkj", {"202501001"}},     {"", "SHYH", {"202501002"}},
        {"远航", "", {"202501002"}},         {"", "上海%物流", {"202501002"}},
        {"O'Neil", "O'Neil", {"202501003"}}, {"", "", {"202501001", "202501002", "202501003"}},
    };
    for (const Case& c : cases) {
        list_->FindCusName = c.name;
        list_->FindCusFullName = c.fullName;
        list_->SetSqlSelStrWhereWithCusCodeOrName();
        EXPECT_EQ(SortedCodes(), c.expected)
            << c.name.toStdString() << " / " << c.fullName.toStdString();
    }
    EXPECT_TRUE(recorder_.Texts().isEmpty()) << recorder_.Texts().join('|').toStdString();
}

TEST_F(CustomerListTest, TheStateFilterTakesEmptyAsUndefined) {
    AddCustomer({.code = "202501001", .fullName = "甲", .name = "甲"});
    AddCustomer({.code = "202501002", .fullName = "乙", .name = "乙", .state = ""});
    AddCustomer({.code = "202501003", .fullName = "丙", .name = "丙", .state = "目标客户"});
    MakeList();
    list_->SetSqlWhereStrDefined1CustomerState("");
    EXPECT_EQ(SortedCodes(), (Rows{"202501001", "202501002"}));
    list_->SetSqlWhereStrDefined1CustomerState("目标客户");
    EXPECT_EQ(Codes(), (Rows{"202501003"}));
    list_->SetSqlWhereStrDefined1CustomerState("目标客户' or '1'='1");
    EXPECT_EQ(Codes(), (Rows{}));
    EXPECT_TRUE(recorder_.Texts().isEmpty()) << recorder_.Texts().join('|').toStdString();
}

TEST_F(CustomerListTest, ForecastMonthFiltersCompareTheMonthTextInclusively) {
    AddCustomer({.code = "202501001", .fullName = "一月", .name = "一", .month = "2025.01"});
    AddCustomer({.code = "202501002", .fullName = "三月", .name = "三", .month = "2025.03"});
    AddCustomer({.code = "202501003", .fullName = "五月", .name = "五", .month = "2025.05"});
    AddCustomer({.code = "202501004", .fullName = "无月", .name = "无"});
    MakeList();
    struct Case {
        QString lower, upper;
        Rows expected;
    };
    const Case ranges[] = {
        {"", "2025.03", {"202501001", "202501002", "202501004"}},
        {"2025.03", "", {"202501002", "202501003"}},
        {"2025.02", "2025.05", {"202501002", "202501003"}},
        {"2025.03", "2025.03", {"202501002"}},
        {"", "", {"202501001", "202501002", "202501003", "202501004"}},
        {"2025.03'", "'", {}},
    };
    for (const Case& c : ranges) {
        list_->SetSqlWhereStrDefined2CusForcastPeriod2(c.lower, c.upper);
        EXPECT_EQ(SortedCodes(), c.expected)
            << c.lower.toStdString() << " - " << c.upper.toStdString();
    }
    list_->SetSqlWhereStrDefined2CusForcastPeriod("2025.05");
    EXPECT_EQ(Codes(), (Rows{"202501003"}));
    list_->SetSqlWhereStrDefined2CusForcastPeriod("");
    EXPECT_EQ(Codes().size(), 4);
    EXPECT_TRUE(recorder_.Texts().isEmpty()) << recorder_.Texts().join('|').toStdString();
}

TEST_F(CustomerListTest, TheGradeFilterMatchesTheGradeTextExactly) {
    AddCustomer({.code = "202501001", .fullName = "甲", .name = "甲", .grade = "11-重要"});
    AddCustomer({.code = "202501002", .fullName = "乙", .name = "乙", .grade = ""});
    AddCustomer({.code = "202501003", .fullName = "丙", .name = "丙"});
    AddCustomer({.code = "202501004", .fullName = "丁", .name = "丁", .grade = "O'K"});
    MakeList();
    list_->FilterCusGrade = "";
    list_->SetSqlWhereStrDefined3WithCusGrade();
    EXPECT_EQ(Codes(), (Rows{"202501002"}));
    list_->FilterCusGrade = "11-重要";
    list_->SetSqlWhereStrDefined3WithCusGrade();
    EXPECT_EQ(Codes(), (Rows{"202501001"}));
    list_->FilterCusGrade = "O'K";
    list_->SetSqlWhereStrDefined3WithCusGrade();
    EXPECT_EQ(Codes(), (Rows{"202501004"}));
    list_->ClearSetSqlWhereStrDefined3WithCusGrade();
    EXPECT_EQ(Codes().size(), 4);
}

// Customers assigned to "liu" in every kind of merged state, and one that is not his.
class RestrictedListTest : public CustomerListTest {
protected:
    void SetUp() override {
        CustomerListTest::SetUp();
        AddCustomer({.code = "202501001", .fullName = "无状态", .name = "无"});
        AddCustomer({.code = "202501002", .fullName = "空状态", .name = "空", .state = ""});
        AddCustomer({.code = "202501003", .fullName = "商机", .name = "商", .state = "商机客户"});
        AddCustomer({.code = "202501004", .fullName = "成交", .name = "成"});
        AddBusOpp({.code = "202501001", .cusCode = "202501004", .state = "成交客户"});
        AddCustomer({.code = "202501005", .fullName = "别人的", .name = "别", .state = "商机客户"});
        for (const char* code : {"202501001", "202501002", "202501003", "202501004"})
            Assign("liu", code);
    }
    const Rows all{"202501001", "202501002", "202501003", "202501004", "202501005"};
};

TEST_F(RestrictedListTest, ARestrictedUserSeesHisCustomersExceptThoseWithoutAState) {
    LogInAs("liu");
    MakeList();
    EXPECT_EQ(SortedCodes(), (Rows{"202501002", "202501003", "202501004"}));
    LogInAs("wang");
    MakeList();
    EXPECT_EQ(Codes(), (Rows{}));
}

TEST_F(RestrictedListTest, AdministratorsInAnyLetterCaseAndTheUnrestrictedUserSeeAll) {
    struct Case {
        QString user, role;
        bool seesAll;
    };
    const Case cases[] = {
        {"admin", "admin", true}, {"liu", "ADMIN ", true},         {"liu", "Admin", true},
        {"liu", "", false},       {"liu", "user", false},          {"tiavesk", "user", true},
        {"TIAVESK", "", true},    {"liu", "administrator", false},
    };
    for (const Case& c : cases) {
        SetRole(c.user.toLower(), c.role);
        LogInAs(c.user);
        MakeList();
        EXPECT_EQ(SortedCodes() == all, c.seesAll)
            << c.user.toStdString() << " " << c.role.toStdString();
    }
}

TEST_F(RestrictedListTest, TheRoleIsReadWhenTheStatementIsBuilt) {
    LogInAs("liu");
    MakeList();
    SetRole("liu", "admin");
    EXPECT_EQ(Codes().size(), 3);
    list_->SetSqlSelStrCustomer();
    EXPECT_EQ(SortedCodes(), all);
    SetRole("liu", "user");
    list_->SetSqlSelStrCustomer();
    EXPECT_EQ(Codes().size(), 3);
}

TEST_F(CustomerListTest, GradeAndStateAreWrittenToTheCurrentCustomerItself) {
    AddCustomer({.code = "kh-001", .fullName = "甲", .name = "甲", .grade = "01-未跟进"});
    AddBusOpp({.code = "202501001", .cusCode = "kh-001", .state = "目标客户", .type = "02-跟进中"});
    AddCustomer({.code = "kh-002", .fullName = "乙", .name = "乙"});
    MakeList();
    OpenAt("KH-002");
    EXPECT_EQ(list_->GetCustomerCode(), "kh-002");
    OpenAt("KH-001");
    list_->SetCustomerGrade("11-重要");
    list_->SetCustomerState("O'Brien");
    EXPECT_EQ(list_->GetCusGrade(), "02-跟进中");
    EXPECT_EQ(db_.Scalar("select cCusGrade from Bs_Customer where cCusCode = 'kh-001'"), "11-重要");
    EXPECT_EQ(db_.Scalar("select cCusState from Bs_Customer where cCusCode = 'kh-001'"), "O'Brien");
    EXPECT_EQ(db_.Scalar("select cBusOppType from CRM_BusinessOpportunity"), "02-跟进中");
    EXPECT_EQ(db_.Scalar("select count(*) from Bs_Customer where cCusGrade is null"), "1");
}

} // namespace
