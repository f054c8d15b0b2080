#include "workbench/PlanMemoPageUnit.h"

#include "data/DBGridEhUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/NamedWidgetUnit.h"
#include "workbench/WorkbenchHostUnit.h"
#include "workbench/WorkbenchTextUnit.h"
#include "workbench/WorkbenchWidgetsUnit.h"
#include "worklog/PlanMemoOperateUnit.h"
#include "worklog/frmCustomerMomoEidtUnit.h"
#include "worklog/frmPlanMemoUnit.h"
#include "worklog/frmTimeSelctorUnit.h"

#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString PlanFinished = QStringLiteral("已完成");
} // namespace

TPlanMemoPage::TPlanMemoPage(TWorkbenchHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName(QStringLiteral("tsPlanMemo"));
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tlb2 = Named(new QToolBar(this), "tlb2");
    BuildToolBar();
    layout->addWidget(tlb2);
    dbgridPlanMemo = Named(new TDBGridEh(this), "dbgridPlanMemo");
    dsPlanMemo = Named(new TDataSource(this), "dsPlanMemo");
    dbgridPlanMemo->SetDataSource(dsPlanMemo);
    layout->addWidget(dbgridPlanMemo, 1);
    BuildMenu();
    dbgridPlanMemo->SetPopupMenu(pmPlanMemo);
    new TRowSelectionWatcher(dbgridPlanMemo, dsPlanMemo, [this] { DbGridPlanMemoClick(); });
    Wire();
}

TPlanMemoPage::~TPlanMemoPage() = default;

void TPlanMemoPage::BuildToolBar() {
    QToolBar* bar = tlb2;
    btnPlanAdd = AddToolButton(bar, "btnPlanAdd", QStringLiteral("新增"));
    btnPlanEdit = AddToolButton(bar, "btnPlanEdit", QStringLiteral("修改"));
    btnPlanEditAdd = AddToolButton(bar, "btnPlanEditAdd", QStringLiteral("补充"));
    btnPlanMemoFinish = AddToolButton(bar, "btnPlanMemoFinish", QStringLiteral("执行"));
    bar->addSeparator();
    btnPlanAllPlan = AddToolButton(bar, "btnPlanAllPlan", QStringLiteral("所有"));
    btnPlanNotFinished = AddToolButton(bar, "btnPlanNotFinished", QStringLiteral("未完成"));
    btnPlanFininshed = AddToolButton(bar, "btnPlanFininshed", QStringLiteral("已完成"));
    bar->addSeparator();
    btnPlanPast = AddToolButton(bar, "btnPlanPast", QStringLiteral("过往"));
    btnPlanTomorrow = AddToolButton(bar, "btnPlanTomorrow", QStringLiteral("上一天"));
    btnPlanToday = AddToolButton(bar, "btnPlanToday", QStringLiteral("今天"));
    btnPlanDayAfterTomorrow =
        AddToolButton(bar, "btnPlanDayAfterTomorrow", QStringLiteral("下一天"));
    btnPlanFuture = AddToolButton(bar, "btnPlanFuture", QStringLiteral("未来"));
    btnPlanMemoSelectDate = AddToolButton(bar, "btnPlanMemoSelectDate", QStringLiteral("指定日期"));
    bar->addSeparator();
    btnPlanLastWeek = AddToolButton(bar, "btnPlanLastWeek", QStringLiteral("上周"));
    btnPlanThisWeek = AddToolButton(bar, "btnPlanThisWeek", QStringLiteral("本周"));
    btnPlanNextWeek = AddToolButton(bar, "btnPlanNextWeek", QStringLiteral("下周"));
    btnPlanLastMonth = AddToolButton(bar, "btnPlanLastMonth", QStringLiteral("上月"));
    btnPlanThisMonth = AddToolButton(bar, "btnPlanThisMonth", QStringLiteral("本月"));
    btnPlanNextMonth = AddToolButton(bar, "btnPlanNextMonth", QStringLiteral("下月"));
    bar->addSeparator();
    // Kept for their place in the bar; they have no function yet, so they say so.
    btnMyTask = AddToolButton(bar, "btnMyTask", QStringLiteral("工作总结"));
    btnPlanMemoEveryDayShouDo =
        AddToolButton(bar, "btnPlanMemoEveryDayShouDo", QStringLiteral("每天必做"));
    for (QToolButton* b : {btnMyTask, btnPlanMemoEveryDayShouDo}) {
        b->setEnabled(false);
        b->setToolTip(QStringLiteral("尚未开放"));
    }
}

