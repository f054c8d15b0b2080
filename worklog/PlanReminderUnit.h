#pragma once

#include "shell/core/ClickableLabelUnit.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <memory>

class QMdiArea;
class QStatusBar;
class TPlanReminderOperate;
class TfrmPlanReminder;

// Reminds the user of his plans due today or overdue: counts them when started and again each
// `every` of the workstation's clock and shows the count in the frame's status bar. The "今日提醒"
// list opens only when asked for (a click on the count, or the menu), so nothing takes the
// workbench's place or the keyboard; an open list is kept current. Never shows a box: a failed
// count keeps what was shown until the next one.
class TPlanReminder : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes DefaultEvery{15};
    // `poll` is how often the clock is looked at, so that a sleep or a changed clock is caught.
    TPlanReminder(QStatusBar* statusBar, QMdiArea* area,
                  std::chrono::milliseconds every = DefaultEvery,
                  std::chrono::milliseconds poll = std::chrono::seconds(30));
    ~TPlanReminder() override;

    // For the user now logged in: counts now, and from now on each `every`.
    void Start();
    // Counts now; the next count follows `every` later.
    void Check();
    // Opens the list, or brings it to the front.
    TfrmPlanReminder* ShowList();
    int Count() const { return count_; }
    TClickableLabel* NoticeLabel() const { return notice_; }

Q_SIGNALS:
    void PlanChosen(const QString& autoId);

private:
    void Tick();
    void ShowCount();
    TfrmPlanReminder* OpenList() const;

    QMdiArea* area_;
    QPointer<TClickableLabel> notice_;
    std::unique_ptr<TPlanReminderOperate> plans_;
    QTimer poll_;
    std::chrono::milliseconds every_;
    QDateTime lastCheck_;
    int count_ = 0;
};
