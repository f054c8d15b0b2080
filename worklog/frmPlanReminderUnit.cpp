#include "worklog/frmPlanReminderUnit.h"

#include "data/AdoQueryUnit.h"
#include "data/DBGridEhUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/NamedWidgetUnit.h"
#include "shell/core/WorkstationClock.h"
#include "worklog/PlanReminderOperateUnit.h"
#include "worklog/PlanReminderSettingUnit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPlanReminder::TfrmPlanReminder(QWidget* parent) : TfrmModNormalChild(parent) {
    setObjectName(QStringLiteral("frmPlanReminder"));
    setWindowTitle(QStringLiteral("今日提醒"));

    dbgridReminder = Named(new TDBGridEh(this), "dbgridReminder");
    dsReminder = Named(new TDataSource(this), "dsReminder");
    dbgridReminder->SetDataSource(dsReminder);
    // Opened or brought back, the window has the keyboard in its rows.
    setFocusProxy(dbgridReminder);
    lblReminderInfo = Named(new QLabel(this), "lblReminderInfo");
    chkReminderOn =
        Named(new QCheckBox(QStringLiteral("提醒我(&T)：登录时和每15分钟"), this), "chkReminderOn");
    btnOpenPlan = Named(new QPushButton(QStringLiteral("打开计划(&O)"), this), "btnOpenPlan");
    btnRefresh = Named(new QPushButton(QStringLiteral("刷新(&R)"), this), "btnRefresh");

    auto bar = new QHBoxLayout;
    bar->addWidget(lblReminderInfo, 1);
    bar->addWidget(chkReminderOn);
    bar->addWidget(btnOpenPlan);
    bar->addWidget(btnRefresh);
    auto layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(dbgridReminder, 1);
    resize(760, 420);

    GuardedConnect(btnOpenPlan, &QPushButton::clicked, this, [this] { OpenCurrentPlan(); });
    GuardedConnect(btnRefresh, &QPushButton::clicked, this, [this] { Refresh(); });
    GuardedConnect(dbgridReminder, &QAbstractItemView::doubleClicked, this,
                   [this] { OpenCurrentPlan(); });
    GuardedConnect(chkReminderOn, &QCheckBox::toggled, this, [this](bool on) {
        SetPlanReminderOn(on);
        Q_EMIT ReminderOnChanged(on);
    });
}

TfrmPlanReminder::~TfrmPlanReminder() = default;

void TfrmPlanReminder::CreateOperateObjects() {
    // Shown again in the frame: the window keeps its list.
    if (list_)
        return;
    {
        const QSignalBlocker quiet(chkReminderOn);
        chkReminderOn->setChecked(IsPlanReminderOn());
    }
    list_ = std::make_unique<TPlanReminderOperate>();
    list_->SetPlanGrid(dbgridReminder);
    list_->SetDbGridEhReminderColumn();
    Refresh();
}

void TfrmPlanReminder::FreeOperateObjects() {
    list_.reset();
}

void TfrmPlanReminder::Refresh() {
    if (!list_)
        return;
    const QString current = list_->IsPlanEmpty() ? QString() : list_->GetPlanAutoId();
    list_->SetSqlSelStrReminder(WorkstationClock::Today());
    const bool read = list_->OpenReminderQuietly();
    if (!current.isEmpty())
        list_->LocatePlanAutoId(current);
    const int count = list_->ReminderCount();
    if (!read)
        lblReminderInfo->setText(
            QStringLiteral("计划读取失败：数据库连接断开或语句错误，请稍后刷新"));
    else if (count == 0)
        lblReminderInfo->setText(QStringLiteral("今天没有到期或逾期的计划"));
    else
        lblReminderInfo->setText(
            QStringLiteral("到期和逾期的计划共 %1 项，双击一行在工作台中打开").arg(count));
    btnOpenPlan->setEnabled(count > 0);
}

void TfrmPlanReminder::keyPressEvent(QKeyEvent* event) {
    // A list to glance at: Escape puts it away from its rows as well, where the frame's windows
    // otherwise keep it for the grid.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CloseWindow();
        return;
    }
    TfrmModNormalChild::keyPressEvent(event);
}

int TfrmPlanReminder::RowCount() const {
    return list_ ? list_->ReminderCount() : 0;
}

void TfrmPlanReminder::OpenCurrentPlan() {
    if (!list_ || list_->IsPlanEmpty())
        return;
    Q_EMIT PlanChosen(list_->GetPlanAutoId());
}