void TPlanMemoPage::BuildMenu() {
    QMenu* m = pmPlanMemo = Named(new QMenu(this), "pmPlanMemo");
    miPlanExecute = AddMenuItem(m, "miPlanExecute", QStringLiteral("执行"));
    miPlanNewMemo = AddMenuItem(m, "miPlanNewMemo", QStringLiteral("新增备注"));
    m->addSeparator();
    miPlanNew = AddMenuItem(m, "miPlanNew", QStringLiteral("新增计划"));
    miPlanEdit = AddMenuItem(m, "miPlanEdit", QStringLiteral("修改"));
    miPlanEditAdd = AddMenuItem(m, "miPlanEditAdd", QStringLiteral("补充"));
    m->addSeparator();
    miPlanPsnFilter = AddMenuItem(m, "miPlanPsnFilter", QStringLiteral("按人员筛选"));
    miPlanPsnFilterClear = AddMenuItem(m, "miPlanPsnFilterClear", QStringLiteral("取消人员筛选"));
    m->addSeparator();
    miPlanCusFilter = AddMenuItem(m, "miPlanCusFilter", QStringLiteral("按客户筛选"));
    miPlanCusFilterClear = AddMenuItem(m, "miPlanCusFilterClear", QStringLiteral("取消客户筛选"));
    m->addSeparator();
    miPlanFindCustomer = AddMenuItem(m, "miPlanFindCustomer", QStringLiteral("查找客户"));
}

void TPlanMemoPage::Wire() {
    using P = TPlanMemoOperate;
    auto click = [this](QToolButton* button, auto slot) {
        GuardedConnect(button, &QToolButton::clicked, this, std::move(slot));
    };
    auto item = [this](QAction* action, auto slot) {
        GuardedConnect(action, &QAction::triggered, this, std::move(slot));
    };
    const std::pair<const char*, std::pair<QToolButton*, QAction*>> editors[] = {
        {"Insert", {btnPlanAdd, miPlanNew}},
        {"Edit", {btnPlanEdit, miPlanEdit}},
        {"EditAdd", {btnPlanEditAdd, miPlanEditAdd}},
    };
    for (const auto& [state, controls] : editors) {
        const QString editState = QLatin1String(state);
        click(controls.first, [this, editState] { EditPlanMemo(editState); });
        item(controls.second, [this, editState] { EditPlanMemo(editState); });
    }
    click(btnPlanMemoFinish, [this] { ExecutePlanMemo(); });
    item(miPlanExecute, [this] { ExecutePlanMemo(); });
    item(miPlanNewMemo, [this] { host_.EditCusMemo(QStringLiteral("Insert")); });

    click(btnPlanAllPlan, [this] { SetDoneState(&P::SetPlanWhereAll); });
    click(btnPlanNotFinished, [this] { SetDoneState(&P::SetPlanWhereNotFinished); });
    click(btnPlanFininshed, [this] { SetDoneState(&P::SetPlanWhereFinished); });
    const std::pair<QToolButton*, TPlanPeriod> periods[] = {
        {btnPlanPast, TPlanPeriod::Past},           {btnPlanFuture, TPlanPeriod::Future},
        {btnPlanLastWeek, TPlanPeriod::LastWeek},   {btnPlanThisWeek, TPlanPeriod::ThisWeek},
        {btnPlanNextWeek, TPlanPeriod::NextWeek},   {btnPlanLastMonth, TPlanPeriod::LastMonth},
        {btnPlanThisMonth, TPlanPeriod::ThisMonth}, {btnPlanNextMonth, TPlanPeriod::NextMonth},
    };
    for (const auto& [button, period] : periods)
        click(button, [this, period = period] { ShowPeriod(period); });
    click(btnPlanTomorrow, [this] { StepDay(-1); });
    click(btnPlanToday, [this] { ShowToday(); });
    click(btnPlanDayAfterTomorrow, [this] { StepDay(1); });
    click(btnPlanMemoSelectDate, [this] { SelectDay(); });

    item(miPlanPsnFilter, [this] {
        list_->SetCreatePsn(list_->GetPlanCreatePsn());
        list_->SetPlanWhereCreatePsn();
        host_.RefreshPlanList();
    });
    item(miPlanPsnFilterClear, [this] {
        list_->ClearPlanWhereCreatePsn();
        host_.RefreshPlanList();
    });
    item(miPlanCusFilter, [this] {
        RequireCustomer(list_->GetPlanCusCode());
        list_->SetPlanWhereCusCode(list_->GetPlanCusCode());
        host_.RefreshPlanList();
    });
    item(miPlanCusFilterClear, [this] {
        list_->ClearPlanWhereCusCode();
        host_.RefreshPlanList();
    });
    item(miPlanFindCustomer, [this] {
        RequireCustomer(list_->GetPlanCusCode());
        host_.FindCustomer(list_->GetPlanCusFullName());
    });
}

void TPlanMemoPage::CreateList() {
    list_ = std::make_unique<TPlanMemoOperate>();
    list_->SetPlanGrid(dbgridPlanMemo);
    list_->SetDbGridEhPlanMemoColumn();
}

void TPlanMemoPage::FreeList() {
    list_.reset();
}

void TPlanMemoPage::Refresh() {
    list_->OpenPlanMemo();
    const bool hasPlans = !list_->IsPlanEmpty();
    for (QToolButton* b : {btnPlanEdit, btnPlanEditAdd, btnPlanMemoFinish})
        b->setEnabled(hasPlans);
    for (QAction* a : {miPlanExecute, miPlanEdit, miPlanEditAdd})
        a->setEnabled(hasPlans);
    const bool hasCustomers = host_.HasCustomers();
    btnPlanAdd->setEnabled(hasCustomers);
    miPlanNew->setEnabled(hasCustomers);
}

