#pragma once

#include "shell/core/frmModDialogUnit.h"

#include <memory>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TBS_UserOperate;
class TDBGridEh;
class TDataSource;

// The administrator's list of users: one user in the boxes above the grid, edited through the
// states "Show", "Add" and "Update". Stored passwords are hashes and are never shown: an
// existing user's password box stays empty, and an update leaves the password alone unless a new
// one is typed.
class TfrmUserSet : public TfrmModDialog {
    Q_OBJECT
public:
    explicit TfrmUserSet(QWidget* parent = nullptr);
    ~TfrmUserSet() override;

    // Of the user last shown or read from the boxes. A typed password goes straight into the
    // operation object as its hash and is kept nowhere else.
    QString UserCode;
    QString UserName;
    QString RoleName;
    QString EditState;

    void ShowCurrentUser();
    void ReadEditValues();
    void CheckUserData();
    void SetControlsByState();

protected:
    void CreateOperateObjects() override;
    void FreeOperateObjects() override;

private:
    bool IsState(const QString& state) const;
    // 0 for the administrator, 1 for the ordinary user, -1 when none is chosen.
    int RoleItemIndex() const;
    void SetRoleItemIndex(int index);

    void btnAddClick();
    void btnModifyClick();
    void btnDeleteClick();
    void btnSaveClick();
    void btnCancelClick();

    QLineEdit* edtUserCode;
    QLineEdit* edtUserName;
    QLineEdit* edtPwd;
    QGroupBox* rgUserRole;
    QButtonGroup* roleItems_;
    QPushButton* btnAdd;
    QPushButton* btnModify;
    QPushButton* btnDelete;
    QPushButton* btnSave;
    QPushButton* btnCancel;
    TDBGridEh* DBGridEhUser;
    TDataSource* DataSourceUser;
    std::unique_ptr<TBS_UserOperate> UserOperate;
};
