#include "workbench/frmKelvoCrm2Unit.h"

#include "customers/DbGridEhAdoCustomerUnit.h"
#include "customers/ForecastChartUnit.h"
#include "data/DBGridEhUnit.h"
#include "shell/core/DecoratorUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/NamedWidgetUnit.h"
#include "users/roles/UserPowerUnit.h"
#include "workbench/CusMemoPageUnit.h"
#include "workbench/CustomerPageUnit.h"
#include "workbench/PlanMemoPageUnit.h"
#include "workbench/WorkbenchTextUnit.h"
#include "workbench/WorkbenchWidgetsUnit.h"
#include "worklog/DbGridEhAdoCustomerMemoUnit.h"
#include "worklog/PlanMemoOperateUnit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int MinMemoBoxWidth = 220;
constexpr int MinChartWidth = 380;

QWidget* EmptyPage(const char* name) {
    return Named(new QWidget, name);
}

} // namespace

TfrmKelvoCrm2::TfrmKelvoCrm2(QWidget* parent) : TfrmModNormalChild(parent) {
    setObjectName(QStringLiteral("frmKelvoCrm2"));
    setWindowTitle(QStringLiteral("客户管理"));
    auto layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    spl1 = Named(new QSplitter(Qt::Horizontal, this), "spl1");
    layout->addWidget(spl1);

    pgcCustomerList = Named(new QTabWidget(spl1), "pgcCustomerList");
    spl4 = Named(new QSplitter(Qt::Vertical), "spl4");
    pgcCustomerList->addTab(spl4, QStringLiteral("客户列表"));
    pgcCustomerList->addTab(EmptyPage("tsContract"), QStringLiteral("合同管理"));
    pgcCustomerList->addTab(EmptyPage("tsAttendance"), QStringLiteral("考勤情况"));

    pnlCustomerListTop = new TCustomerPage(*this, spl4);
    new TRowSelectionWatcher(pnlCustomerListTop->dbgrdhCustomerList, pnlCustomerListTop->dsCustomer,
                             [this] { DbGridEhCusClick(); });
    pnlCustomerListBottom = Named(new QFrame(spl4), "pnlCustomerListBottom");
    auto bottom = new QVBoxLayout(pnlCustomerListBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    splForecast = Named(new QSplitter(Qt::Horizontal, pnlCustomerListBottom), "splForecast");
    bottom->addWidget(splForecast);
    pgcCustomerDetail = Named(new QTabWidget(splForecast), "pgcCustomerDetail");
    splForecast->addWidget(pnlCustomerListTop->chtForecast);
    splForecast->setStretchFactor(0, 3);
    splForecast->setStretchFactor(1, 2);
    splForecast->setChildrenCollapsible(false);
    // The pages' wide tool bars would otherwise squeeze the chart to a strip.
    pnlCustomerListTop->chtForecast->setMinimumWidth(MinChartWidth);
    tsCustomerMemo = new TCusMemoPage(*this);
    tsPlanMemo = new TPlanMemoPage(*this);
    pgcCustomerDetail->addTab(tsCustomerMemo, QStringLiteral("客户备注"));
    pgcCustomerDetail->addTab(tsPlanMemo, QStringLiteral("工作计划"));
    pgcCustomerDetail->addTab(EmptyPage("tsMyTask"), QStringLiteral("我的任务"));
    pgcCustomerDetail->addTab(EmptyPage("tsEveryDay"), QStringLiteral("每天必做"));
    pgcCustomerDetail->addTab(EmptyPage("tsBusOppMemo"), QStringLiteral("商机备注"));
    pgcCustomerDetail->addTab(ContactsPage("tsContacts", QStringLiteral("联系人备注")),
                              QStringLiteral("联系人"));
    pgcCustomerDetail->addTab(ContactsPage("tsCommunication", QStringLiteral("沟通记录")),
                              QStringLiteral("客户沟通"));
    spl4->setStretchFactor(0, 1);
    spl4->setStretchFactor(1, 1);

    pnlRight = Named(new QFrame(spl1), "pnlRight");
    auto right = new QVBoxLayout(pnlRight);
    right->setContentsMargins(0, 0, 0, 0);
    pgc3 = Named(new QTabWidget(pnlRight), "pgc3");
    redtMemo = Named(new QTextEdit, "redtMemo");
    redtMemo->setAcceptRichText(false);
    // The program writes it; what a user would type there is never saved.
    redtMemo->setReadOnly(true);
    pgc3->addTab(redtMemo, QStringLiteral("备注"));
    right->addWidget(pgc3);
    spl1->setStretchFactor(0, 1);
    spl1->setStretchFactor(1, 0);
    spl1->setSizes({951, 329});
}

TfrmKelvoCrm2::~TfrmKelvoCrm2() = default;

// Contacts and customer communication are not in use yet: their grid, box and buttons are shown
// disabled so nobody types into something that is not kept.
QWidget* TfrmKelvoCrm2::ContactsPage(const char* name, const QString& innerPage) {
    auto page = EmptyPage(name);
    auto layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto grid = new TDBGridEh(page);
    layout->addWidget(grid, 1);
    auto inner = new QTabWidget(page);
    auto memoPage = new QWidget;
    auto memoLayout = new QHBoxLayout(memoPage);
    memoLayout->addWidget(new QTextEdit(memoPage), 1);
    auto buttons = new QVBoxLayout;
    for (const char* caption : {"新增", "保存", "放弃"})
        buttons->addWidget(new QPushButton(QString::fromUtf8(caption), memoPage));
    buttons->addStretch(1);
    memoLayout->addLayout(buttons);
    inner->addTab(memoPage, innerPage);
    layout->addWidget(inner);
    page->setEnabled(false);
    page->setToolTip(QStringLiteral("尚未开放"));
    return page;
}

void TfrmKelvoCrm2::CreateOperateObjects() {
    // A child window is shown again when it is restored or maximized; its lists, filters and
    // place stay as the user left them.
    if (pnlCustomerListTop->List())
        return;
    FormShow();
}

void TfrmKelvoCrm2::FormShow() {
    DecorateForm(this);
    pnlCustomerListTop->WatchSearchKeys();
    WorkDate = GobalVariable->LoginDate;

    pnlCustomerListTop->CreateList(GobalVariable->LoginDate);
    tsCustomerMemo->CreateList();
    tsPlanMemo->CreateList();
    const QString date = QStringLiteral("2000-00-00");
    WidenColumnsToFit(
        tsPlanMemo->dbgridPlanMemo,
        {QStringLiteral("dPlanDate"), QStringLiteral("dCreateDate"), QStringLiteral("dFinishDate")},
        date);
    WidenColumnsToFit(tsCustomerMemo->dbgrdhCustomerMemoList, {QStringLiteral("dCreateDate")},
                      date);
    WidenColumnsToFit(tsCustomerMemo->dbgrdhCustomerMemoList, {QStringLiteral("cUserName")},
                      QStringLiteral("系统管理员"));
    WidenColumnsToFit(pnlCustomerListTop->dbgrdhCustomerList, {QStringLiteral("maxdate")}, date);

    pnlCustomerListTop->List()->SetSqlSelStrCustomer();
    tsPlanMemo->List()->SetSqlSelStrPlanMemo();
    tsPlanMemo->List()->SetPlanWhereNotFinished();

    // The opportunity customers of all forecast months, with the plans not yet carried out.
    pnlCustomerListTop->List()->SetSqlWhereStrDefined1CustomerState(QStringLiteral("商机客户"));
    RefreshCustomerList();

    TDbgridEhAdoCustomer* customers = pnlCustomerListTop->List();
    SetMemoBox(customers->GetCustomerMemo());
    tsCustomerMemo->ShowCustomerMemos(customers->GetCustomerCode());
    RefreshCusMemoList();

    pgcCustomerDetail->setCurrentWidget(tsPlanMemo);
    pnlCustomerListTop->edtFilter2->setFocus();
    ApplyUserRights();
}

void TfrmKelvoCrm2::FreeOperateObjects() {
    pnlCustomerListTop->FreeList();
    tsCustomerMemo->FreeList();
    tsPlanMemo->FreeList();
}

void TfrmKelvoCrm2::ApplyUserRights() {
    const bool admin = IsAdminUser();
    const bool editing = IsEditingUser();
    pnlCustomerListTop->ApplyUserRights(admin, IsUnrestrictedUser(), editing);
    if (!admin && !editing)
        tsCustomerMemo->btnEditCusMemo->setEnabled(false);
}

void TfrmKelvoCrm2::RefreshCustomerList() {
    pnlCustomerListTop->OpenList();
    RefreshPlanList();
}

void TfrmKelvoCrm2::RefreshCusMemoList() {
    tsCustomerMemo->Refresh();
}

void TfrmKelvoCrm2::RefreshPlanList() {
    tsPlanMemo->Refresh();
}

void TfrmKelvoCrm2::ShowCurrentCustomer() {
    TDbgridEhAdoCustomer* customers = pnlCustomerListTop->List();
    SetMemoBox(customers->GetCustomerMemo());
    pnlCustomerListTop->CurCusCode = customers->GetCustomerCode();
    tsCustomerMemo->SetCustomerCondition(pnlCustomerListTop->CurCusCode);
    RefreshCusMemoList();
}

void TfrmKelvoCrm2::DbGridEhCusClick() {
    TDbgridEhAdoCustomer* customers = pnlCustomerListTop->List();
    tsCustomerMemo->ShowCustomerMemos(customers->GetCustomerCode());
    RefreshCusMemoList();
    TDbgridEhAdoCustomerMemo* memos = tsCustomerMemo->List();
    SetMemoBox(CustomerMemoBoxText(customers->GetCustomerMemo(), memos->GetCusMemoDate(),
                                   memos->GetCustomerMemo()));
}

void TfrmKelvoCrm2::FindCustomer(const QString& text) {
    pnlCustomerListTop->FindCustomer(text);
}

void TfrmKelvoCrm2::LocateCustomer(const QString& cusCode) {
    pnlCustomerListTop->List()->LocalWithCusCode(cusCode);
}

bool TfrmKelvoCrm2::HasCustomers() const {
    return !pnlCustomerListTop->List()->GetCustomerCode().isEmpty();
}

void RequireCustomer(const QString& cusCode) {
    if (cusCode.trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("请先选择一个客户"));
        Abort();
    }
}

