#pragma once

#include "customers/frmCustomerEditUnit.h"

// Changes a customer: "Edit" saves names and memo; "EditCusAdd" lets the user extend the memo
// only, with the names locked.
class TfrmCustomerUpdate : public TfrmCustomerEdit {
    Q_OBJECT
public:
    explicit TfrmCustomerUpdate(QWidget* parent = nullptr);

    QString EditState;

protected:
    void InitFormShow() override;
    void btnSaveClick() override;
    void btnCancleClick() override;

private:
    void FormShow();
};
