#pragma once

#include <QWidget>

#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;
class TDataSource;
class TDBGridEh;
class TDbgridEhAdoCustomerMemo;
class TUpDown;
class TWorkbenchHost;

// The workbench's page "客户备注": the work log by customer, period, person and plan summary,
// with the memo editor. It owns the memo list.
class TCusMemoPage : public QWidget {
    Q_OBJECT
public:
    TCusMemoPage(TWorkbenchHost& host, QWidget* parent = nullptr);
    ~TCusMemoPage() override;

    void CreateList();
    void FreeList();
    TDbgridEhAdoCustomerMemo* List() const { return list_.get(); }

    // The customer's memos of all days: the whole statement, with the role read again.
    void ShowCustomerMemos(const QString& cusCode);
    // The customer's memos of all days, keeping the statement's user part.
    void SetCustomerCondition(const QString& cusCode);
    // Reopens the list; "修改" and "补充" follow the role.
    void Refresh();
    bool HasRows() const;
    bool GridHasFocus() const;

    void EditCusMemo(const QString& editState);
    // The day in the day box, as one day's filter.
    void ShowBoxDay();
    void StepBoxDay(int step);
    void SelectBoxDay();

    QToolBar* tlbCusMemoToolBar;
    QToolButton* btnNewCusMemo;
    QToolButton* btnEditCusMemo;
    QToolButton* btnEditCusMemoAdd;
    QToolButton* tbtnCusMemoQuery;
    QToolButton* tbtnCusMemoPriorDay;
    QToolButton* btnCusMemoToday;
    QToolButton* btnCusMemoNextDay;
    QToolButton* btnCusMemoThisWeek;
    QToolButton* btnCusMemoLastWeek;
    QToolButton* btnCusMemoThisMonth;
    QToolButton* btnCusMemoLastMonth;
    QToolButton* btnCumMemoDateSelect;
    QToolButton* btnAddPlan1;
    QLineEdit* edtCusMemoDay;
    TUpDown* udCusMemoDay;
    QToolButton* btnCusMemoDayOk;

    QMenu* pmCusMemoQuery;
    QAction* miAllCusMemo;
    QAction* miYearPlan;
    QAction* miQuarterPlan;
    QAction* miMonthPlan;

    TDBGridEh* dbgrdhCustomerMemoList;
    TDataSource* dsCustomerMemo;

    QMenu* pmCusMemo;
    QAction* miCusMemoNew;
    QAction* miCusMemoEdit;
    QAction* miCusMemoEditAdd;
    QAction* miCusMemoNewPlan;
    QAction* miCusMemoPsnFilter;
    QAction* miCusMemoPsnFilterClear;
    QAction* miCusMemoCusFilter;
    QAction* miCusMemoCusFilterClear;
    QAction* miCusMemoFindCustomer;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolBar();
    void BuildMenus();
    void Wire();
    // Sets a filter of the list, then reloads.
    void Filter(void (TDbgridEhAdoCustomerMemo::*setFilter)());
    void ShowDay(int day);
    // The memo row a click or a move in the memo grid selects.
    void DdGridEhCusMemoClick();

    TWorkbenchHost& host_;
    std::unique_ptr<TDbgridEhAdoCustomerMemo> list_;
};
