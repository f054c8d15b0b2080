#include "workbench/CusMemoPageUnit.h"

#include "data/DBGridEhUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/NamedWidgetUnit.h"
#include "users/roles/UserPowerUnit.h"
#include "workbench/WorkbenchHostUnit.h"
#include "workbench/WorkbenchPeriodUnit.h"
#include "workbench/WorkbenchWidgetsUnit.h"
#include "worklog/DbGridEhAdoCustomerMemoUnit.h"
#include "worklog/frmCustomerMomoEidtUnit.h"
#include "worklog/frmTimeSelctorUnit.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TCusMemoPage::TCusMemoPage(TWorkbenchHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName(QStringLiteral("tsCustomerMemo"));
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tlbCusMemoToolBar = Named(new QToolBar(this), "tlbCusMemoToolBar");
    BuildToolBar();
    layout->addWidget(tlbCusMemoToolBar);
    dbgrdhCustomerMemoList = Named(new TDBGridEh(this), "dbgrdhCustomerMemoList");
    dsCustomerMemo = Named(new TDataSource(this), "dsCustomerMemo");
    layout->addWidget(dbgrdhCustomerMemoList, 1);
    BuildMenus();
    dbgrdhCustomerMemoList->SetPopupMenu(pmCusMemo);
    dbgrdhCustomerMemoList->installEventFilter(this);
    new TRowSelectionWatcher(dbgrdhCustomerMemoList, dsCustomerMemo,
                             [this] { DdGridEhCusMemoClick(); });
    Wire();
}

TCusMemoPage::~TCusMemoPage() = default;

void TCusMemoPage::BuildToolBar() {
    QToolBar* bar = tlbCusMemoToolBar;
    btnNewCusMemo = AddToolButton(bar, "btnNewCusMemo", QStringLiteral("新增(&Q)"));
    btnEditCusMemo = AddToolButton(bar, "btnEditCusMemo", QStringLiteral("修改"));
    btnEditCusMemoAdd = AddToolButton(bar, "btnEditCusMemoAdd", QStringLiteral("补充(&A)"));
    bar->addSeparator();
    tbtnCusMemoQuery = AddToolButton(bar, "tbtnCusMemoQuery", QStringLiteral("备注查询"));
    tbtnCusMemoPriorDay = AddToolButton(bar, "tbtnCusMemoPriorDay", QStringLiteral("上一天"));
    btnCusMemoToday = AddToolButton(bar, "btnCusMemoToday", QStringLiteral("今天"));
    btnCusMemoNextDay = AddToolButton(bar, "btnCusMemoNextDay", QStringLiteral("下一天"));
    btnCusMemoThisWeek = AddToolButton(bar, "btnCusMemoThisWeek", QStringLiteral("本周"));
    btnCusMemoLastWeek = AddToolButton(bar, "btnCusMemoLastWeek", QStringLiteral("上周"));
    btnCusMemoThisMonth = AddToolButton(bar, "btnCusMemoThisMonth", QStringLiteral("本月"));
    btnCusMemoLastMonth = AddToolButton(bar, "btnCusMemoLastMonth", QStringLiteral("上月"));
    btnCumMemoDateSelect = AddToolButton(bar, "btnCumMemoDateSelect", QStringLiteral("指定日期"));
    bar->addSeparator();
    btnAddPlan1 = AddToolButton(bar, "btnAddPlan1", QStringLiteral("新增计划(&P)"));
    bar->addSeparator();
    edtCusMemoDay = Named(new QLineEdit(QStringLiteral("0"), bar), "edtCusMemoDay");
    edtCusMemoDay->setValidator(new QIntValidator(MemoDayMin, MemoDayMax, edtCusMemoDay));
    edtCusMemoDay->setFixedWidth(48);
    edtCusMemoDay->setAlignment(Qt::AlignRight);
    edtCusMemoDay->setToolTip(QStringLiteral("距今天数：0 今天，-1 昨天"));
    bar->addWidget(edtCusMemoDay);
    udCusMemoDay = Named(new TUpDown(edtCusMemoDay, bar), "udCusMemoDay");
    bar->addWidget(udCusMemoDay);
    btnCusMemoDayOk = AddToolButton(bar, "btnCusMemoDayOk", QStringLiteral("确定"));
}

