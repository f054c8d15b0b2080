#include "worklog/PlanReminderOperateUnit.h"

#include "data/AdoAQUnit.h"
#include "data/AdoQueryUnit.h"
#include "data/PublicMethodUnit.h"
#include "shell/core/GobalVariableAppUnit.h"

void TPlanReminderOperate::SetSqlSelStrReminder(QDate today) {
    TAdoAQ& aq = *DbgridEhAdo->AdoAQ;
    const QString day = SqlQuoted(today.toString(QStringLiteral("yyyy-MM-dd")));
    // The overdue days count from the workstation's day, the same day that picks the plans.
    aq.SetSqlSelStr(QStringLiteral("Select r.*, DaysOverdue = datediff(day,r.dPlanDate,") + day +
                    QStringLiteral(") from (") + PlanListSelectText() + QStringLiteral(") r"));
    aq.SetSqlOrderStr(QStringLiteral("dPlanDate,AutoId"));
    aq.SetSqlWhereStrUser(QStringLiteral("and(cUserCode=") + SqlQuoted(GobalVariable->UserCode) +
                          QLatin1Char(')'));
    SetPlanWhereNotFinished();
    aq.SetSqlWhereStrDefined1(QStringLiteral("and (dPlanDate<=") + day + QLatin1Char(')'));
}

void TPlanReminderOperate::SetDbGridEhReminderColumn() {
    DbgridEhAdo->SetFieldNames(QStringLiteral("dPlanDate,cCusFullName,cPlanTitle,DaysOverdue"));
    DbgridEhAdo->SetTitleCaptions(QStringLiteral("计划时间,单位名称,计划主题,逾期天数"));
    DbgridEhAdo->SetColumnWidths(QStringLiteral("80,220,300,70"));
    DbgridEhAdo->BuildColumns();
}

bool TPlanReminderOperate::OpenReminderQuietly() {
    TADOQuery& rows = *DbgridEhAdo->AdoAQ->DataSet;
    try {
        rows.Close();
        rows.SQL = QStringList{DbgridEhAdo->AdoAQ->SqlText};
        rows.Open();
        return true;
    } catch (const std::exception&) {
        rows.Close();
        return false;
    }
}

int TPlanReminderOperate::ReminderCount() const {
    const TADOQuery& rows = *DbgridEhAdo->AdoAQ->DataSet;
    return rows.Active() ? rows.RecordCount() : 0;
}
