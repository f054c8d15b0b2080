// Renders the customer list and dialogs to PNG files for a visual check, against a temporary
// database with Chinese data:
//   xvfb-run -a -s "-screen 0 1280x800x24" customers_screens <output folder>
#include "customers/DbGridEhAdoCustomerUnit.h"
#include "customers/frmCustomerAddUnit.h"
#include "customers/frmCustomerUpdateUnit.h"
#include "customers/frmEditBusOppUnit.h"
#include "customers/frmSetCustomerStateMoneyUnit.h"
#include "tests/customers/CustomerFixture.h"
#include "tests/support/Screens.h"

#include <QLineEdit>
#include <QTextEdit>

namespace {

class CustomerScreens : public TCustomerFixture {
protected:
    void SetUp() override {
        TCustomerFixture::SetUp();
        AddCustomer({.code = "202501001",
                     .fullName = "北京华信科技有限公司",
                     .name = "华信科技",
                     .memo = "软件外包与系统集成，年采购预算约五十万。"});
        AddBusOpp({.code = "202501001",
                   .cusCode = "202501001",
                   .state = "商机客户",
                   .type = "11-重要",
                   .money = 480000.0,
                   .month = "2025.06",
                   .memo = "二期项目，年底上线",
                   .forcastTypeName = "实施",
                   .createPsnCode = "liu"});
        AddBusOpp({.code = "202501002",
                   .cusCode = "202501001",
                   .state = "成交客户",
                   .type = "16-已签",
                   .money = 125000.5,
                   .month = "2025.03",
                   .forcastTypeName = "销售Q7",
                   .createPsnCode = "wang"});
        AddCustomer({.code = "202502001",
                     .fullName = "上海远航国际物流股份有限公司（浦东分公司）",
                     .name = "远航物流",
                     .state = "普通客户",
                     .grade = "01-未跟进"});
        AddCustomer({.code = "202502002",
                     .fullName = "杭州西湖茶业有限公司",
                     .name = "西湖茶业",
                     .state = "非客户",
                     .money = 3000.0,
                     .month = "2024.11"});
        AddMemo("202501001", QDateTime(QDate(2025, 3, 10), QTime(9, 30)));
        AddMemo("202502002", QDateTime(QDate(2024, 12, 2), QTime(15, 0)));
    }
};

TEST_F(CustomerScreens, RenderTheListAndEveryDialog) {
    {
        TDbgridEhAdoCustomer list;
        auto grid = new TDBGridEh;
        list.BindGrid(grid);
        list.SetDbGridEhCustomerGrid();
        list.SetSqlSelStrCustomer();
        list.OpenData();
        grid->resize(900, 220);
        SaveScreen(grid, "customer-list");
    }
    {
        TfrmCustomerAdd dialog;
        dialog.show();
        dialog.edtCustomerFullName->setText("深圳前海新能源科技有限公司");
        dialog.edtCustomSimpleName->setText("前海新能源");
        dialog.redtCustomerMemo->setPlainText("展会上认识的客户，对储能方案感兴趣。");
        SaveScreen(&dialog, "customer-add");
    }
    for (const char* state : {"Edit", "EditCusAdd"}) {
        TfrmCustomerUpdate dialog;
        dialog.EditState = state;
        dialog.CusCode = "202501001";
        dialog.CusFullName = "北京华信科技有限公司";
        dialog.CusName = "华信科技";
        dialog.CusMemo = "软件外包与系统集成，年采购预算约五十万。\n2025-03-10 已约下周拜访。";
        SaveScreen(&dialog, QStringLiteral("customer-update-") + QLatin1String(state));
    }
    for (const char* state : {"SetAsDealCus", "SetBusOppMemo", "CreateTargetCus"}) {
        TfrmEditBusOpp dialog;
        dialog.CusFullName = "北京华信科技有限公司";
        dialog.CusCode = "202501001";
        dialog.BusOppCode = "202501001";
        dialog.CusState = dialog.BusOppState = "商机客户";
        dialog.ForcastMoney = 480000;
        dialog.ForcastMonth = "2025.06";
        dialog.BusOppMemo = "二期项目，年底上线";
        dialog.ForcastTypeName = "实施";
        dialog.SetEditState(state);
        SaveScreen(&dialog, QStringLiteral("busopp-") + QLatin1String(state));
    }
    {
        TfrmSetCustomerStateMoney dialog;
        dialog.CusFullName = "杭州西湖茶业有限公司";
        dialog.CusCode = "202502002";
        dialog.Caption = "转为:非客户";
        SaveScreen(&dialog, "state-money");
    }
}

} // namespace
