/*
 * Builds the customer pane's tool bar, grid, pop-up menu and forecast-period panel in code, then
 * connects each button, menu item and search key to a handler. Each handler either sets one part
 * of the customer list's statement (state, forecast period, grade or name search) and reloads
 * through `host_.RefreshCustomerList()`, or opens a dialog. The constructor builds and wires
 * everything, but `list_` only exists between `CreateList` and `FreeList`, and most handlers use
 * it unchecked. Editing handlers store `CurCusCode` so that the grid can return to that customer
 * after the reload. The forecast chart redraws each time the list's query opens, spanning
 * `forcastLower_` to `forcastUpper_`.
 */
#include "workbench/CustomerPageUnit.h"

#include "customers/BusOppOperateUnit.h"
#include "customers/DbGridEhAdoCustomerUnit.h"
#include "customers/ForecastChartUnit.h"
#include "customers/frmCustomerAddUnit.h"
#include "customers/frmCustomerUpdateUnit.h"
#include "customers/frmEditBusOppUnit.h"
#include "customers/frmSetCustomerStateMoneyUnit.h"
#include "data/DBGridEhUnit.h"
#include "shell/core/ClickableLabelUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/NamedWidgetUnit.h"
#include "users/roles/UserPowerUnit.h"
#include "workbench/WorkbenchHostUnit.h"
#include "workbench/WorkbenchTextUnit.h"
#include "workbench/WorkbenchWidgetsUnit.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Used both as the button's caption and as the state value that the button filters by.
const QString AllCustomers = QStringLiteral("所有客户");
// Used both as the button's caption and as the state that `ShowDealCustomers` filters by.
const QString DealCustomers = QStringLiteral("成交客户");

} // namespace

// The order matters: each builder fills a container created just before it, the grid's pop-up menu
// is set only once `BuildPopupMenu` has made it, and the filter goes on `edtFilter2` only after
// `BuildToolBar` has created the box. No list exists yet.
TCustomerPage::TCustomerPage(TWorkbenchHost& host, QWidget* parent) : QFrame(parent), host_(host) {
    setObjectName(QStringLiteral("pnlCustomerListTop"));
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tlb1 = Named(new QToolBar(this), "tlb1");
    BuildToolBar();
    layout->addWidget(tlb1);

    auto body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(2);
    auto gridColumn = new QVBoxLayout;
    gridColumn->setSpacing(0);
    dbgrdhCustomerList = Named(new TDBGridEh(this), "dbgrdhCustomerList");
    dsCustomer = Named(new TDataSource(this), "dsCustomer");
    pnlStatisticInfo = Named(new QFrame(this), "pnlStatisticInfo");
    // A thin strip of fixed height under the grid; the grid above it takes all the spare height.
    pnlStatisticInfo->setFixedHeight(17);
    // The window lays the chart out beside the customer's memos, so the list keeps its height.
    chtForecast = new TForecastChart(this);
    // Stretch 1 lets the grid grow and shrink with the page, while the strip keeps its 17 pixels.
    gridColumn->addWidget(dbgrdhCustomerList, 1);
    gridColumn->addWidget(pnlStatisticInfo);
    body->addLayout(gridColumn, 1);

    pnlCusFilter = Named(new QFrame(this), "pnlCusFilter");
    BuildForcastPanel();
    // The panel has a fixed width of 128, so the grid column gets every other pixel of the row.
    body->addWidget(pnlCusFilter);
    layout->addLayout(body, 1);

    BuildPopupMenu();
    dbgrdhCustomerList->SetPopupMenu(pmCusBusOppSet);

    edtFilter2->installEventFilter(this);
    WireToolBar();
    WireForcastPanel();
    WirePopupMenu();
}

TCustomerPage::~TCustomerPage() = default;

