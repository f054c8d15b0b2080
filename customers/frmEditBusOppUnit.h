#pragma once

#include "shell/core/frmModDialogUnit.h"

#include <QString>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class TClickableLabel;

// Creates a business opportunity for a customer or changes the current one: its state, forecast
// amount and month, project type and memo. The caller hands in the row's values, then the edit
// state, runs CheckHasBusOpp and CheckStateChange, and shows the dialog only when both pass.
class TfrmEditBusOpp : public TfrmModDialog {
    Q_OBJECT
public:
    explicit TfrmEditBusOpp(QWidget* parent = nullptr);
    ~TfrmEditBusOpp() override;

    QString CusFullName;
    QString CusCode;
    QString BusOppCode;
    // The state the row shows now.
    QString CusState;
    // The state to store; preset to CusState, set by the edit state.
    QString BusOppState;
    double ForcastMoney = 0;
    QString ForcastMonth;
    QString BusOppMemo;
    QString ForcastTypeName;
    // "Insert" or "Edit"; empty for an unknown edit state.
    QString Mode;
    bool IsSaveOk = false;

    // One of the fifteen edit states ("CreateNormalCus", "SetAsDealCus", "SetBusOppMemo", ...):
    // fixes the mode and the state to store.
    void SetEditState(const QString& editState);
    const QString& GetEditState() const { return editState_; }
    // A change needs an opportunity on the row.
    bool CheckHasBusOpp() const;
    // A deal may only be given a new opportunity or be set to a deal again.
    bool CheckStateChange() const;

    QLabel* lblCusFullName;
    QLineEdit* edtcCusFullName;
    TClickableLabel* lblForcastMoney;
    QLineEdit* edtmForcastMoney;
    TClickableLabel* lblForcastMonth;
    QLineEdit* edtcForcastMonth;
    QGroupBox* rgForcastType;
    QLabel* lblBusOppMemo;
    QTextEdit* redtBusOppMemo;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // The radio group's choice, 0 to 5; 5 is "无".
    int ForcastTypeIndex() const;
    void SetForcastTypeIndex(int index);

protected:
    void InitFormShow() override;

private:
    void btnOkClick();
    void btnCancelClick();
    void lblForcastMoneyDblClick();
    void lblForcastMonthDblClick();

    QString editState_;
    QButtonGroup* forcastTypes_;
};
