#pragma once

#include "shell/core/frmModNormalChildUnit.h"

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class TDataSource;
class TDBGridEh;
class TPlanReminderOperate;

// "今日提醒": the user's plans due today or overdue, the oldest first. A double click (or
// "打开计划") asks for the plan in the workbench; the check box turns the reminders off.
class TfrmPlanReminder : public TfrmModNormalChild {
    Q_OBJECT
public:
    explicit TfrmPlanReminder(QWidget* parent = nullptr);
    ~TfrmPlanReminder() override;

    // Reopens the list for the workstation's today, keeping the current plan when it is still
    // due. Quiet: a failure leaves the list empty and says so in the window.
    void Refresh();
    int RowCount() const;

    QLabel* lblReminderInfo;
    QCheckBox* chkReminderOn;
    QPushButton* btnOpenPlan;
    QPushButton* btnRefresh;
    TDBGridEh* dbgridReminder;
    TDataSource* dsReminder;

Q_SIGNALS:
    void PlanChosen(const QString& autoId);
    void ReminderOnChanged(bool on);

protected:
    void CreateOperateObjects() override;
    void FreeOperateObjects() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OpenCurrentPlan();

    std::unique_ptr<TPlanReminderOperate> list_;
};