void TCustomerPage::BuildToolBar() {
    btnAddCustomer = AddToolButton(tlb1, "btnAddCustomer", QStringLiteral("新增(&W)"));
    btnEditCustomer = AddToolButton(tlb1, "btnEditCustomer", QStringLiteral("修改"));
    btnAddCusMemo = AddToolButton(tlb1, "btnAddCusMemo", QStringLiteral("备注"));
    btnRefreshCustomer = AddToolButton(tlb1, "btnRefreshCustomer", QStringLiteral("刷新"));
    tlb1->addSeparator();
    btnShowAllCus = AddToolButton(tlb1, "btnShowAllCus", AllCustomers);
    btnNormalCusotmer = AddToolButton(tlb1, "btnNormalCusotmer", QStringLiteral("普通客户"));
    btnCusStandBy = AddToolButton(tlb1, "btnCusStandBy", QStringLiteral("暂选客户"));
    btnTargetCus = AddToolButton(tlb1, "btnTargetCus", QStringLiteral("目标客户"));
    btnBusinessCus = AddToolButton(tlb1, "btnBusinessCus", QStringLiteral("商机客户"));
    btnDealCustomer = AddToolButton(tlb1, "btnDealCustomer", DealCustomers);
    btnNotReceiveMoneyCus =
        AddToolButton(tlb1, "btnNotReceiveMoneyCus", QStringLiteral("尾款客户"));
    btnPauseCustomer = AddToolButton(tlb1, "btnPauseCustomer", QStringLiteral("暂停客户"));
    btnCusNotCustomer = AddToolButton(tlb1, "btnCusNotCustomer", QStringLiteral("非客户"));
    btnCusNotDefineCustomer =
        AddToolButton(tlb1, "btnCusNotDefineCustomer", QStringLiteral("未定义"));
    tlb1->addSeparator();
    // Parented to the tool bar, then placed on it with `addWidget`, after the state buttons.
    edtFilter2 = Named(new QLineEdit(tlb1), "edtFilter2");
    const QString hint = QStringLiteral("输入名称或者拼音，按F3可模糊查询客户");
    edtFilter2->setToolTip(hint);
    edtFilter2->setPlaceholderText(QStringLiteral("名称或拼音"));
    edtFilter2->setClearButtonEnabled(true);
    // The box may shrink to 74 pixels on a narrow tool bar and never grows past 180.
    edtFilter2->setMinimumWidth(74);
    edtFilter2->setMaximumWidth(180);
    tlb1->addWidget(edtFilter2);
    // The "&F" marks F as the button's mnemonic.
    btnFind2 = AddToolButton(tlb1, "btnFind2", QStringLiteral("查找(&F)"));
}