TCustomerRef TfrmKelvoCrm2::CustomerForNewEntry() const {
    TCustomerRef customer;
    if (tsCustomerMemo->GridHasFocus() && tsCustomerMemo->HasRows()) {
        customer = {tsCustomerMemo->List()->GetCustomerCode(),
                    tsCustomerMemo->List()->GetCustomerFullName()};
    } else if (tsPlanMemo->GridHasFocus() && tsPlanMemo->HasRows()) {
        customer = {tsPlanMemo->List()->GetPlanCusCode(), tsPlanMemo->List()->GetPlanCusFullName()};
    } else {
        TDbgridEhAdoCustomer* customers = pnlCustomerListTop->List();
        customer = {customers->GetCustomerCode(), customers->GetCustomerFullName()};
    }
    RequireCustomer(customer.Code);
    return customer;
}

void TfrmKelvoCrm2::EditCusMemo(const QString& editState) {
    if (editState == QLatin1String("InsertAndFinishPlan"))
        tsPlanMemo->ExecutePlanMemo();
    else
        tsCustomerMemo->EditCusMemo(editState);
}

void TfrmKelvoCrm2::EditPlanMemo(const QString& editState) {
    tsPlanMemo->EditPlanMemo(editState);
}

void TfrmKelvoCrm2::ShowPlansOfCustomer(const QString& cusCode) {
    pgcCustomerDetail->setCurrentWidget(tsPlanMemo);
    tsPlanMemo->ShowCustomerPlans(cusCode);
}

