#include "users/BS_UserOperateUnit.h"

#include "data/AdoAQUnit.h"
#include "data/DBGridEhOperateUnit.h"
#include "data/DataBaseOperateADOUnit.h"
#include "data/PublicMethodUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/PasswordHashUnit.h"

namespace {
const QString UserTable = QStringLiteral("BS_User");
} // namespace

TBS_UserOperate::TBS_UserOperate() : adoAQ_(std::make_unique<TAdoAQ>()) {
    AdoAQ = adoAQ_.get();
    AdoAQ->SetConnection(&GobalVariable->BusinessAC->Connection);
}

TBS_UserOperate::~TBS_UserOperate() = default;

void TBS_UserOperate::SetGrid(TDBGridEh* grid) {
    Grid = grid;
    if (grid->DataSource())
        AdoAQ->SetDataSource(grid->DataSource());
    else
        grid->SetDataSource(AdoAQ->DataSource);
    SetGridReadOnly(grid, true);
}

void TBS_UserOperate::SetSqlSelStrUser() {
    AdoAQ->SetSqlSelStr(QStringLiteral("Select * from BS_User"));
}

void TBS_UserOperate::SetGridColumns() {
    if (Grid)
        SetGridColumnsByList(Grid, QStringLiteral("cUserCode,cUserName,cRoleName"),
                             QStringLiteral("120,120,120"),
                             QStringLiteral("用户编码,用户名称,角色名称"));
}

void TBS_UserOperate::SetFindUserName(const QString& text) {
    FindUserName = GetSqlLikeText(text);
}

void TBS_UserOperate::SetSqlWhereStrUserName() {
    const QString& t = FindUserName;
    AdoAQ->SetSqlWhereStrDefined1(
        QStringLiteral("And (\r(cUserName like '%") + t +
        QStringLiteral("%')\rOr\r(dbo.Kelvo_Fn_GetPy(cUserName) like '%") + t +
        QStringLiteral("%')\r)"));
}

void TBS_UserOperate::Open() {
    OpenQuerySql(*AdoAQ->DataSet, AdoAQ->SqlText);
}

void TBS_UserOperate::RefreshUserList() {
    SetSqlSelStrUser();
    SetGridColumns();
    Open();
}

void TBS_UserOperate::LocateUser(const QString& code) {
    if (AdoAQ->DataSet->Active())
        AdoAQ->DataSet->Locate(QStringLiteral("cUserCode"), code);
}

void TBS_UserOperate::SetUserPwd(const QString& password) {
    UserPwd = password.isEmpty() ? QString() : HashPassword(password);
}

QString TBS_UserOperate::CurrentField(const QString& fieldName) const {
    const TADOQuery* dataSet = AdoAQ->DataSet;
    if (!dataSet->Active() || dataSet->IsEmpty())
        return {};
    return dataSet->FieldByName(fieldName).AsString();
}

QString TBS_UserOperate::GetUserCode() const {
    return CurrentField(QStringLiteral("cUserCode"));
}

QString TBS_UserOperate::GetUserName() const {
    return CurrentField(QStringLiteral("cUserName"));
}

QString TBS_UserOperate::GetRoleName() const {
    return CurrentField(QStringLiteral("cRoleName"));
}

bool TBS_UserOperate::UserCodeExists() const {
    return !IsSqlEmpty(*AdoAQ->Connection,
                       QStringLiteral("Select * from BS_User where cUserCode=:cUserCode"),
                       {{QStringLiteral("cUserCode"), UserCode}});
}

bool TBS_UserOperate::InsertIntoUser() {
    const bool taken = !IsSqlEmpty(
        *AdoAQ->Connection,
        QStringLiteral(
            "Select * from BS_User where cUserCode=:cUserCode\ror cUserName =:cUserName"),
        {{QStringLiteral("cUserCode"), UserCode}, {QStringLiteral("cUserName"), UserName}});
    if (taken) {
        ShowMessage(QStringLiteral("该用户已经存在，不允许增加！"));
        return false;
    }
    return AdoAQ->InsertRecord(UserTable, QStringLiteral("cUserCode,cUserName,cPwd,cRoleName"),
                               {UserCode, UserName, UserPwd, RoleName});
}

bool TBS_UserOperate::UpdateUser() {
    if (!UserCodeExists()) {
        ShowMessage(QStringLiteral("该用户不存在，不允许更改！"));
        return false;
    }
    // No new password typed: the stored hash stays.
    if (UserPwd.isEmpty())
        return AdoAQ->UpdateRecord(UserTable, QStringLiteral("cUserName,cRoleName"),
                                   {UserName, RoleName}, QStringLiteral("cUserCode"),
                                   QStringLiteral("="), {UserCode});
    return AdoAQ->UpdateRecord(UserTable, QStringLiteral("cUserName,cPwd,cRoleName"),
                               {UserName, UserPwd, RoleName}, QStringLiteral("cUserCode"),
                               QStringLiteral("="), {UserCode});
}

bool TBS_UserOperate::DeleteUser() {
    if (!UserCodeExists()) {
        ShowMessage(QStringLiteral("该用户不存在，不允许删除！"));
        return false;
    }
    return AdoAQ->DeleteRecord(UserTable, QStringLiteral("cUserCode"), QStringLiteral("="),
                               {UserCode});
}