// Lays out twelve buttons in two columns (rows 0 to 5), with the two month pickers below them in
// row 6 spanning both columns. The work buttons sit under the group, and a stretch keeps all of it
// at the top.
void TCustomerPage::BuildForcastPanel() {
    pnlCusFilter->setFixedWidth(128);
    auto layout = new QVBoxLayout(pnlCusFilter);
    layout->setContentsMargins(2, 0, 2, 2);
    grpCusForcast = Named(new QGroupBox(QStringLiteral("预测时间"), pnlCusFilter), "grpCusForcast");
    auto grid = new QGridLayout(grpCusForcast);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(2);
    // Every button is made the same way. `setAutoDefault(false)` keeps a focused button from
    // taking over as the default button.
    auto button = [this, grid](const char* name, const QString& caption, int row, int column) {
        auto b = Named(new QPushButton(caption, grpCusForcast), name);
        b->setAutoDefault(false);
        b->setMinimumWidth(20);
        grid->addWidget(b, row, column);
        return b;
    };
    btnPastPeriod = button("btnPastPeriod", QStringLiteral("过往"), 0, 0);
    btnCusForcusFuture = button("btnCusForcusFuture", QStringLiteral("未来"), 0, 1);
    btnCusThisMonth = button("btnCusThisMonth", QStringLiteral("本月"), 1, 0);
    btnCusLastMonth = button("btnCusLastMonth", QStringLiteral("上月"), 1, 1);
    btnThisSeason = button("btnThisSeason", QStringLiteral("前3月"), 2, 0);
    btnCusFirsPartYear = button("btnCusFirsPartYear", QStringLiteral("前6月"), 2, 1);
    btnCusThisTreeMonth = button("btnCusThisTreeMonth", QStringLiteral("近3月"), 3, 0);
    btnCusNextMonth = button("btnCusNextMonth", QStringLiteral("下月"), 3, 1);
    btnNextSeason = button("btnNextSeason", QStringLiteral("后3月"), 4, 0);
    btnSecondPardYear = button("btnSecondPardYear", QStringLiteral("后6月"), 4, 1);
    btnCusForcusPeriodAll = button("btnCusForcusPeriodAll", QStringLiteral("所有"), 5, 0);
    btnCusForcastDateFind = button("btnCusForcastDateFind", QStringLiteral("查找"), 5, 1);

    auto picker = [this](const char* name) {
        auto p = Named(new QDateEdit(grpCusForcast), name);
        // The pickers show only year and month, but they still carry a full date, and
        // `FindPickedForcastPeriod` passes that date on.
        p->setDisplayFormat(QStringLiteral("yyyy.MM"));
        p->setCalendarPopup(true);
        return p;
    };
    auto lblFrom = Named(new QLabel(QStringLiteral("从"), grpCusForcast), "lblForcastFrom");
    dtpCusForcastMonthStartDate = picker("dtpCusForcastMonthStartDate");
    lblFrom->setBuddy(dtpCusForcastMonthStartDate);
    // Stored as a member because `WireForcastPanel` connects its double click, which copies "从"
    // into "到".
    lblForcastTo_ = Named(new TClickableLabel(QStringLiteral("到"), grpCusForcast), "lblForcastTo");
    lblForcastTo_->setToolTip(QStringLiteral("双击：与“从”相同"));
    dtpCusForcastMonthEndDate = picker("dtpCusForcastMonthEndDate");
    lblForcastTo_->setBuddy(dtpCusForcastMonthEndDate);
    auto pickers = new QGridLayout;
    pickers->setHorizontalSpacing(2);
    pickers->addWidget(lblFrom, 0, 0);
    pickers->addWidget(dtpCusForcastMonthStartDate, 0, 1);
    pickers->addWidget(lblForcastTo_, 1, 0);
    pickers->addWidget(dtpCusForcastMonthEndDate, 1, 1);
    // Spans one row and both columns of the button grid.
    grid->addLayout(pickers, 6, 0, 1, 2);
    layout->addWidget(grpCusForcast);

    btnStartWork = Named(new QPushButton(QStringLiteral("上班"), pnlCusFilter), "btnStartWork");
    btnGetOffWork = Named(new QPushButton(QStringLiteral("下班"), pnlCusFilter), "btnGetOffWork");
    for (QPushButton* b : {btnStartWork, btnGetOffWork}) {
        b->setAutoDefault(false);
        layout->addWidget(b);
    }
    layout->addStretch(1);
}

// Builds the top-level items, then two submenus: one that changes a customer's state and one that
// creates a project in a given state. `WirePopupMenu` maps each item to a handler.
void TCustomerPage::BuildPopupMenu() {
    pmCusBusOppSet = Named(new QMenu(this), "pmCusBusOppSet");
    QMenu* m = pmCusBusOppSet;
    N95 = AddMenuItem(m, "N95", QStringLiteral("创建客户备注"));
    N103 = AddMenuItem(m, "N103", QStringLiteral("设置项目金额"));
    N104 = AddMenuItem(m, "N104", QStringLiteral("设置项目备注"));
    N66 = AddMenuItem(m, "N66", QStringLiteral("创建客户计划"));
    m->addSeparator();
    N77 = AddMenuItem(m, "N77", QStringLiteral("查看计划"));
    N96 = AddMenuItem(m, "N96", QStringLiteral("查看备注"));
    N71 = AddMenuItem(m, "N71", QStringLiteral("按客户筛选"));
    m->addSeparator();
    // `addMenu` returns the submenu, which `m` owns, and the items below it are added to that
    // submenu.
    N94 = Named(m->addMenu(QStringLiteral("设置项目")), "N94");
    N69 = AddMenuItem(N94, "N69", QStringLiteral("转为普通客户"));
    N101 = AddMenuItem(N94, "N101", QStringLiteral("转为暂选客户"));
    N56 = AddMenuItem(N94, "N56", QStringLiteral("转为目标客户"));
    N57 = AddMenuItem(N94, "N57", QStringLiteral("转为商机客户"));
    N58 = AddMenuItem(N94, "N58", QStringLiteral("转为成交客户"));
    N59 = AddMenuItem(N94, "N59", QStringLiteral("转为尾款客户"));
    N62 = AddMenuItem(N94, "N62", QStringLiteral("转为暂停客户"));
    N94->addSeparator();
    N64 = AddMenuItem(N94, "N64", QStringLiteral("转为非客户"));
    N93 = Named(m->addMenu(QStringLiteral("创建项目")), "N93");
    N65 = AddMenuItem(N93, "N65", QStringLiteral("创建普通客户"));
    N102 = AddMenuItem(N93, "N102", QStringLiteral("创建暂选客户"));
    N54 = AddMenuItem(N93, "N54", QStringLiteral("创建目标客户"));
    N63 = AddMenuItem(N93, "N63", QStringLiteral("创建商机客户"));
    N81 = AddMenuItem(N93, "N81", QStringLiteral("创建成交客户"));
    N76 = AddMenuItem(N93, "N76", QStringLiteral("创建尾款客户"));
    m->addSeparator();
    N87 = AddMenuItem(m, "N87", QStringLiteral("跟进中"));
    N88 = AddMenuItem(m, "N88", QStringLiteral("未跟进"));
    m->addSeparator();
    N67 = AddMenuItem(m, "N67", QStringLiteral("设为重点"));
    N68 = AddMenuItem(m, "N68", QStringLiteral("设为容易"));
    N70 = AddMenuItem(m, "N70", QStringLiteral("设为小单"));
    N73 = AddMenuItem(m, "N73", QStringLiteral("设为已签"));
    N74 = AddMenuItem(m, "N74", QStringLiteral("已回款"));
    N72 = AddMenuItem(m, "N72", QStringLiteral("清空"));
    m->addSeparator();
    N91 = AddMenuItem(m, "N91", QStringLiteral("按级别筛选"));
    N92 = AddMenuItem(m, "N92", QStringLiteral("取消级别筛选"));
}