void TCusMemoPage::BuildMenus() {
    pmCusMemoQuery = Named(new QMenu(this), "pmCusMemoQuery");
    miAllCusMemo = AddMenuItem(pmCusMemoQuery, "miAllCusMemo", QStringLiteral("所有备注"));
    miYearPlan = AddMenuItem(pmCusMemoQuery, "miYearPlan", QStringLiteral("本年计划及总结"));
    miQuarterPlan = AddMenuItem(pmCusMemoQuery, "miQuarterPlan", QStringLiteral("季度计划及总结"));
    miMonthPlan = AddMenuItem(pmCusMemoQuery, "miMonthPlan", QStringLiteral("月度计划及总结"));
    tbtnCusMemoQuery->setMenu(pmCusMemoQuery);
    tbtnCusMemoQuery->setPopupMode(QToolButton::InstantPopup);

    pmCusMemo = Named(new QMenu(this), "pmCusMemo");
    miCusMemoNew = AddMenuItem(pmCusMemo, "miCusMemoNew", QStringLiteral("新增备注"));
    miCusMemoEdit = AddMenuItem(pmCusMemo, "miCusMemoEdit", QStringLiteral("修改"));
    miCusMemoEditAdd = AddMenuItem(pmCusMemo, "miCusMemoEditAdd", QStringLiteral("补充"));
    pmCusMemo->addSeparator();
    miCusMemoNewPlan = AddMenuItem(pmCusMemo, "miCusMemoNewPlan", QStringLiteral("新增计划"));
    pmCusMemo->addSeparator();
    miCusMemoPsnFilter = AddMenuItem(pmCusMemo, "miCusMemoPsnFilter", QStringLiteral("按人员筛选"));
    miCusMemoPsnFilterClear =
        AddMenuItem(pmCusMemo, "miCusMemoPsnFilterClear", QStringLiteral("取消人员筛选"));
    pmCusMemo->addSeparator();
    miCusMemoCusFilter = AddMenuItem(pmCusMemo, "miCusMemoCusFilter", QStringLiteral("按客户筛选"));
    miCusMemoCusFilterClear =
        AddMenuItem(pmCusMemo, "miCusMemoCusFilterClear", QStringLiteral("取消客户筛选"));
    pmCusMemo->addSeparator();
    miCusMemoFindCustomer =
        AddMenuItem(pmCusMemo, "miCusMemoFindCustomer", QStringLiteral("查找客户"));
}

void TCusMemoPage::Wire() {
    using M = TDbgridEhAdoCustomerMemo;
    auto click = [this](QToolButton* button, auto slot) {
        GuardedConnect(button, &QToolButton::clicked, this, std::move(slot));
    };
    auto item = [this](QAction* action, auto slot) {
        GuardedConnect(action, &QAction::triggered, this, std::move(slot));
    };
    for (auto [button, action] :
         {std::pair{btnNewCusMemo, miCusMemoNew}, std::pair{btnEditCusMemo, miCusMemoEdit},
          std::pair{btnEditCusMemoAdd, miCusMemoEditAdd}}) {
        const QString state = button == btnNewCusMemo    ? QStringLiteral("Insert")
                              : button == btnEditCusMemo ? QStringLiteral("Edit")
                                                         : QStringLiteral("EditCusMemoAdd");
        click(button, [this, state] { EditCusMemo(state); });
        item(action, [this, state] { EditCusMemo(state); });
    }
    click(btnAddPlan1, [this] { host_.EditPlanMemo(QStringLiteral("Insert")); });
    item(miCusMemoNewPlan, [this] { host_.EditPlanMemo(QStringLiteral("Insert")); });

    const std::pair<QToolButton*, void (M::*)()> periods[] = {
        {tbtnCusMemoPriorDay, &M::SetSqlSelStrWherePriorDay},
        {btnCusMemoToday, &M::SetSqlSelStrWhereToday},
        {btnCusMemoNextDay, &M::SetSqlSelStrWhereNextDay},
        {btnCusMemoThisWeek, &M::SetSqlSelStrWhereThisWeek},
        {btnCusMemoLastWeek, &M::SetSqlSelStrWhereLastWeek},
        {btnCusMemoThisMonth, &M::SetSqlSelStrWhereThisMonth},
        {btnCusMemoLastMonth, &M::SetSqlSelStrWherelastMonth},
    };
    for (const auto& [button, setFilter] : periods)
        click(button, [this, setFilter = setFilter] { Filter(setFilter); });
    const std::pair<QAction*, void (M::*)()> queries[] = {
        {miAllCusMemo, &M::SetSqlSelStrNoWhereCustomerMemo},
        {miYearPlan, &M::SetSqlSelStrThisYearPlan},
        {miQuarterPlan, &M::SetSqlSelStrThisQuaterPlan},
        {miMonthPlan, &M::SetSqlSelStrThisMontPlan},
        {miCusMemoPsnFilterClear, &M::ClearSetSqlSelStrWhereDefine2WithCreatePsnName},
        {miCusMemoCusFilterClear, &M::ClearSetSqlSelStrWhereDefine3WithCusCode},
    };
    for (const auto& [action, setFilter] : queries)
        item(action, [this, setFilter = setFilter] { Filter(setFilter); });
    item(miCusMemoPsnFilter, [this] {
        list_->SetCreatePsnName(list_->GetCreatePsnName());
        Filter(&M::SetSqlSelStrWhereDefine2WithCreatePsnName);
    });
    item(miCusMemoCusFilter, [this] {
        RequireCustomer(list_->GetCustomerCode());
        list_->SetFilterCusCode(list_->GetCustomerCode());
        Filter(&M::SetSqlSelStrWhereDefine3WithCusCode);
    });
    item(miCusMemoFindCustomer, [this] {
        RequireCustomer(list_->GetCustomerCode());
        host_.FindCustomer(list_->GetCustomerFullName());
    });

    click(btnCumMemoDateSelect, [this] { SelectBoxDay(); });
    click(btnCusMemoDayOk, [this] { ShowBoxDay(); });
    GuardedConnect(udCusMemoDay, &TUpDown::stepped, this, [this](int step) { StepBoxDay(step); });
}

