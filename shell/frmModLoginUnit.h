#pragma once

#include "shell/core/frmModNormalUnit.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TClickableLabel;

// Layout of the login dialog.
class TfrmModLogin : public TfrmModNormal {
    Q_OBJECT
public:
    explicit TfrmModLogin(QWidget* parent = nullptr);

protected:
    QGroupBox* grpLogin;
    QLabel* lblUser;
    QComboBox* cmbUser;
    QLabel* lblPwd;
    QLineEdit* edtPwd;
    QLabel* lblLoginDate;
    QDateEdit* dtpLoginDate;
    QLabel* lblServer;
    QLineEdit* edtServer;
    QPushButton* btnChangeServer;
    QLabel* lblDataBase;
    QComboBox* cmbDataBase;
    QPushButton* btnChangePwd;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    TClickableLabel* lblCompany;
    QLabel* lblVerson;
};