void TCustomerPage::WireToolBar() {
    GuardedConnect(btnAddCustomer, &QToolButton::clicked, this, [this] { AddCustomer(); });
    GuardedConnect(btnEditCustomer, &QToolButton::clicked, this,
                   [this] { EditCustomer(QStringLiteral("Edit")); });
    GuardedConnect(btnAddCusMemo, &QToolButton::clicked, this,
                   [this] { EditCustomer(QStringLiteral("EditCusAdd")); });
    GuardedConnect(btnRefreshCustomer, &QToolButton::clicked, this,
                   [this] { host_.RefreshCustomerList(); });
    // Pairs each state button with the value that `SetCustomerStateFilter` receives. The "未定义"
    // button passes an empty string. `btnDealCustomer` is not in this table because it also sets a
    // forecast period.
    const std::pair<QToolButton*, QString> states[] = {
        {btnShowAllCus, AllCustomers},
        {btnNormalCusotmer, QStringLiteral("普通客户")},
        {btnCusStandBy, QStringLiteral("暂选客户")},
        {btnTargetCus, QStringLiteral("目标客户")},
        {btnBusinessCus, QStringLiteral("商机客户")},
        {btnNotReceiveMoneyCus, QStringLiteral("尾款客户")},
        {btnPauseCustomer, QStringLiteral("暂停客户")},
        {btnCusNotCustomer, QStringLiteral("非客户")},
        {btnCusNotDefineCustomer, QString()},
    };
    for (const auto& [button, state] : states)
        GuardedConnect(button, &QToolButton::clicked, this,
                       [this, state = state] { SetCustomerStateFilter(state); });
    GuardedConnect(btnDealCustomer, &QToolButton::clicked, this, [this] { ShowDealCustomers(); });
    // Text an input method commits arrives without key events of its own.
    GuardedConnect(edtFilter2, &QLineEdit::textChanged, this, [this] {
        // `std::exchange` reads the flag and resets it in one step. Only the first text change
        // after an input-method event that carried a commit string searches; typed keys search on
        // release in `eventFilter`, and later changes, including ones made in code, are ignored.
        if (!std::exchange(inputMethodCommitted_, false))
            return;
        // Searches only when `SearchesWhileTyping` allows it for the login server, the same rule
        // that `SearchKeyReleased` applies to ordinary keys.
        if (SearchesWhileTyping(GobalVariable->LoginServer)) {
            FindCustomer(edtFilter2->text());
            host_.ShowCurrentCustomer();
        }
    });
    GuardedConnect(btnFind2, &QToolButton::clicked, this,
                   [this] { FindCustomer(edtFilter2->text().trimmed()); });
}

