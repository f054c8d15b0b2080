#pragma once

#include "workbench/WorkbenchPeriodUnit.h"

#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class TDataSource;
class TDBGridEh;
class TPlanMemoOperate;
class TWorkbenchHost;

// The workbench's page "工作计划": the plans by done state, day range, customer and planner,
// with the plan editor and the carrying out of a plan. It owns the plan list.
class TPlanMemoPage : public QWidget {
    Q_OBJECT
public:
    TPlanMemoPage(TWorkbenchHost& host, QWidget* parent = nullptr);
    ~TPlanMemoPage() override;

    // The list on its grid, with the plans not yet carried out; no rows yet.
    void CreateList();
    void FreeList();
    TPlanMemoOperate* List() const { return list_.get(); }

    // Reopens the list and enables what needs a plan or a customer.
    void Refresh();
    bool HasRows() const;
    bool GridHasFocus() const;

    // "所有", "未完成" and "已完成": also drop the day range and the customer filter.
    void SetDoneState(void (TPlanMemoOperate::*setState)());
    void SetDays(const TDayRange& days);
    void ShowPeriod(TPlanPeriod period);
    // "上一天" (-1), "下一天" (+1): that single day; "今天" starts again at today.
    void StepDay(int step);
    void ShowToday();
    void SelectDay();
    // The customer's plans until the next reload.
    void ShowCustomerPlans(const QString& cusCode);
    // The plans not yet carried out, of every day, customer and planner, on the given plan.
    void ShowPlan(const QString& autoId);

    void EditPlanMemo(const QString& editState);
    void ExecutePlanMemo();
    void ShowPlanMemoInfo();

    int PlanDayOffset = 0;

    QToolBar* tlb2;
    QToolButton* btnPlanAdd;
    QToolButton* btnPlanEdit;
    QToolButton* btnPlanEditAdd;
    QToolButton* btnPlanMemoFinish;
    QToolButton* btnPlanAllPlan;
    QToolButton* btnPlanNotFinished;
    QToolButton* btnPlanFininshed;
    QToolButton* btnPlanPast;
    QToolButton* btnPlanTomorrow;
    QToolButton* btnPlanToday;
    QToolButton* btnPlanDayAfterTomorrow;
    QToolButton* btnPlanFuture;
    QToolButton* btnPlanMemoSelectDate;
    QToolButton* btnPlanLastWeek;
    QToolButton* btnPlanThisWeek;
    QToolButton* btnPlanNextWeek;
    QToolButton* btnPlanLastMonth;
    QToolButton* btnPlanThisMonth;
    QToolButton* btnPlanNextMonth;
    QToolButton* btnMyTask;
    QToolButton* btnPlanMemoEveryDayShouDo;

    TDBGridEh* dbgridPlanMemo;
    TDataSource* dsPlanMemo;

    QMenu* pmPlanMemo;
    QAction* miPlanExecute;
    QAction* miPlanNewMemo;
    QAction* miPlanNew;
    QAction* miPlanEdit;
    QAction* miPlanEditAdd;
    QAction* miPlanPsnFilter;
    QAction* miPlanPsnFilterClear;
    QAction* miPlanCusFilter;
    QAction* miPlanCusFilterClear;
    QAction* miPlanFindCustomer;

private:
    void BuildToolBar();
    void BuildMenu();
    void Wire();
    void DbGridPlanMemoClick();

    TWorkbenchHost& host_;
    std::unique_ptr<TPlanMemoOperate> list_;
};
