#pragma once

#include <QString>

// A customer as an editor needs it: the code it writes for and the name it shows.
struct TCustomerRef {
    QString Code;
    QString FullName;
};

// Every action that works on a customer ends here, with "请先选择一个客户", when there is none (an
// empty list after a search, say).
void RequireCustomer(const QString& cusCode);

// What the workbench's pages ask of the window that holds them: the steps that reach across
// pages. Each may end the user's action with a silent abort, which runs on through the caller.
class TWorkbenchHost {
public:
    virtual ~TWorkbenchHost() = default;

    // Reopens the customer list, then the plan list.
    virtual void RefreshCustomerList() = 0;
    virtual void RefreshCusMemoList() = 0;
    virtual void RefreshPlanList() = 0;
    // The memo box and the memo list follow the current customer row.
    virtual void ShowCurrentCustomer() = 0;
    virtual void FindCustomer(const QString& text) = 0;
    // Moves the customer list to the customer; stays put when it is not listed.
    virtual void LocateCustomer(const QString& cusCode) = 0;
    virtual bool HasCustomers() const = 0;
    // Whom a new memo or plan is for: the row of the memo or plan grid when that grid has the
    // focus and rows, else the current customer row.
    virtual TCustomerRef CustomerForNewEntry() const = 0;
    virtual void EditCusMemo(const QString& editState) = 0;
    virtual void EditPlanMemo(const QString& editState) = 0;
    // The plan page with the customer's plans, until the next plan reload.
    virtual void ShowPlansOfCustomer(const QString& cusCode) = 0;
    virtual void ActivateMemoPage() = 0;
    virtual void SetMemoBox(const QString& text) = 0;
};
