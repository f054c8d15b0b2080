#pragma once

#include "data/DbgridEhAdoUnit.h"

#include <QString>

// The memo list of the workbench: every memo of the customers the current user may see, newest
// first, with the period, customer, writer and plan-summary filters. No operation reopens the
// list; the caller does with OpenData. Runs on its own connection.
class TDbgridEhAdoCustomerMemo : public TDbgridEhAdo {
public:
    // The customer whose memos the list shows by default; assigned by the caller.
    QString CusCode;
    QString CreatePsnName;
    QString FilterCusCode;
    // The day, from the server's today, that the prior-day and next-day filters step from.
    int DayOffset = 0;

    void SetDbGridEhCustomerMemoColumn();
    // The list statement: select text, the current user's restriction, the customer CusCode and
    // the order newest first.
    void SetSqlSelStrCustomerMemo();

    // The period, customer and plan-summary filters share one where part and replace each other.
    void SetSqlSelStrWhereCustomerMemo();
    void SetSqlSelStrNoWhereCustomerMemo();
    // Memos created from the server's today + from to today + to, both inclusive.
    void SetSqlSelStrWhereDay(int from, int to);
    void SetSqlSelStrWhereToday();
    void SetSqlSelStrWhereYestoday();
    void SetSqlSelStrWhereThisWeek();
    void SetSqlSelStrWhereLastWeek();
    void SetSqlSelStrWhereThisMonth();
    void SetSqlSelStrWherelastMonth();
    void SetSqlSelStrWherePriorDay();
    void SetSqlSelStrWhereNextDay();
    void SetSqlSelStrThisMontPlan();
    void SetSqlSelStrThisQuaterPlan();
    void SetSqlSelStrThisYearPlan();

    // The writer filter (by name) and the customer filter combine with the period.
    void SetCreatePsnName(const QString& name) { CreatePsnName = name; }
    void SetSqlSelStrWhereDefine2WithCreatePsnName();
    void ClearSetSqlSelStrWhereDefine2WithCreatePsnName();
    void SetFilterCusCode(const QString& code) { FilterCusCode = code; }
    void SetSqlSelStrWhereDefine3WithCusCode();
    void ClearSetSqlSelStrWhereDefine3WithCusCode();

    // The current row; the empty text on an empty list. GetAutoId and GetCustomerMemo also give
    // the empty text on a closed list, the others let that error through.
    QString GetAutoId() const;
    QString GetCustomerCode() const;
    QString GetCustomerFullName() const;
    QString GetCustomerMemo() const;
    QString GetCreatePsnName() const;
    // The creation date as "YYYY-MM-DD".
    QString GetCusMemoDate() const;

private:
    QString Field(const char* name) const;
    QString FieldOrEmpty(const char* name) const;
    void SetPlanSummary(const QString& period);
};
