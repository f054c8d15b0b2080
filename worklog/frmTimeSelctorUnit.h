#pragma once

#include "shell/core/frmModDialogUnit.h"

#include <QDateTime>

class QPushButton;
class TLunarCalendar;

// Picks one day on the lunar month calendar. Double-clicking a day is the same as OK.
class TfrmTimeSelctor : public TfrmModDialog {
    Q_OBJECT
public:
    explicit TfrmTimeSelctor(QWidget* parent = nullptr);

    bool IsSelectOk() const { return IsSelectOk_; }
    void SetIsSelectOk(bool ok) { IsSelectOk_ = ok; }
    // The calendar's date taken at OK.
    QDateTime SelectedDate() const { return SelectedDate_; }

    // Shows today plus days.
    void SetCalendarDay(int days);

    TLunarCalendar* clnDateSelector;
    QPushButton* btnLastYear;
    QPushButton* btnNextYear;
    QPushButton* btnLastMonth;
    QPushButton* btnNextMonth;
    QPushButton* btnToday;
    QPushButton* btnLastWeek;
    QPushButton* btnNextWeek;
    QPushButton* btnOk;
    QPushButton* btnCancle;

protected:
    void InitFormShow() override;

private:
    void MoveMonths(int months);
    void btnOkClick();
    void btnCancleClick();

    bool IsSelectOk_ = false;
    QDateTime SelectedDate_;
};

// Lets the user pick a day and returns it; a cancelled or closed dialog ends the calling action
// with a silent abort.
QDateTime SelectDate();
