#pragma once

#include "shell/core/frmModDialogUnit.h"

#include <QDateTime>

#include <memory>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class TLunarCalendar;
class TPlanMemoOperate;

// The plan dialog: a new plan for a customer, or a correction, supplement, postponement or
// advance of one. The date is chosen on the lunar calendar, in the date picker or with the day
// and weekday buttons; saving is possible only once the user has chosen it.
class TfrmPlanMemo : public TfrmModDialog {
    Q_OBJECT
public:
    explicit TfrmPlanMemo(QWidget* parent = nullptr);
    ~TfrmPlanMemo() override;

    // "Insert", "Edit", "EditAdd", "EditAddDelay" or "EditAddAhead", without regard to case.
    QString EditState() const { return EditState_; }
    void SetEditState(const QString& value) { EditState_ = value; }
    QString CusCode() const { return CusCode_; }
    void SetCusCode(const QString& value) { CusCode_ = value; }
    QString CusFullName() const { return CusFullName_; }
    void SetCusFullName(const QString& value) { CusFullName_ = value; }
    QString PlanAutoId() const { return PlanAutoId_; }
    void SetPlanAutoId(const QString& value) { PlanAutoId_ = value; }
    QDateTime PlanDate() const { return PlanDate_; }
    void SetPlanDate(const QDateTime& value) { PlanDate_ = value; }
    // The text shown for "Edit".
    QString PlanMemo() const { return PlanMemo_; }
    void SetPlanMemo(const QString& value) { PlanMemo_ = value; }
    // The text kept in the saved text of the other change states.
    QString PlanMemoOld() const { return PlanMemoOld_; }
    void SetPlanMemoOld(const QString& value) { PlanMemoOld_ = value; }
    bool IsSelectOk() const { return IsSelectOk_; }
    void SetIsSelectOk(bool ok) { IsSelectOk_ = ok; }

    // Each of these is a date action of the user and enables saving.
    // The calendar on today + days.
    void SetCalendarDay(int days);
    // 1 to 7: Monday to Sunday of this Monday-based week; 8 to 14: of the next one.
    void SetCalendarWeekDay(int weekDay);
    void SetCalendarDate(const QDate& date);

    // Caption, opening text and date of the edit state.
    void ApplyEditState();
    bool InsertPlan();
    bool UpdatePlan();
    bool UpdatePlanAdd();
    bool UpdatePlanDelay();
    void btnSaveClick();
    void btnCancleClick();
    void btnAddTodayClick();

    QLabel* lbl1;
    QLineEdit* edtCustomerFullName;
    QLabel* lbl4;
    QTextEdit* redtPlanMemo;
    QGroupBox* grpAddContent;
    QPushButton* btnAddToday;
    QLabel* lbl5;
    QDateEdit* dtpPlanDate;
    QPushButton* btnToday;
    QPushButton* btnTomorrow;
    QPushButton* btnDayAfterTomorrow;
    QPushButton* btnDayAfterTomorrow2;
    QPushButton* btnThisMon;
    QPushButton* btnTisTus;
    QPushButton* btnThisWed;
    QPushButton* btnThisThur;
    QPushButton* btnThisFri;
    QPushButton* btnThisSat;
    QPushButton* btnThisSun;
    QPushButton* btn12;
    QPushButton* btn11;
    QPushButton* btn13;
    QPushButton* btn14;
    QPushButton* btn15;
    QPushButton* btn16;
    QPushButton* btn17;
    TLunarCalendar* clnThisWeek;
    QPushButton* btnLastYear;
    QPushButton* btnNextYear;
    QPushButton* btnLastMonth;
    QPushButton* btnNextMonth;
    QPushButton* btnSave;
    QPushButton* btnCancle;

    // The operation object while the dialog is shown.
    TPlanMemoOperate& PlanMemoOperate();

protected:
    void InitFormShow() override;
    void CreateOperateObjects() override;
    void FreeOperateObjects() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void Connect();
    bool IsState(const char* state) const;
    // Moves the calendar without counting as the user's date action.
    void MoveCalendar(const QDate& date);
    void MoveMonths(int months);
    void CalendarChanged();
    void PickerChanged(QDate date);
    void DateActed();
    // `what` names the text in the message when it does not fit its column.
    bool SavePlan(const QString& planMemo, bool insert, const QString& what);

    QString EditState_;
    QString CusCode_;
    QString CusFullName_;
    QString PlanAutoId_;
    QDateTime PlanDate_;
    QString PlanMemo_;
    QString PlanMemoOld_;
    bool IsSelectOk_ = false;
    bool MovingCalendar_ = false;
    std::unique_ptr<TPlanMemoOperate> operate_;
};
