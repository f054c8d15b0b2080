#pragma once

#include "shell/core/frmModNormalChildUnit.h"
#include "workbench/WorkbenchHostUnit.h"

#include <QDateTime>

class QFrame;
class QSplitter;
class QTabWidget;
class QTextEdit;
class TCusMemoPage;
class TCustomerPage;
class TPlanMemoPage;

// The workbench: the customer list above, the selected customer's memos and plans below, and the
// memo box on the right with the text of the selected customer, memo or plan. The window lays
// out the pages and carries what passes between them; each page owns its list.
class TfrmKelvoCrm2 : public TfrmModNormalChild, public TWorkbenchHost {
    Q_OBJECT
public:
    explicit TfrmKelvoCrm2(QWidget* parent = nullptr);
    ~TfrmKelvoCrm2() override;

    void RefreshCustomerList() override;
    void RefreshCusMemoList() override;
    void RefreshPlanList() override;
    void ShowCurrentCustomer() override;
    void FindCustomer(const QString& text) override;
    void LocateCustomer(const QString& cusCode) override;
    bool HasCustomers() const override;
    TCustomerRef CustomerForNewEntry() const override;
    void EditCusMemo(const QString& editState) override;
    void EditPlanMemo(const QString& editState) override;
    void ShowPlansOfCustomer(const QString& cusCode) override;
    void ActivateMemoPage() override;
    // The plan page on the plan, ready to be carried out.
    void ShowPlan(const QString& autoId);
    void SetMemoBox(const QString& text) override;

    // A customer row was selected: its memos, and the memo box with its latest memo.
    void DbGridEhCusClick();
    void ApplyUserRights();

    QDateTime WorkDate;

    QFrame* pnlRight;
    QTabWidget* pgc3;
    QTextEdit* redtMemo;
    QSplitter* spl1;
    QTabWidget* pgcCustomerList;
    QSplitter* spl4;
    TCustomerPage* pnlCustomerListTop;
    QFrame* pnlCustomerListBottom;
    // The customer's memos and plans beside the forecast chart of the list.
    QSplitter* splForecast;
    QTabWidget* pgcCustomerDetail;
    TCusMemoPage* tsCustomerMemo;
    TPlanMemoPage* tsPlanMemo;

protected:
    void CreateOperateObjects() override;
    void FreeOperateObjects() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormShow();
    void FormResize();
    QWidget* ContactsPage(const char* name, const QString& innerPage);
};
