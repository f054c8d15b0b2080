#include "worklog/PlanReminderUnit.h"

#include "data/PublicMethodUnit.h"
#include "shell/core/ClickableLabelUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/WorkstationClock.h"
#include "worklog/PlanNoticeUnit.h"
#include "worklog/PlanReminderOperateUnit.h"
#include "worklog/PlanReminderSettingUnit.h"
#include "worklog/frmPlanReminderUnit.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

TPlanReminder::TPlanReminder(QStatusBar* statusBar, QMdiArea* area, std::chrono::milliseconds every,
                             std::chrono::milliseconds poll)
    : area_(area), notice_(new TClickableLabel(statusBar)),
      plans_(std::make_unique<TPlanReminderOperate>()), every_(every) {
    notice_->setObjectName(QStringLiteral("PlanReminderPane"));
    notice_->setCursor(Qt::PointingHandCursor);
    notice_->setToolTip(QStringLiteral("点击查看今日提醒"));
    notice_->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold; padding: 0 6px;"));
    notice_->hide();
    statusBar->addPermanentWidget(notice_);
    GuardedConnect(notice_.get(), &TClickableLabel::clicked, this, [this] { ShowList(); });
    GuardedConnect(&TPlanNotice::Instance(), &TPlanNotice::PlanFinished, this, [this] { Check(); });
    poll_.setInterval(poll);
    GuardedConnect(&poll_, &QTimer::timeout, this, [this] { Tick(); });
}

TPlanReminder::~TPlanReminder() {
    delete notice_;
}

void TPlanReminder::Start() {
    Check();
    poll_.start();
}

void TPlanReminder::Tick() {
    const QDateTime now = WorkstationClock::Now();
    // A clock set back would otherwise hold the next count off for as long.
    if (now >= lastCheck_.addMSecs(every_.count()) || now < lastCheck_)
        Check();
}

void TPlanReminder::Check() {
    lastCheck_ = WorkstationClock::Now();
    if (TfrmPlanReminder* list = OpenList())
        list->Refresh();
    if (!IsPlanReminderOn()) {
        count_ = 0;
        ShowCount();
        return;
    }
    plans_->SetSqlSelStrReminder(lastCheck_.date());
    if (plans_->OpenReminderQuietly()) {
        count_ = plans_->ReminderCount();
        ShowCount();
    }
}

void TPlanReminder::ShowCount() {
    notice_->setText(QStringLiteral("今日提醒：%1 项计划到期或逾期").arg(count_));
    notice_->setVisible(count_ > 0);
}

TfrmPlanReminder* TPlanReminder::OpenList() const {
    for (QMdiSubWindow* sub : area_->subWindowList())
        if (auto list = qobject_cast<TfrmPlanReminder*>(sub->widget()))
            return list;
    return nullptr;
}

TfrmPlanReminder* TPlanReminder::ShowList() {
    const bool wasOpen = OpenList() != nullptr;
    auto list = ShowMdiChildForm<TfrmPlanReminder>(area_);
    if (wasOpen) {
        list->Refresh();
    } else {
        GuardedConnect(list, &TfrmPlanReminder::PlanChosen, this,
                       [this](const QString& autoId) { Q_EMIT PlanChosen(autoId); });
        GuardedConnect(list, &TfrmPlanReminder::ReminderOnChanged, this, [this] { Check(); });
    }
    return list;
}
