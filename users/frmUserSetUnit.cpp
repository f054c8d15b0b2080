#include "users/frmUserSetUnit.h"

#include "data/DBGridEhUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/NamedWidgetUnit.h"
#include "users/BS_UserOperateUnit.h"
#include "users/GridRowPickUnit.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString StateShow = QStringLiteral("Show");
const QString StateAdd = QStringLiteral("Add");
const QString StateUpdate = QStringLiteral("Update");
const QString AdminRole = QStringLiteral("admin");
const QString UserRole = QStringLiteral("user");
// A stored password is a hash: the box of an existing user says so instead of showing it.
const QString KeptPasswordHint = QStringLiteral("（不显示，留空不修改）");

QLineEdit* NewEdit(QWidget* parent, const char* name) {
    auto edit = Named(new QLineEdit(parent), name);
    edit->setMaxLength(25);
    edit->setEnabled(false);
    return edit;
}

} // namespace

TfrmUserSet::TfrmUserSet(QWidget* parent) : TfrmModDialog(parent) {
    setObjectName(QStringLiteral("frmUserSet"));
    setWindowTitle(QStringLiteral("用户设置"));

    edtUserCode = NewEdit(this, "edtUserCode");
    edtUserName = NewEdit(this, "edtUserName");
    edtPwd = NewEdit(this, "edtPwd");
    edtPwd->setEchoMode(QLineEdit::Password);
    rgUserRole = Named(new QGroupBox(QStringLiteral("角色"), this), "rgUserRole");
    roleItems_ = new QButtonGroup(rgUserRole);
    auto roleLayout = new QVBoxLayout(rgUserRole);
    int item = 0;
    for (const QString& caption : {QStringLiteral("管理员"), QStringLiteral("普通用户")}) {
        auto radio = new QRadioButton(caption, rgUserRole);
        radio->setObjectName(QStringLiteral("rgUserRoleItem%1").arg(item));
        roleItems_->addButton(radio, item++);
        roleLayout->addWidget(radio);
    }
    rgUserRole->setEnabled(false);
    btnAdd = Named(new QPushButton(QStringLiteral("新增"), this), "btnAdd");
    btnModify = Named(new QPushButton(QStringLiteral("修改"), this), "btnModify");
    btnDelete = Named(new QPushButton(QStringLiteral("删除"), this), "btnDelete");
    btnSave = Named(new QPushButton(QStringLiteral("保存"), this), "btnSave");
    btnCancel = Named(new QPushButton(QStringLiteral("放弃"), this), "btnCancel");
    DBGridEhUser = Named(new TDBGridEh(this), "DBGridEhUser");
    DataSourceUser = Named(new TDataSource(this), "DataSourceUser");
    DataSourceUser->AutoEdit = false;
    DBGridEhUser->SetDataSource(DataSourceUser);

    auto boxes = new QFormLayout;
    boxes->addRow(QStringLiteral("用户编号"), edtUserCode);
    boxes->addRow(QStringLiteral("用户名"), edtUserName);
    boxes->addRow(QStringLiteral("密码"), edtPwd);
    auto editRow = new QHBoxLayout;
    editRow->addLayout(boxes, 2);
    editRow->addWidget(rgUserRole, 1);
    editRow->addStretch(2);
    auto buttonRow = new QHBoxLayout;
    for (QPushButton* button : {btnAdd, btnModify, btnDelete, btnSave, btnCancel})
        buttonRow->addWidget(button);
    buttonRow->addStretch();
    auto layout = new QVBoxLayout(this);
    layout->addLayout(editRow);
    layout->addLayout(buttonRow);
    layout->addWidget(DBGridEhUser, 1);
    resize(651, 420);

    GuardedConnect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    GuardedConnect(btnModify, &QPushButton::clicked, this, [this] { btnModifyClick(); });
    GuardedConnect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    GuardedConnect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    OnGridRowPicked(DBGridEhUser, [this] { ShowCurrentUser(); });
}

TfrmUserSet::~TfrmUserSet() = default;

void TfrmUserSet::CreateOperateObjects() {
    UserOperate = std::make_unique<TBS_UserOperate>();
    UserOperate->SetGrid(DBGridEhUser);
    EditState = StateShow;
    SetControlsByState();
    UserOperate->SetSqlSelStrUser();
    UserOperate->SetGridColumns();
    UserOperate->Open();
}

void TfrmUserSet::FreeOperateObjects() {
    UserOperate.reset();
}