void TCusMemoPage::CreateList() {
    list_ = std::make_unique<TDbgridEhAdoCustomerMemo>();
    list_->SetDataSource(dsCustomerMemo);
    list_->BindGrid(dbgrdhCustomerMemoList);
    list_->SetDbGridEhCustomerMemoColumn();
    list_->BuildColumns();
    list_->EnableTitleSort();
}

void TCusMemoPage::FreeList() {
    list_.reset();
}

void TCusMemoPage::ShowCustomerMemos(const QString& cusCode) {
    list_->CusCode = cusCode;
    list_->SetSqlSelStrCustomerMemo();
}

void TCusMemoPage::SetCustomerCondition(const QString& cusCode) {
    list_->CusCode = cusCode;
    list_->SetSqlSelStrWhereCustomerMemo();
}

void TCusMemoPage::Refresh() {
    list_->OpenData();
    const bool admin = IsAdminUser();
    btnEditCusMemo->setEnabled(admin);
    btnEditCusMemoAdd->setEnabled(admin);
}

bool TCusMemoPage::HasRows() const {
    return list_ && !list_->GetCustomerCode().isEmpty();
}

bool TCusMemoPage::GridHasFocus() const {
    return dbgrdhCustomerMemoList->hasFocus();
}

void TCusMemoPage::Filter(void (TDbgridEhAdoCustomerMemo::*setFilter)()) {
    (list_.get()->*setFilter)();
    host_.RefreshCusMemoList();
}

void TCusMemoPage::ShowDay(int day) {
    list_->SetSqlSelStrWhereDay(day, day);
    host_.RefreshCusMemoList();
}

void TCusMemoPage::ShowBoxDay() {
    ShowDay(MemoDayFromBox(edtCusMemoDay->text()));
}

void TCusMemoPage::StepBoxDay(int step) {
    const int day = SteppedMemoDay(edtCusMemoDay->text(), step);
    edtCusMemoDay->setText(QString::number(day));
    ShowDay(day);
}

void TCusMemoPage::SelectBoxDay() {
    const QDate chosen = SelectDate().date();
    edtCusMemoDay->setText(QString::number(DayOffsetFromToday(chosen)));
    ShowBoxDay();
}

void TCusMemoPage::EditCusMemo(const QString& editState) {
    const bool insert = editState == QLatin1String("Insert");
    if (!insert && list_->GetCustomerCode().isEmpty()) {
        ShowMessage(editState == QLatin1String("Edit") ? QStringLiteral("无任何记录，不能修改")
                                                       : QStringLiteral("无任何记录，不能补充"));
        return;
    }
    const TCustomerRef customer =
        insert ? host_.CustomerForNewEntry()
               : TCustomerRef{list_->GetCustomerCode(), list_->GetCustomerFullName()};
    QString autoId;
    bool saved = false;
    {
        TfrmCustomerMemoEdit dialog(this);
        dialog.EditState = editState;
        dialog.SetCusFullName(customer.FullName);
        dialog.SetCusCode(customer.Code);
        autoId = list_->GetAutoId();
        dialog.SetCusMemoAutoId(autoId);
        dialog.SetCusMemo(editState == QLatin1String("Edit") ? list_->GetCustomerMemo()
                                                             : dialog.GetMemoDatePrefix());
        dialog.ShowEditValues();
        dialog.exec();
        if (insert)
            autoId = list_->GetAutoId();
        saved = dialog.IsSelectOk();
    }
    if (!saved)
        return;
    host_.RefreshCusMemoList();
    list_->LocateRecord(QStringLiteral("AutoId"), autoId);
    host_.SetMemoBox(list_->GetCustomerMemo());
}

void TCusMemoPage::DdGridEhCusMemoClick() {
    host_.LocateCustomer(list_->GetCustomerCode());
    host_.SetMemoBox(list_->GetCustomerMemo());
}

bool TCusMemoPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dbgrdhCustomerMemoList && event->type() == QEvent::KeyPress && list_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Tab)
            Guard([this] { host_.SetMemoBox(list_->GetCustomerMemo()); });
    }
    return QWidget::eventFilter(watched, event);
}