void TfrmKelvoCrm2::ShowPlan(const QString& autoId) {
    pgcCustomerDetail->setCurrentWidget(tsPlanMemo);
    tsPlanMemo->ShowPlan(autoId);
}

void TfrmKelvoCrm2::ActivateMemoPage() {
    pgcCustomerDetail->setCurrentWidget(tsCustomerMemo);
}

void TfrmKelvoCrm2::SetMemoBox(const QString& text) {
    redtMemo->clear();
    redtMemo->setPlainText(text);
}

void TfrmKelvoCrm2::resizeEvent(QResizeEvent* event) {
    TfrmModNormalChild::resizeEvent(event);
    // The panels take their new sizes first, so that the halves are of the new height.
    layout()->activate();
    FormResize();
}

void TfrmKelvoCrm2::FormResize() {
    const QList<int> sizes = spl4->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (total > 0) {
        const int top = qRound(total / 2.0);
        spl4->setSizes({top, total - top});
    }
    // On a narrow screen the memo box gives way until the customer tool bar, search box
    // included, fits.
    const QList<int> columns = spl1->sizes();
    const int width = columns.value(0) + columns.value(1);
    const int needed = pnlCustomerListTop->tlb1->sizeHint().width() + 8;
    if (width > 0 && columns.value(0) < needed && columns.value(1) > MinMemoBoxWidth) {
        const int right = std::max(MinMemoBoxWidth, width - needed);
        spl1->setSizes({width - right, right});
    }
}
