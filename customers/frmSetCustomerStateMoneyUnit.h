#pragma once

#include "shell/core/frmModDialogUnit.h"

#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TAdoAQ;
class TClickableLabel;

// Stores a customer's own forecast amount and month before the caller changes the customer's
// own state (to a non-customer). Closes as confirmed only when the forecast was stored.
class TfrmSetCustomerStateMoney : public TfrmModDialog {
    Q_OBJECT
public:
    explicit TfrmSetCustomerStateMoney(QWidget* parent = nullptr);
    ~TfrmSetCustomerStateMoney() override;

    QString CusFullName;
    QString CusCode;
    // The caption the dialog shows, such as "转为:非客户".
    QString Caption;
    // As read from the boxes by the last "确定".
    double ForcastMoney = 0;
    QString ForcastMonth;
    bool IsSaveOk = false;

    QLabel* lblCusFullName;
    QLineEdit* edtcCusFullName;
    QLabel* lblForcastMoney;
    QLineEdit* edtmforcastmoney;
    TClickableLabel* lblForcastMonth;
    QLineEdit* edtcforcastmonth;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    void InitFormShow() override;
    void CreateOperateObjects() override;
    void FreeOperateObjects() override;

private:
    void btnOkClick();
    void btnCancelClick();

    std::unique_ptr<TAdoAQ> adoAQ_;
};