bool TfrmUserSet::IsState(const QString& state) const {
    return EditState.compare(state, Qt::CaseInsensitive) == 0;
}

int TfrmUserSet::RoleItemIndex() const {
    return roleItems_->checkedId();
}

void TfrmUserSet::SetRoleItemIndex(int index) {
    roleItems_->button(index)->setChecked(true);
}

void TfrmUserSet::SetControlsByState() {
    const bool editing = IsState(StateAdd) || IsState(StateUpdate);
    const std::initializer_list<QWidget*> editControls = {btnCancel,   btnSave, edtUserCode,
                                                          edtUserName, edtPwd,  rgUserRole};
    for (QWidget* w : editControls)
        w->setEnabled(editing);
    for (QPushButton* button : {btnAdd, btnModify, btnDelete})
        button->setEnabled(!editing);
}

void TfrmUserSet::ShowCurrentUser() {
    if (!UserOperate)
        return;
    const TADOQuery* dataSet = DBGridEhUser->DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return;
    UserCode = UserOperate->GetUserCode();
    UserName = UserOperate->GetUserName();
    RoleName = UserOperate->GetRoleName();
    edtUserCode->setText(UserCode);
    edtUserName->setText(UserName);
    edtPwd->clear();
    edtPwd->setPlaceholderText(KeptPasswordHint);
    // Only the exact stored text "admin" is the administrator item here.
    SetRoleItemIndex(RoleName == AdminRole ? 0 : 1);
}

void TfrmUserSet::ReadEditValues() {
    UserCode = edtUserCode->text().trimmed();
    UserName = edtUserName->text().trimmed();
    RoleName = RoleItemIndex() == 0 ? AdminRole : UserRole;
    UserOperate->SetUserCode(UserCode);
    UserOperate->SetUserName(UserName);
    UserOperate->SetUserPwd(edtPwd->text().trimmed());
    UserOperate->SetRoleName(RoleName);
}

void TfrmUserSet::CheckUserData() {
    QLineEdit* empty = nullptr;
    QString message;
    if (edtUserCode->text().trimmed().isEmpty()) {
        empty = edtUserCode;
        message = QStringLiteral("用户编码不能为空！");
    } else if (edtUserName->text().trimmed().isEmpty()) {
        empty = edtUserName;
        message = QStringLiteral("用户名称不能为空！");
    } else if (!IsState(StateUpdate) && edtPwd->text().trimmed().isEmpty()) {
        // An update with an empty box keeps the stored password.
        empty = edtPwd;
        message = QStringLiteral("用户密码不能为空！");
    }
    if (!empty)
        return;
    ShowMessage(message);
    empty->setFocus();
    Abort();
}

void TfrmUserSet::btnAddClick() {
    EditState = StateAdd;
    SetControlsByState();
    edtUserCode->clear();
    edtUserName->clear();
    edtPwd->clear();
    edtPwd->setPlaceholderText(QString());
    SetRoleItemIndex(1);
    edtUserCode->setFocus();
}

void TfrmUserSet::btnModifyClick() {
    EditState = StateUpdate;
    SetControlsByState();
    edtUserCode->setFocus();
}

void TfrmUserSet::btnCancelClick() {
    EditState = StateShow;
    SetControlsByState();
    UserOperate->LocateUser(UserCode);
    ShowCurrentUser();
    DBGridEhUser->setFocus();
}

void TfrmUserSet::btnDeleteClick() {
    if (!AskMsg(QStringLiteral("确定删除")))
        return;
    ReadEditValues();
    UserOperate->DeleteUser();
    UserOperate->RefreshUserList();
    UserOperate->LocateUser(UserCode);
    ShowCurrentUser();
}

void TfrmUserSet::btnSaveClick() {
    const QString returnCode = UserCode;
    CheckUserData();
    bool saved = false;
    if (IsState(StateAdd)) {
        ReadEditValues();
        saved = UserOperate->InsertIntoUser();
    } else if (IsState(StateUpdate)) {
        ReadEditValues();
        saved = UserOperate->UpdateUser();
    } else {
        ShowMessage(QStringLiteral("无法正常保存！"));
    }
    if (saved) {
        UserOperate->RefreshUserList();
        UserOperate->LocateUser(UserCode);
        ShowCurrentUser();
    }
    EditState = StateShow;
    SetControlsByState();
    UserOperate->LocateUser(returnCode);
    ShowCurrentUser();
    DBGridEhUser->setFocus();
}
