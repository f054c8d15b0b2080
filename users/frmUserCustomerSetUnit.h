#pragma once

#include "shell/core/frmModDialogUnit.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class TBS_UserOperate;
class TDBGridEh;
class TDataSource;
class TUserCustomerOperate;

// Hands customers to users and takes them back: the users, and for the user current at the last
// refresh the customers he may see and those he may not.
class TfrmUserCustomerSet : public TfrmModDialog {
    Q_OBJECT
public:
    explicit TfrmUserCustomerSet(QWidget* parent = nullptr);
    ~TfrmUserCustomerSet() override;

    // The user whose customer lists were loaded last.
    QString SelUserCode;

    void RefreshNoRightCus();
    void RefreshHasRightCus();

protected:
    void CreateOperateObjects() override;
    void FreeOperateObjects() override;

private:
    void btnRefreshClick();
    void btnAddClick();
    void btnDelClick();
    void btnFindUserClick();
    void btnFindHasRightCusClick();
    void btnFindNoRightCusClick();

    QLabel* pnlUserCustomerTitle;
    QLineEdit* edtUserName;
    QPushButton* btnFindUser;
    QPushButton* btnRefresh;
    TDBGridEh* dbgridUser;
    TDataSource* dsUser;
    QLineEdit* edtCustomerNotIn;
    QPushButton* btnFindNoRightCus;
    TDBGridEh* dbgridCustomerNotIn;
    QPushButton* btnAdd;
    QPushButton* btnDel;
    QPushButton* btnRefreshCus;
    QLineEdit* edtCustomerIn;
    QPushButton* btnFindHasRightCus;
    TDBGridEh* dbgridCustomerIn;
    QTextEdit* redtMemo;

    std::unique_ptr<TBS_UserOperate> UserOperate;
    std::unique_ptr<TUserCustomerOperate> HasRightCus;
    std::unique_ptr<TUserCustomerOperate> NoRightCus;
};
