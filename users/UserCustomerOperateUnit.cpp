#include "users/UserCustomerOperateUnit.h"

#include "data/DBGridEhOperateUnit.h"
#include "data/PublicMethodUnit.h"
#include "shell/core/MessageService.h"

namespace {

const QString AssignmentTable = QStringLiteral("BS_UserCustomer");

// Runs a write; any failure, after the builder's own messages, ends in `failure`.
template <class F> bool Attempt(F&& write, const QString& failure) {
    try {
        write();
        return true;
    } catch (...) {
        ShowMessage(failure);
        return false;
    }
}

} // namespace

void TUserCustomerOperate::SetSqlSelect() {
    AdoAQ->SetSqlSelStr(QStringLiteral("Select * from Bs_Customer"));
}

void TUserCustomerOperate::SetGridColumns() {
    if (Grid)
        SetGridColumnsByList(Grid, QStringLiteral("cCusFullName"), QStringLiteral("300"),
                             QStringLiteral("客户全称"));
}

void TUserCustomerOperate::SetFindCusText(const QString& text) {
    FindCusText = GetSqlLikeText(text);
}

void TUserCustomerOperate::SetSqlWhereStrFindCus() {
    const QString& t = FindCusText;
    AdoAQ->SetSqlWhereStrDefined1(
        QStringLiteral("And (\r(cCusName like '%") + t +
        QStringLiteral("%')\rOr\r(dbo.Kelvo_Fn_GetPy(cCusName) like '%") + t +
        QStringLiteral("%')\rOr\r(cCusFullName like '%") + t +
        QStringLiteral("%')\rOr\r(dbo.Kelvo_Fn_GetPy(cCusFullName) like '%") + t +
        QStringLiteral("%')\r)"));
}

QString TUserCustomerOperate::AssignedCondition(const QString& membership) const {
    // The list statement carries no parameters: the code goes in as a literal, quotes doubled.
    return QStringLiteral("cCusCode ") + membership +
           QStringLiteral(" (\rselect cCusCode from Bs_UserCustomer where cUserCode =") +
           SqlQuoted(UserCode) + QLatin1Char(')');
}

void TUserCustomerOperate::SetSqlWhereStrHasRight() {
    AdoAQ->SetSqlWhereStrFirst(AssignedCondition(QStringLiteral("in")));
}

void TUserCustomerOperate::SetSqlWhereStrNoRight() {
    AdoAQ->SetSqlWhereStrFirst(AssignedCondition(QStringLiteral("not in")));
}

QString TUserCustomerOperate::CurrentField(const QString& fieldName) const {
    if (IsListEmpty())
        return {};
    return AdoAQ->DataSet->FieldByName(fieldName).AsString();
}

QString TUserCustomerOperate::GetCusCode() const {
    return CurrentField(QStringLiteral("cCusCode"));
}

QString TUserCustomerOperate::GetCusMemo() const {
    return CurrentField(QStringLiteral("cCusMemo"));
}

bool TUserCustomerOperate::IsListEmpty() const {
    return !AdoAQ->DataSet->Active() || AdoAQ->DataSet->IsEmpty();
}

bool TUserCustomerOperate::InsertIntoUserCustomer() {
    return Attempt(
        [this] {
            AdoAQ->InsertRecord(AssignmentTable, QStringLiteral("cUserCode,cCusCode"),
                                {UserCode, CusCode});
        },
        QStringLiteral("插入失败"));
}

bool TUserCustomerOperate::DeleteUserCustomer() {
    return Attempt(
        [this] {
            AdoAQ->DeleteRecord(AssignmentTable, QStringLiteral("cUserCode,cCusCode"),
                                QStringLiteral("=,="), {UserCode, CusCode});
        },
        QStringLiteral("删除失败"));
}