void TCustomerPage::WireForcastPanel() {
    // Maps each period button to the `TForcastButton` value that `ApplyForcastButton` turns into a
    // pair of months.
    const std::pair<QPushButton*, TForcastButton> periods[] = {
        {btnPastPeriod, TForcastButton::Past},
        {btnCusForcusFuture, TForcastButton::Future},
        {btnCusThisMonth, TForcastButton::ThisMonth},
        {btnCusLastMonth, TForcastButton::LastMonth},
        {btnCusNextMonth, TForcastButton::NextMonth},
        {btnThisSeason, TForcastButton::ThreeBefore},
        {btnCusFirsPartYear, TForcastButton::SixBefore},
        {btnCusThisTreeMonth, TForcastButton::ThreeAround},
        {btnNextSeason, TForcastButton::ThreeAfter},
        {btnSecondPardYear, TForcastButton::SixAfter},
        {btnStartWork, TForcastButton::Past},
        {btnGetOffWork, TForcastButton::Past},
    };
    for (const auto& [button, period] : periods)
        GuardedConnect(button, &QPushButton::clicked, this,
                       [this, period = period] { ApplyForcastButton(period); });
    // `ClearForcastPeriod` does not reload by itself, so this handler reloads explicitly; the list
    // then spans every forecast month.
    GuardedConnect(btnCusForcusPeriodAll, &QPushButton::clicked, this, [this] {
        ClearForcastPeriod();
        host_.RefreshCustomerList();
    });
    GuardedConnect(btnCusForcastDateFind, &QPushButton::clicked, this,
                   [this] { FindPickedForcastPeriod(); });
    GuardedConnect(lblForcastTo_, &TClickableLabel::doubleClicked, this, [this] {
        // Focus moves first, so the end picker is ready for editing with the start date already in
        // it.
        dtpCusForcastMonthEndDate->setFocus();
        dtpCusForcastMonthEndDate->setDate(dtpCusForcastMonthStartDate->date());
    });
}

void TCustomerPage::WirePopupMenu() {
    // A generic lambda: `slot` takes each handler's own lambda type and is moved into the
    // connection.
    auto on = [this](QAction* item, auto slot) {
        GuardedConnect(item, &QAction::triggered, this, std::move(slot));
    };
    on(N95, [this] { host_.EditCusMemo(QStringLiteral("Insert")); });
    on(N103, [this] { EditBusOpp(QStringLiteral("SetBusOppForcastMoney")); });
    on(N104, [this] { EditBusOpp(QStringLiteral("SetBusOppMemo")); });
    on(N66, [this] { host_.EditPlanMemo(QStringLiteral("Insert")); });
    on(N77, [this] {
        // Like every action on a row, this checks for a customer row first and refuses on an empty
        // list.
        RequireCustomerRow();
        host_.ShowPlansOfCustomer(list_->GetCustomerCode());
    });
    on(N96, [this] { host_.ActivateMemoPage(); });
    on(N71, [this] {
        RequireCustomerRow();
        // Replaces the name search with the row's full name. `FindCustomer` also clears the
        // forecast period, so the list shows that customer across all months.
        FindCustomer(list_->GetCustomerFullName());
    });
    // Each item passes its edit state to `EditBusOpp`. The `QLatin1String` wraps the literal and
    // becomes a `QString` when the handler runs.
    const std::pair<QAction*, const char*> busOpp[] = {
        {N69, "SetAsNormalCus"},
        {N101, "SetAsStandByCus"},
        {N56, "SetAsTargetCus"},
        {N57, "SetAsBusOppCus"},
        {N58, "SetAsDealCus"},
        {N59, "SetAsNotReceiveMoneyCus"},
        {N62, "SetAsStopCus"},
        {N65, "CreateNormalCus"},
        {N102, "CreateStandByCus"},
        {N54, "CreateTargetCus"},
        {N63, "CreateBusOppCus"},
        {N81, "CreateDealCus"},
        {N76, "CreateNotReceiveMoneyCus"},
    };
    for (const auto& [item, state] : busOpp)
        on(item, [this, state = QLatin1String(state)] { EditBusOpp(state); });
    // "转为非客户" does not go through `EditBusOpp`; it goes through `ChangeCustomerState`, which asks
    // for confirmation first.
    on(N64, [this] { ChangeCustomerState(QStringLiteral("非客户")); });
    // Grade values carry a numeric prefix, for example "11-重要". "清空" passes an empty string.
    const std::pair<QAction*, QString> grades[] = {
        {N87, QStringLiteral("02-跟进中")}, {N88, QStringLiteral("01-未跟进")},
        {N67, QStringLiteral("11-重要")},   {N68, QStringLiteral("12-容易")},
        {N70, QStringLiteral("13-小单")},   {N73, QStringLiteral("16-已签")},
        {N74, QStringLiteral("17-已回款")}, {N72, QString()},
    };
    for (const auto& [item, grade] : grades)
        on(item, [this, grade = grade] { SetCusGrade(grade); });
    on(N91, [this] { FilterCurrentGrade(); });
    on(N92, [this] { ClearGradeFilter(); });
}