bool TPlanMemoPage::HasRows() const {
    return list_ && !list_->IsPlanEmpty();
}

bool TPlanMemoPage::GridHasFocus() const {
    return dbgridPlanMemo->hasFocus();
}

void TPlanMemoPage::SetDoneState(void (TPlanMemoOperate::*setState)()) {
    (list_.get()->*setState)();
    list_->ClearPlanWhereDayAndCusCode();
    host_.RefreshPlanList();
}

void TPlanMemoPage::SetDays(const TDayRange& days) {
    list_->SetPlanWhereDay(days.From, days.To);
    host_.RefreshPlanList();
}

void TPlanMemoPage::ShowPeriod(TPlanPeriod period) {
    SetDays(PlanPeriodDays(period));
}

void TPlanMemoPage::StepDay(int step) {
    PlanDayOffset += step;
    SetDays({PlanDayOffset, PlanDayOffset});
}

void TPlanMemoPage::ShowToday() {
    PlanDayOffset = 0;
    SetDays({0, 0});
}

void TPlanMemoPage::SelectDay() {
    const int day = DayOffsetFromToday(SelectDate().date());
    SetDays({day, day});
}

void TPlanMemoPage::ShowCustomerPlans(const QString& cusCode) {
    list_->SetPlanWhereCusCode(cusCode);
    host_.RefreshPlanList();
    list_->ClearPlanWhereCusCode();
}

void TPlanMemoPage::ShowPlan(const QString& autoId) {
    list_->SetPlanWhereNotFinished();
    list_->ClearPlanWhereDayAndCusCode();
    list_->ClearPlanWhereCreatePsn();
    host_.RefreshPlanList();
    list_->LocatePlanAutoId(autoId);
    DbGridPlanMemoClick();
    dbgridPlanMemo->setFocus();
}

void TPlanMemoPage::EditPlanMemo(const QString& editState) {
    const bool insert = editState == QLatin1String("Insert");
    if (editState == QLatin1String("Edit") && list_->GetPlanFinished() == PlanFinished) {
        ShowMessage(QStringLiteral("已完成计划不允许修改"));
        return;
    }
    if ((!insert && list_->IsPlanEmpty()) || !host_.HasCustomers()) {
        ShowMessage(QStringLiteral("无客户或无计划,无法编辑"));
        return;
    }
    const TCustomerRef customer = insert ? host_.CustomerForNewEntry() : TCustomerRef{};
    QString autoId;
    bool saved = false;
    {
        TfrmPlanMemo dialog(this);
        dialog.SetEditState(editState);
        if (insert) {
            dialog.SetCusFullName(customer.FullName);
            dialog.SetCusCode(customer.Code);
        } else {
            dialog.SetCusFullName(list_->GetPlanCusFullName());
            dialog.SetCusCode(list_->GetPlanCusCode());
            autoId = list_->GetPlanAutoId();
            dialog.SetPlanAutoId(autoId);
            dialog.SetPlanMemoOld(list_->GetPlanMemo());
            dialog.SetPlanMemo(list_->GetPlanMemo());
            dialog.SetPlanDate(QDate::fromString(list_->GetPlanDate(), Qt::ISODate).startOfDay());
        }
        dialog.exec();
        saved = dialog.IsSelectOk();
    }
    if (!saved)
        return;
    host_.RefreshPlanList();
    if (!insert)
        list_->LocatePlanAutoId(autoId);
    ShowPlanMemoInfo();
}

void TPlanMemoPage::ExecutePlanMemo() {
    if (list_->GetPlanFinished() == PlanFinished) {
        ShowMessage(QStringLiteral("已执行，无需重复执行"));
        return;
    }
    {
        TfrmCustomerMemoEdit dialog(this);
        dialog.EditState = QStringLiteral("InsertAndFinishPlan");
        dialog.SetCusFullName(list_->GetPlanCusFullName());
        dialog.SetCusCode(list_->GetPlanCusCode());
        dialog.SetCusMemoAutoId(list_->GetPlanAutoId());
        dialog.SetPlanMemoAutoId(list_->GetPlanAutoId());
        dialog.SetCusMemo(dialog.GetMemoDatePrefix() + QLatin1Char('\r') + list_->GetPlanMemo());
        dialog.SetPlanFinished(list_->GetPlanFinished());
        dialog.exec();
    }
    host_.RefreshCusMemoList();
    host_.RefreshPlanList();
    ShowPlanMemoInfo();
}

void TPlanMemoPage::ShowPlanMemoInfo() {
    if (list_->IsPlanEmpty()) {
        host_.SetMemoBox(QString());
        return;
    }
    host_.SetMemoBox(PlanMemoBoxText(list_->GetPlanFinished(), list_->GetFinishMemo(),
                                     list_->GetPlanMemoInfo()));
}

void TPlanMemoPage::DbGridPlanMemoClick() {
    host_.LocateCustomer(list_->GetPlanCusCode());
    ShowPlanMemoInfo();
}
