#pragma once

#include "customers/frmCustomerEditUnit.h"

// A new customer: saved once under a generated code, assigned to the user who creates it.
class TfrmCustomerAdd : public TfrmCustomerEdit {
    Q_OBJECT
public:
    explicit TfrmCustomerAdd(QWidget* parent = nullptr);

    // The code of the customer saved; empty when nothing was saved.
    QString GetCusCode() const { return savedCusCode_; }

protected:
    void btnSaveClick() override;

private:
    QString savedCusCode_;
};