// Seeds `LoginDate`, `ForcastMonthDate` and both pickers with the login date. It then binds a new
// list to the data source and the grid and connects the chart to the list's query. Each reload
// reopens the query, so the chart redraws with the period bounds in force at that moment.
void TCustomerPage::CreateList(const QDateTime& loginDate) {
    LoginDate = loginDate;
    ForcastMonthDate = loginDate;
    dtpCusForcastMonthStartDate->setDate(loginDate.date());
    dtpCusForcastMonthEndDate->setDate(loginDate.date());
    list_ = std::make_unique<TDbgridEhAdoCustomer>();
    list_->SetDataSource(dsCustomer);
    list_->BindGrid(dbgrdhCustomerList);
    TADOQuery* rows = list_->AdoAQ->DataSet;
    GuardedConnect(rows, &TADOQuery::AfterOpen, chtForecast,
                   [this, rows] { chtForecast->Redraw(*rows, forcastLower_, forcastUpper_); });
    GuardedConnect(chtForecast, &TForecastChart::MonthClicked, this,
                   [this](const QString& month) { SetForcastPeriod(month, month); });
    list_->SetDbGridEhCustomerGrid();
}

// After this, handlers other than `RequireCustomerRow` would reach a null `list_`, so they need a
// list between `CreateList` and `FreeList`.
void TCustomerPage::FreeList() {
    list_.reset();
}

void TCustomerPage::OpenList() {
    list_->OpenData();
}

void TCustomerPage::SetCustomerStateFilter(const QString& state) {
    // Replaces only the state part of the statement; the period, grade and name filters stay as
    // they are.
    list_->SetSqlWhereStrDefined1CustomerState(state);
    host_.RefreshCustomerList();
}

void TCustomerPage::ShowDealCustomers() {
    // The first reload applies the state, and `SetForcastPeriod` reloads again restricted to the
    // login month. The period is then cleared without a reload, so the list and chart keep showing
    // the login month until the next refresh.
    SetCustomerStateFilter(DealCustomers);
    const QString loginMonth = ForcastMonthText(LoginDate, 0);
    SetForcastPeriod(loginMonth, loginMonth);
    ClearForcastPeriod();
}

void TCustomerPage::SetForcastPeriod(const QString& lower, const QString& upper) {
    // The bounds are stored before the reload, because the query's `AfterOpen` redraw reads them.
    forcastLower_ = lower;
    forcastUpper_ = upper;
    list_->SetSqlWhereStrDefined2CusForcastPeriod2(lower, upper);
    host_.RefreshCustomerList();
}

void TCustomerPage::ApplyForcastButton(TForcastButton button) {
    // The period is computed from the button, the login date and `ForcastMonthDate`.
    const TMonthPeriod period = ForcastPeriod(button, LoginDate, ForcastMonthDate);
    SetForcastPeriod(period.Lower, period.Upper);
}

// Empties both bounds and the statement's period part but does not reload. The caller decides when
// the change shows.
void TCustomerPage::ClearForcastPeriod() {
    forcastLower_.clear();
    forcastUpper_.clear();
    list_->SetSqlWhereStrDefined2CusForcastPeriod(QString());
}

void TCustomerPage::FindPickedForcastPeriod() {
    const TMonthPeriod period =
        PickedForcastPeriod(dtpCusForcastMonthStartDate->date(), dtpCusForcastMonthEndDate->date());
    SetForcastPeriod(period.Lower, period.Upper);
}

