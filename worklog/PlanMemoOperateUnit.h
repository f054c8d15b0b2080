#pragma once

#include "data/DbgridEhAdoUnit.h"

#include <QString>

#include <memory>

class TDBGridEh;

// The subject of a plan: its text trimmed, cut at 100 GB18030 bytes (never inside a character),
// trimmed again.
QString PlanTitle(const QString& planMemo);

// The plan list's select text: one row per plan with its customer, planner and done state as
// texts; conditions and order refer to its columns.
QString PlanListSelectText();

// Work plans: the codes, the inserts and updates of the plan editor, and the plan list of the
// workbench with its per-user restriction and its finished-state, period, customer and planner
// filters. Runs on the shared business connection.
class TPlanMemoOperate {
public:
    // Size of the plan text's column in GB18030 bytes.
    static constexpr qsizetype PlanMemoBytes = 4000;

    TPlanMemoOperate();
    virtual ~TPlanMemoOperate();
    TPlanMemoOperate(const TPlanMemoOperate&) = delete;
    TPlanMemoOperate& operator=(const TPlanMemoOperate&) = delete;

    // The list binding; its query wrapper also runs the plan statements.
    TDbgridEhAdo* DbgridEhAdo = nullptr;

    QString PlanDate; // "YYYY-MM-DD"
    QString PlanMemo;
    QString CusCode;
    QString PlanAutoId;
    QString CreatePsn; // planner's name, for the planner filter

    void SetPlanDate(const QString& value) { PlanDate = value; }
    void SetPlanMemo(const QString& value) { PlanMemo = value; }
    void SetCusCode(const QString& value) { CusCode = value; }
    void SetPlanAutoId(const QString& value) { PlanAutoId = value; }

    // Today's workstation date "YYYYMMDD" and the next four-digit number of that day over all
    // users. Refuses when the day's 9999 numbers are used up.
    virtual QString GetNewPlanCode();
    QString GetPlanTitle() const;
    // A new unfinished plan of the current user. When another workstation takes the same code
    // at the same moment, the next free one is used.
    bool InsertIntoPlanMemo();
    // Date and text of plan PlanAutoId; code, subject, customer and planner stay.
    bool UpdatePlanMemo();

    void SetPlanGrid(TDBGridEh* grid);
    void SetDbGridEhPlanMemoColumn();
    // Select text, order, and the current user's restriction.
    void SetSqlSelStrPlanMemo();
    void OpenPlanMemo();

    // "未完成", "已完成", or empty for every plan.
    void SetPlanWhereFinishState(const QString& text);
    void SetPlanWhereNotFinished();
    void SetPlanWhereFinished();
    void SetPlanWhereAll();
    // Plans dated from the server's today + from to today + to, both inclusive.
    void SetPlanWhereDay(int from, int to);
    void SetPlanWhereCusCode(const QString& code);
    void ClearPlanWhereCusCode();
    void SetCreatePsn(const QString& name) { CreatePsn = name; }
    void SetPlanWhereCreatePsn();
    void ClearPlanWhereCreatePsn();
    void ClearPlanWhereDayAndCusCode();
    bool LocatePlanAutoId(const QString& id);
    bool IsPlanEmpty() const;

    // The current row of the list.
    QString GetPlanAutoId() const;
    QString GetPlanDate() const;
    QString GetPlanMemo() const;
    // "计划时间：" date, blank, CR, plan text.
    QString GetPlanMemoInfo() const;
    QString GetPlanFinished() const;
    QString GetFinishMemo() const;
    QString GetPlanCusCode() const;
    QString GetPlanCusFullName() const;
    // The planner's name.
    QString GetPlanCreatePsn() const;

private:
    TAdoAQ& AdoAQ() const { return *DbgridEhAdo->AdoAQ; }
    QString Field(const char* name) const;
    QVariantList InsertValues(const QString& planCode) const;
    bool IsPlanCodeTaken(const QString& planCode);

    std::unique_ptr<TDbgridEhAdo> list_;
};
