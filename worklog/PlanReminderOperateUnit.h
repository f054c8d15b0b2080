#pragma once

#include "worklog/PlanMemoOperateUnit.h"

#include <QDate>

// The plans that are due: the current user's own plans not yet carried out whose date is the
// given day or earlier, the oldest first, with the days each is overdue. Unlike the plan list,
// an administrator is reminded only of his own plans.
class TPlanReminderOperate : public TPlanMemoOperate {
public:
    // Select text, order and conditions for plans due on `today`.
    void SetSqlSelStrReminder(QDate today);
    void SetDbGridEhReminderColumn();
    // Opens the list without any message: a reminder must never put a box in front of the
    // user. False when the statement failed; the list is then empty.
    bool OpenReminderQuietly();
    int ReminderCount() const;
};