void TCustomerPage::FindCustomer(const QString& text) {
    const QString trimmed = text.trimmed();
    // Admins and unrestricted users may search with text that `IsSearchTextTooShort` rejects for
    // everyone else; other users get the message and `Abort()`.
    if (IsSearchTextTooShort(trimmed) && !IsAdminUser() && !IsUnrestrictedUser()) {
        ShowMessage(QStringLiteral("至少输入2个字符"));
        Abort();
    }
    const QString pattern = CustomerSearchPattern(trimmed);
    // The same pattern goes into both the full-name and the short-name fields of the search.
    list_->FindCusFullName = pattern;
    list_->FindCusName = pattern;
    list_->SetSqlSelStrWhereWithCusCodeOrName();
    // Name searches span every forecast month, so any period is dropped before the reload.
    ClearForcastPeriod();
    host_.RefreshCustomerList();
}

void TCustomerPage::SearchKeyReleased(int key) {
    // F3, Return and Enter always search. Any other key searches only when the login server allows
    // searching while typing.
    const bool searchKey = key == Qt::Key_F3 || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!searchKey && !SearchesWhileTyping(GobalVariable->LoginServer))
        return;
    FindCustomer(edtFilter2->text());
    host_.ShowCurrentCustomer();
}

void TCustomerPage::AddCustomer() {
    QString code;
    {
        // The dialog lives in its own block, so it is destroyed before the list reloads; its code
        // is read out first.
        TfrmCustomerAdd dialog(this);
        dialog.exec();
        code = dialog.GetCusCode();
    }
    // Reloads even when the dialog was cancelled. It locates a row only when the dialog returned a
    // code.
    host_.RefreshCustomerList();
    if (!code.isEmpty())
        list_->LocalWithCusCode(code);
    host_.ShowCurrentCustomer();
}

void TCustomerPage::EditCustomer(const QString& editState) {
    RequireCustomerRow();
    // Code and full name are stored before the dialog opens. After a save,
    // `ReloadAtCurrentCustomer` finds the row again by `CurCusCode`.
    CurCusCode = list_->GetCustomerCode();
    CurCusFullName = list_->GetCustomerFullName();
    bool saved = false;
    {
        TfrmCustomerUpdate dialog(this);
        dialog.EditState = editState;
        dialog.CusCode = CurCusCode;
        dialog.CusFullName = CurCusFullName;
        dialog.CusName = list_->GetCustomerName();
        dialog.CusMemo = list_->GetCusMemo_Cus();
        dialog.exec();
        saved = dialog.IsSaveOk;
    }
    if (!saved)
        return;
    ReloadAtCurrentCustomer();
    host_.ShowCurrentCustomer();
}

void TCustomerPage::EditBusOpp(const QString& editState) {
    RequireCustomerRow();
    bool saved = false;
    {
        TfrmEditBusOpp dialog(this);
        dialog.CusFullName = list_->GetCustomerFullName();
        dialog.CusCode = list_->GetCustomerCode();
        dialog.BusOppCode = list_->GetBusOppCode();
        dialog.CusState = list_->GetBusOppState();
        dialog.BusOppState = list_->GetBusOppState();
        dialog.ForcastMoney = list_->GetForcastMoney();
        dialog.ForcastMonth = list_->GetForcastMonth();
        dialog.BusOppMemo = list_->GetBusOppMemo();
        dialog.ForcastTypeName = list_->GetBusOppForcastTypeName();
        dialog.SetEditState(editState);
        // Both checks run before `exec()`, so a refused change shows only the message and never
        // opens the dialog.
        if (!dialog.CheckHasBusOpp()) {
            ShowMessage(QStringLiteral("请先创建目标客户或商机客户"));
            return;
        }
        if (!dialog.CheckStateChange()) {
            ShowMessage(QStringLiteral("成交客户不允许转为其他状态"));
            return;
        }
        dialog.exec();
        saved = dialog.IsSaveOk;
    }
    // Unlike the other edits, this reloads without returning to the row.
    if (saved)
        host_.RefreshCustomerList();
}

void TCustomerPage::SetCusGrade(const QString& value) {
    RequireCustomerRow();
    CurCusCode = list_->GetCustomerCode();
    // The code is trimmed, so a code made only of spaces counts as no business opportunity, and
    // the grade goes on the customer itself.
    const QString busOppCode = list_->GetBusOppCode().trimmed();
    if (busOppCode.isEmpty()) {
        list_->SetCustomerGrade(value);
    } else {
        TBusOppOperate operate;
        operate.BusOppCode = busOppCode;
        operate.CusCode = CurCusCode;
        operate.BusOppType = value;
        // With a business opportunity, the grade is stored as that opportunity's type instead of
        // the customer's grade.
        operate.UpdateBusOppType();
    }
    ReloadAtCurrentCustomer();
}

