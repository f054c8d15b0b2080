#pragma once

#include "workbench/WorkbenchPeriodUnit.h"

#include <QDateTime>
#include <QFrame>
#include <QSet>

#include <memory>

class QAction;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;
class TClickableLabel;
class TDataSource;
class TDBGridEh;
class TDbgridEhAdoCustomer;
class TForecastChart;
class TWorkbenchHost;

// The upper half of the workbench's customer page: the customer tool bar with the state filters
// and the search box, the customer grid with its pop-up menu, and the forecast-period group. It
// owns the customer list and everything that changes a customer.
class TCustomerPage : public QFrame {
    Q_OBJECT
public:
    TCustomerPage(TWorkbenchHost& host, QWidget* parent = nullptr);
    ~TCustomerPage() override;

    // Builds the list on its grid with the login month as the forecast month; no rows yet.
    void CreateList(const QDateTime& loginDate);
    void FreeList();
    TDbgridEhAdoCustomer* List() const { return list_.get(); }
    // Opens the list with its current statement.
    void OpenList();

    void SetCustomerStateFilter(const QString& state);
    // The deal customers of the login month, then of every month at the next reload.
    void ShowDealCustomers();
    void SetForcastPeriod(const QString& lower, const QString& upper);
    void ApplyForcastButton(TForcastButton button);
    void ClearForcastPeriod();
    void FindPickedForcastPeriod();
    void FindCustomer(const QString& text);

    void AddCustomer();
    void EditCustomer(const QString& editState);
    void EditBusOpp(const QString& editState);
    void SetCusGrade(const QString& value);
    void ChangeCustomerState(const QString& state);
    void FilterCurrentGrade();
    void ClearGradeFilter();

    // Disables what the user's role and code do not allow; never enables.
    void ApplyUserRights(bool admin, bool unrestricted, bool editing);

    bool GridHasFocus() const;
    // Search keys: every released key against a local server, F3 and Enter otherwise.
    void SearchKeyReleased(int key);
    // Keeps Enter in the search box for the search, ahead of the window's key rules (which
    // would move the focus on); called once the window is shown and those rules are in place.
    void WatchSearchKeys();

    QString CurCusCode;
    QString CurCusFullName;
    QDateTime LoginDate;
    QDateTime ForcastMonthDate;

    QToolBar* tlb1;
    QToolButton* btnAddCustomer;
    QToolButton* btnEditCustomer;
    QToolButton* btnAddCusMemo;
    QToolButton* btnRefreshCustomer;
    QToolButton* btnShowAllCus;
    QToolButton* btnNormalCusotmer;
    QToolButton* btnCusStandBy;
    QToolButton* btnTargetCus;
    QToolButton* btnBusinessCus;
    QToolButton* btnDealCustomer;
    QToolButton* btnNotReceiveMoneyCus;
    QToolButton* btnPauseCustomer;
    QToolButton* btnCusNotCustomer;
    QToolButton* btnCusNotDefineCustomer;
    QLineEdit* edtFilter2;
    QToolButton* btnFind2;

    TDBGridEh* dbgrdhCustomerList;
    TDataSource* dsCustomer;
    QFrame* pnlStatisticInfo;
    // The list's forecast by month; redrawn whenever the list opens.
    TForecastChart* chtForecast;

    QFrame* pnlCusFilter;
    QGroupBox* grpCusForcast;
    QPushButton* btnPastPeriod;
    QPushButton* btnCusForcusFuture;
    QPushButton* btnCusThisMonth;
    QPushButton* btnCusLastMonth;
    QPushButton* btnThisSeason;
    QPushButton* btnCusFirsPartYear;
    QPushButton* btnCusThisTreeMonth;
    QPushButton* btnCusNextMonth;
    QPushButton* btnNextSeason;
    QPushButton* btnSecondPardYear;
    QPushButton* btnCusForcusPeriodAll;
    QPushButton* btnCusForcastDateFind;
    QDateEdit* dtpCusForcastMonthStartDate;
    QDateEdit* dtpCusForcastMonthEndDate;
    QPushButton* btnStartWork;
    QPushButton* btnGetOffWork;

    QMenu* pmCusBusOppSet;
    QAction* N95;
    QAction* N103;
    QAction* N104;
    QAction* N66;
    QAction* N77;
    QAction* N96;
    QAction* N71;
    QMenu* N94;
    QAction* N69;
    QAction* N101;
    QAction* N56;
    QAction* N57;
    QAction* N58;
    QAction* N59;
    QAction* N62;
    QAction* N64;
    QMenu* N93;
    QAction* N65;
    QAction* N102;
    QAction* N54;
    QAction* N63;
    QAction* N81;
    QAction* N76;
    QAction* N87;
    QAction* N88;
    QAction* N67;
    QAction* N68;
    QAction* N70;
    QAction* N73;
    QAction* N74;
    QAction* N72;
    QAction* N91;
    QAction* N92;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolBar();
    void BuildForcastPanel();
    void BuildPopupMenu();
    void WireToolBar();
    void WireForcastPanel();
    void WirePopupMenu();
    // Reloads and returns to the customer of `CurCusCode`.
    void ReloadAtCurrentCustomer();
    // An action on a customer needs a row to act on: refuses with a message on an empty list.
    void RequireCustomerRow() const;

    TWorkbenchHost& host_;
    TClickableLabel* lblForcastTo_;
    // The forecast filter's months, which the chart's axis spans; empty when none.
    QString forcastLower_;
    QString forcastUpper_;
    std::unique_ptr<TDbgridEhAdoCustomer> list_;
    // Keys pressed in the search box: only their release searches, not that of a key that
    // brought the focus here.
    QSet<int> keysDown_;
    bool inputMethodCommitted_ = false;
};
