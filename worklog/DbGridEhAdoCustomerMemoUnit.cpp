#include "worklog/DbGridEhAdoCustomerMemoUnit.h"

#include "data/AdoQueryUnit.h"
#include "data/PublicMethodUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "users/roles/UserPowerUnit.h"
#include "worklog/WorklogSqlUnit.h"

void TDbgridEhAdoCustomerMemo::SetDbGridEhCustomerMemoColumn() {
    SetFieldNames(QStringLiteral("cCusFullName,dCreateDate,cCusMemoTitle,cUserName"));
    SetTitleCaptions(QStringLiteral("单位,日期,主题,创建人"));
    SetColumnWidths(QStringLiteral("200,80,350,60"));
    BuildColumns();
}

void TDbgridEhAdoCustomerMemo::SetSqlSelStrCustomerMemo() {
    AdoAQ->SetSqlSelStr(QStringLiteral(
        "SELECT * FROM   (SELECT a.AutoId,b.ccusfullname,a.cCusCode,               "
        "CONVERT(CHAR(10),a.dcreatedate,120) AS dcreatedate,a.dcreatedate as dcreatedate2,"
        "               ccusmemotitle,a.cCusMemo,                a.ccreatepsn,c.cUserName"
        "        FROM   CRM_CustomerMemo a                LEFT JOIN  BS_Customer b"
        "                  ON a.ccuscode = b.ccuscode               Left join Bs_User c on "
        "a.ccreatepsn=c.cUserCode) a "));
    // A user who is not an administrator sees the memos of the customers assigned to him.
    if (!IsAdminUser())
        AdoAQ->SetSqlWhereStrUser(
            QStringLiteral("and (cCusCode in (Select cCusCode from bs_userCustomer\r"
                           "where cUserCode =") +
            SqlQuoted(GobalVariable->UserCode) + QStringLiteral("))"));
    SetSqlSelStrWhereCustomerMemo();
    AdoAQ->SetSqlOrderStr(QStringLiteral("dcreatedate2 desc,cUserName"));
}

void TDbgridEhAdoCustomerMemo::SetSqlSelStrWhereCustomerMemo() {
    AdoAQ->SetSqlWhereStrDefined1(QStringLiteral("and (cCusCode=") + SqlQuoted(CusCode) +
                                  QLatin1Char(')'));
}

void TDbgridEhAdoCustomerMemo::SetSqlSelStrNoWhereCustomerMemo() {
    AdoAQ->SetSqlWhereStrDefined1(QStringLiteral("and (1=1)"));
}

void TDbgridEhAdoCustomerMemo::SetSqlSelStrWhereDay(int from, int to) {
    AdoAQ->SetSqlWhereStrDefined1(DayRangeCondition(QStringLiteral("dcreatedate"), from, to));
}

void TDbgridEhAdoCustomerMemo::SetSqlSelStrWhereToday() {
    DayOffset = 0;
    SetSqlSelStrWhereDay(0, 0);
}

void TDbgridEhAdoCustomerMemo::SetSqlSelStrWhereYestoday() {
    SetSqlSelStrWhereDay(-1, -1);
}

void TDbgridEhAdoCustomerMemo::SetSqlSelStrWhereThisWeek() {
    SetSqlSelStrWhereDay(-7, 0);
}

void TDbgridEhAdoCustomerMemo::SetSqlSelStrWhereLastWeek() {
    SetSqlSelStrWhereDay(-14, -8);
}

void TDbgridEhAdoCustomerMemo::SetSqlSelStrWhereThisMonth() {
    SetSqlSelStrWhereDay(-30, 0);
}

void TDbgridEhAdoCustomerMemo::SetSqlSelStrWherelastMonth() {
    SetSqlSelStrWhereDay(-60, -31);
}

void TDbgridEhAdoCustomerMemo::SetSqlSelStrWherePriorDay() {
    --DayOffset;
    SetSqlSelStrWhereDay(DayOffset, DayOffset);
}

void TDbgridEhAdoCustomerMemo::SetSqlSelStrWhereNextDay() {
    ++DayOffset;
    SetSqlSelStrWhereDay(DayOffset, DayOffset);
}

void TDbgridEhAdoCustomerMemo::SetPlanSummary(const QString& period) {
    const QString like = QStringLiteral("cCusMemo like '%") + period + QStringLiteral("%工作%");
    AdoAQ->SetSqlWhereStrDefined1(QStringLiteral("and (") + like + QStringLiteral("计划%'\ror ") +
                                  like + QStringLiteral("总结%'\ror ") + like +
                                  QStringLiteral("目标%')"));
}

void TDbgridEhAdoCustomerMemo::SetSqlSelStrThisMontPlan() {
    SetPlanSummary(QStringLiteral("月"));
}

void TDbgridEhAdoCustomerMemo::SetSqlSelStrThisQuaterPlan() {
    SetPlanSummary(QStringLiteral("季"));
}

void TDbgridEhAdoCustomerMemo::SetSqlSelStrThisYearPlan() {
    SetPlanSummary(QStringLiteral("年"));
}

void TDbgridEhAdoCustomerMemo::SetSqlSelStrWhereDefine2WithCreatePsnName() {
    AdoAQ->SetSqlWhereStrDefined2(QStringLiteral("and (cUserName=") + SqlQuoted(CreatePsnName) +
                                  QLatin1Char(')'));
}

void TDbgridEhAdoCustomerMemo::ClearSetSqlSelStrWhereDefine2WithCreatePsnName() {
    AdoAQ->SetSqlWhereStrDefined2(QString());
}

void TDbgridEhAdoCustomerMemo::SetSqlSelStrWhereDefine3WithCusCode() {
    AdoAQ->SetSqlWhereStrDefined3(QStringLiteral("and (cCusCode=") + SqlQuoted(FilterCusCode) +
                                  QLatin1Char(')'));
}

void TDbgridEhAdoCustomerMemo::ClearSetSqlSelStrWhereDefine3WithCusCode() {
    AdoAQ->SetSqlWhereStrDefined3(QString());
}

QString TDbgridEhAdoCustomerMemo::Field(const char* name) const {
    return AdoAQ->DataSet->FieldByName(QLatin1String(name)).AsString();
}

QString TDbgridEhAdoCustomerMemo::FieldOrEmpty(const char* name) const {
    try {
        return Field(name);
    } catch (const std::exception&) {
        return QString();
    }
}

QString TDbgridEhAdoCustomerMemo::GetAutoId() const {
    return FieldOrEmpty("AutoId");
}

QString TDbgridEhAdoCustomerMemo::GetCustomerCode() const {
    return Field("cCusCode");
}

QString TDbgridEhAdoCustomerMemo::GetCustomerFullName() const {
    return Field("ccusfullname");
}

QString TDbgridEhAdoCustomerMemo::GetCustomerMemo() const {
    return FieldOrEmpty("cCusMemo");
}

QString TDbgridEhAdoCustomerMemo::GetCreatePsnName() const {
    return Field("cUserName");
}

QString TDbgridEhAdoCustomerMemo::GetCusMemoDate() const {
    return Field("dCreateDate");
}