void TCustomerPage::ChangeCustomerState(const QString& state) {
    RequireCustomerRow();
    CurCusCode = list_->GetCustomerCode();
    bool confirmed = false;
    {
        TfrmSetCustomerStateMoney dialog(this);
        dialog.CusFullName = list_->GetCustomerFullName();
        dialog.CusCode = CurCusCode;
        dialog.Caption = QStringLiteral("转为:") + state;
        dialog.exec();
        // The state changes only when the dialog reports a save; a cancel leaves the customer and
        // the list untouched.
        confirmed = dialog.IsSaveOk;
    }
    if (!confirmed)
        return;
    list_->SetCustomerState(state);
    ReloadAtCurrentCustomer();
}

void TCustomerPage::FilterCurrentGrade() {
    // The filter takes the grade of the row that is current now, so the choice of row decides
    // which grade the list keeps.
    list_->FilterCusGrade = list_->GetCusGrade();
    list_->SetSqlWhereStrDefined3WithCusGrade();
    host_.RefreshCustomerList();
}

void TCustomerPage::ClearGradeFilter() {
    list_->ClearSetSqlWhereStrDefined3WithCusGrade();
    host_.RefreshCustomerList();
}

// Admins keep every control. Everyone else loses "add customer". Users who are not unrestricted
// also lose the deal, all-customers and final-payment filters and the four menu items that set or
// create deal and final-payment customers. Without edit rights, "修改" is disabled too.
void TCustomerPage::ApplyUserRights(bool admin, bool unrestricted, bool editing) {
    if (admin)
        return;
    btnAddCustomer->setEnabled(false);
    if (!unrestricted) {
        for (QToolButton* b : {btnDealCustomer, btnShowAllCus, btnNotReceiveMoneyCus})
            b->setEnabled(false);
        for (QAction* item : {N58, N81, N59, N76})
            item->setEnabled(false);
    }
    if (!editing)
        btnEditCustomer->setEnabled(false);
}

bool TCustomerPage::GridHasFocus() const {
    return dbgrdhCustomerList->hasFocus();
}

void TCustomerPage::ReloadAtCurrentCustomer() {
    // The reload replaces the rows, so locating the customer has to come after it.
    host_.RefreshCustomerList();
    list_->LocalWithCusCode(CurCusCode);
}

void TCustomerPage::RequireCustomerRow() const {
    // With no list, an empty code goes to `RequireCustomer`, so a missing list is treated like an
    // empty one.
    RequireCustomer(list_ ? list_->GetCustomerCode() : QString());
}

void TCustomerPage::WatchSearchKeys() {
    // Filters installed on the application see events before the filters installed on the objects
    // themselves.
    qApp->installEventFilter(this);
}

// Handles only the search box. A key counts for a search only when its press and release both
// happen here. For example, if Tab moves the focus into the box, the box sees only Tab's release,
// which is not in `keysDown_`, so no search runs.
bool TCustomerPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edtFilter2)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto key = static_cast<QKeyEvent*>(event);
        // Auto-repeated presses are not recorded, so holding a key still counts as one press.
        if (!key->isAutoRepeat())
            keysDown_.insert(key->key());
        // Enter stays in the box and searches when it is released.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return true;
        break;
    }
    case QEvent::KeyRelease: {
        const auto key = static_cast<QKeyEvent*>(event);
        // `remove` returns true only for a key whose press was recorded here, so each press
        // searches at most once.
        if (!key->isAutoRepeat() && keysDown_.remove(key->key()))
            Guard([&] { SearchKeyReleased(key->key()); });
        break;
    }
    case QEvent::InputMethod:
        // A commit sets the flag, and a pre-edit-only event clears it; the `textChanged` handler
        // consumes the flag.
        inputMethodCommitted_ = !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty();
        break;
    case QEvent::FocusOut:
        // Keys held while the box loses focus are forgotten, so releasing them later does not
        // search.
        keysDown_.clear();
        break;
    default:
        break;
    }
    // Every event except the swallowed Enter press still goes on to the base class handler.
    return QFrame::eventFilter(watched, event);
}
