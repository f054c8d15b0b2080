#pragma once

#include "shell/core/frmModDialogUnit.h"

#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class TCustomerOperate;

// The customer dialog that the new-customer and the update dialogs share: full name, short name
// and memo, shown from the fields the caller hands in when the dialog opens.
class TfrmCustomerEdit : public TfrmModDialog {
    Q_OBJECT
public:
    explicit TfrmCustomerEdit(QWidget* parent = nullptr);
    ~TfrmCustomerEdit() override;

    QString CusCode;
    QString CusFullName;
    QString CusName;
    QString CusMemo;
    // Whether the dialog saved before it closed.
    bool IsSaveOk = false;

    QLabel* lblCustomerFullName;
    QLineEdit* edtCustomerFullName;
    QLabel* lblCustomSimpleName;
    QLineEdit* edtCustomSimpleName;
    QLabel* lblCustomerMemo;
    QTextEdit* redtCustomerMemo;
    QPushButton* btnSave;
    QPushButton* btnCancle;

protected:
    void InitFormShow() override;
    void CreateOperateObjects() override;
    void FreeOperateObjects() override;

    virtual void btnSaveClick() = 0;
    // Gives up: closes without saving.
    virtual void btnCancleClick();

    // The dialog's record operation; made again if the dialog could not connect when it opened.
    TCustomerOperate& Operate();
    // After a save: no second save, the focus on the give-up button, the dialog closed.
    void CloseSaved();

private:
    std::unique_ptr<TCustomerOperate> operate_;
};
