#include "customers/DbGridEhAdoCustomerUnit.h"

#include "customers/CustomerVocabularyUnit.h"
#include "data/DataBaseOperateADOUnit.h"
#include "data/PublicMethodUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "users/roles/UserPowerUnit.h"

namespace {

// Each customer with its opportunity (one row per opportunity), the opportunity's values over
// the customer's own, and the date of the latest memo with the days since; lines joined by CR.
const QString kCustomerSelect = QStringLiteral(
    "SELECT * FROM   (SELECT a.*,                convert(char(10),b.maxdate,120) as maxdate,       "
    "         Datediff(DAY,maxdate,Getdate()) AS daydiff         FROM (Select "
    "*,cCusMemo=isnull(cCusMemo_Cus,'')+Char(13)+isnull(cBusOppMemo,''),mForcastMoney = case \r"
    "                           when cBusOppCode is not null then mForcastMoney_BusOpp\r"
    "                           else mForcastMoney_Cus\r"
    "                         end,cForcastMonth = case \r"
    "                                               when cBusOppCode is not null then "
    "cForcastMonth_BusOpp\r"
    "                                               else cForcastMonth_Cus\r"
    "                                             end,cCusState = case \r"
    "                                                               when cBusOppCode is not null "
    "and cBusOppState<>'' then cBusOppState\r"
    "                                                               else cCusState_Cus\r"
    "                                                             end,cCusGrade = case \r"
    "                                                                               when "
    "cBusOppCode is not null and cBusOppType<>'' then cBusOppType\r"
    "                                                                               else "
    "cCusGrade_Cus\r"
    "                                                                             end\r"
    "from   (Select AutoId_Cus = "
    "a.[AutoId],a.[cCusCode],a.[cCusFullName],a.[cCusName],mForcastMoney_Cus = "
    "a.[mForcastMoney],cForcastMonth_Cus = a.[cForcastMonth]\r"
    ",cCusState_Cus = a.[cCusState],cCusGrade_Cus = "
    "a.[cCusGrade],a.[cCreatePsn],a.[dCreateDate],cCusMemo_Cus=a.[cCusMemo],a.[cCusAddRessMx],a.["
    "cCusMainPerson],a.[cMainPersonZw]\r"
    ",a.[cCusPhone],a.[cCusMobile],a.[cCusFax],a.[cCusEmail],a.[cEntType],a.[cCreaName],a.["
    "cLastName],a.[cXsCusStatus],a.[cSourcePerson],a.[cUserStatus],a.[iFzSalerId]\r"
    ",a.[cFzSalerName],a.[iTelStaffId],a.[cTelStaffName],a.[iFwZrId],a.[cFwZrName],a.[iFwJyId],a.["
    "cFwJyName],a.[cGradeName],a.[cTelGrade],a.[cFwGradeName],a.[cIndustryCode]\r"
    ",a.[cIndustryName],AutoId_BusOpp = "
    "b.[AutoId],b.[cBusOppCode],b.[cBusOppState],b.[cBusOppType],mForcastMoney_BusOpp = "
    "b.[mForcastMoney],cForcastMonth_BusOpp = b.[cForcastMonth],b.[cBusOppMemo]\r"
    ",cBusOppForcastTypeName=b.[cForcastTypeName],cBusOppCreatePsnCode=b.[cCreatePsnCode],"
    "cBusOppCreatePsnName=b1.cUserName\r"
    "        from   bs_customer a\r"
    "               left join CRM_BusinessOpportunity b\r"
    "                 on a.cCusCode = b.cCusCode\r"
    "               left join Bs_User b1 on b.cCreatePsnCode=b1.cUserCode        ) a\r"
    ")a\r"
    "               LEFT JOIN (SELECT   a.ccuscode,                                    "
    "MAX(Isnull(b.dcreatedate,'2005-01-01')) AS maxdate                           FROM      "
    "BS_Customer  a                                    LEFT JOIN CRM_CustomerMemo b                "
    "                      ON a.ccuscode = b.ccuscode                           GROUP BY "
    "a.ccuscode) b                  ON a.ccuscode = b.ccuscode) a");

const QString kCustomerOrder =
    QStringLiteral("cCusGrade,maxDate desc,cForcastMonth desc,cCusState\r");

const QString kFieldNames = QStringLiteral("cCusFullName,mForcastMoney,cForcastMonth,cCusState,"
                                           "cCusGrade,cBusOppForcastTypeName,cBusOppCreatePsnName,"
                                           "maxdate,DayDiff");
const QString kTitleCaptions = QStringLiteral(
    "客户全称,预测金额,预测年月,客户状态,客户级别,项目类型,项目负责,最近联系日期,距今");
const QString kColumnWidths = QStringLiteral("200,70,70,70,70,70,70,80,50");

// The condition that a name column, or its pinyin initials, contains the search text.
QString NameSearch(const QString& column, const QString& text) {
    const QString pattern = DoubleQuotes(text);
    return QStringLiteral("\r((") + column + QStringLiteral(" like '%") + pattern +
           QStringLiteral("%')\ror (dbo.KELVO_Fn_GetPy(") + column + QStringLiteral(") like '%") +
           pattern + QStringLiteral("%'))");
}

} // namespace

void TDbgridEhAdoCustomer::SetSqlSelStrCustomer() {
    AdoAQ->SetSqlSelStr(kCustomerSelect);
    AdoAQ->SetSqlWhereStrBegin(QStringLiteral("and("));
    const bool restricted = !IsAdminUser() && !IsUnrestrictedUser();
    if (restricted)
        AdoAQ->SetSqlWhereStrUser(
            QStringLiteral("and (cCusCode in (Select cCusCode from bs_userCustomer\rwhere "
                           "cUserCode ='") +
            DoubleQuotes(GobalVariable->UserCode) + QStringLiteral("')") + QStringLiteral("\r") +
            QStringLiteral(
                "and (cCusState not like '%成交客户%' or cCusState not like '%尾款客户%')") +
            QStringLiteral(")"));
    else
        AdoAQ->SetSqlWhereStrUser(QStringLiteral("and (1=1)"));
    AdoAQ->SetSqlWhereStrEnd(QStringLiteral(")"));
    AdoAQ->SetSqlOrderStr(kCustomerOrder);
    AdoAQ->BuildSqlText();
}

void TDbgridEhAdoCustomer::SetSqlWhereStrDefined1CustomerState(const QString& state) {
    if (state == CustomerState::All)
        AdoAQ->SetSqlWhereStrDefined1(QString());
    else
        AdoAQ->SetSqlWhereStrDefined1(QStringLiteral("and isnull(cCusState,'') ='") +
                                      DoubleQuotes(state) + QStringLiteral("'"));
}

void TDbgridEhAdoCustomer::SetSqlSelStrWhereWithCusCodeOrName() {
    const bool byName = !FindCusName.isEmpty();
    const bool byFullName = !FindCusFullName.isEmpty();
    QString condition = QStringLiteral("(1=1)");
    if (byName && byFullName)
        condition = QStringLiteral("(") + NameSearch(QStringLiteral("cCusName"), FindCusName) +
                    QStringLiteral("\ror\r") +
                    NameSearch(QStringLiteral("cCusFullName"), FindCusFullName) +
                    QStringLiteral(")");
    else if (byName)
        condition = NameSearch(QStringLiteral("cCusName"), FindCusName);
    else if (byFullName)
        condition = NameSearch(QStringLiteral("cCusFullName"), FindCusFullName);
    AdoAQ->SetSqlWhereStrDefined1(QStringLiteral("\rAnd(") + condition + QStringLiteral(")"));
}

void TDbgridEhAdoCustomer::SetSqlWhereStrDefined2CusForcastPeriod(const QString& month) {
    if (month.isEmpty())
        AdoAQ->SetSqlWhereStrDefined2(QString());
    else
        AdoAQ->SetSqlWhereStrDefined2(QStringLiteral("and isnull(cForcastMonth,'') ='") +
                                      DoubleQuotes(month) + QStringLiteral("'"));
}

void TDbgridEhAdoCustomer::SetSqlWhereStrDefined2CusForcastPeriod2(const QString& lowerMonth,
                                                                   const QString& upperMonth) {
    const QString lower = QStringLiteral("isnull(cForcastMonth,'') >='") +
                          DoubleQuotes(lowerMonth) + QStringLiteral("'");
    const QString upper = QStringLiteral("isnull(cForcastMonth,'') <='") +
                          DoubleQuotes(upperMonth) + QStringLiteral("'");
    if (lowerMonth.isEmpty() && upperMonth.isEmpty())
        AdoAQ->SetSqlWhereStrDefined2(QString());
    else if (upperMonth.isEmpty())
        AdoAQ->SetSqlWhereStrDefined2(QStringLiteral("and ") + lower);
    else if (lowerMonth.isEmpty())
        AdoAQ->SetSqlWhereStrDefined2(QStringLiteral("and ") + upper);
    else
        AdoAQ->SetSqlWhereStrDefined2(QStringLiteral("and (") + lower + QStringLiteral(" and ") +
                                      upper + QStringLiteral(")"));
}

void TDbgridEhAdoCustomer::SetSqlWhereStrDefined3WithCusGrade() {
    AdoAQ->SetSqlWhereStrDefined3(QStringLiteral("and (cCusGrade='") +
                                  DoubleQuotes(FilterCusGrade) + QStringLiteral("')"));
}

void TDbgridEhAdoCustomer::ClearSetSqlWhereStrDefined3WithCusGrade() {
    AdoAQ->SetSqlWhereStrDefined3(QString());
}

void TDbgridEhAdoCustomer::SetDbGridEhCustomerColumn() {
    SetFieldNames(kFieldNames);
    SetTitleCaptions(kTitleCaptions);
    SetColumnWidths(kColumnWidths);
}

void TDbgridEhAdoCustomer::SetDbGridEhFootSum() {
    SetFooter(QStringLiteral("mForcastMoney"), TFooterValueType::fvtSum);
}

void TDbgridEhAdoCustomer::SetDbGridEhFootCount() {
    SetFooter(QStringLiteral("cCusFullName"), TFooterValueType::fvtCount);
}

void TDbgridEhAdoCustomer::SetDbGridEhDisplayFormatMoney() {
    SetMoneyFormat(QStringLiteral("mForcastMoney"));
}

void TDbgridEhAdoCustomer::SetDbGridEhCustomerGrid() {
    SetDbGridEhCustomerColumn();
    BuildColumns();
    EnableTitleSort();
    SetDbGridEhFootSum();
    SetDbGridEhFootCount();
    SetDbGridEhDisplayFormatMoney();
    SetGridStyle();
}

QString TDbgridEhAdoCustomer::FieldText(const QString& fieldName) const {
    const TADOQuery* dataSet = AdoAQ->DataSet;
    if (!dataSet->Active())
        return {};
    return dataSet->FieldByName(fieldName).AsString();
}

QString TDbgridEhAdoCustomer::GetCustomerCode() const {
    return FieldText(QStringLiteral("cCusCode"));
}
QString TDbgridEhAdoCustomer::GetCustomerName() const {
    return FieldText(QStringLiteral("cCusName"));
}
QString TDbgridEhAdoCustomer::GetCustomerFullName() const {
    return FieldText(QStringLiteral("cCusFullName"));
}
QString TDbgridEhAdoCustomer::GetCustomerMemo() const {
    return FieldText(QStringLiteral("cCusMemo"));
}
QString TDbgridEhAdoCustomer::GetCusMemo_Cus() const {
    return FieldText(QStringLiteral("cCusMemo_Cus"));
}
QString TDbgridEhAdoCustomer::GetCusGrade() const {
    return FieldText(QStringLiteral("cCusGrade"));
}
QString TDbgridEhAdoCustomer::GetBusOppCode() const {
    return FieldText(QStringLiteral("cBusOppCode"));
}
QString TDbgridEhAdoCustomer::GetBusOppState() const {
    return FieldText(QStringLiteral("cCusState"));
}
QString TDbgridEhAdoCustomer::GetBusOppMemo() const {
    return FieldText(QStringLiteral("cBusOppMemo"));
}
QString TDbgridEhAdoCustomer::GetBusOppForcastTypeName() const {
    return FieldText(QStringLiteral("cBusOppForcastTypeName"));
}
QString TDbgridEhAdoCustomer::GetForcastMonth() const {
    return FieldText(QStringLiteral("cForcastMonth"));
}

double TDbgridEhAdoCustomer::GetForcastMoney() const {
    const TADOQuery* dataSet = AdoAQ->DataSet;
    if (!dataSet->Active())
        return 0;
    return dataSet->FieldByName(QStringLiteral("mForcastMoney")).AsFloat();
}

bool TDbgridEhAdoCustomer::LocalWithCusCode(const QString& cusCode) {
    return LocateRecord(QStringLiteral("cCusCode"), cusCode);
}

void TDbgridEhAdoCustomer::UpdateCurrentCustomer(const QString& column, const QString& value) {
    ExecuteSql(*AdoAQ->Query,
               QStringLiteral("Update BS_Customer Set ") + column + QStringLiteral("=:") + column +
                   QStringLiteral(" where cCusCode =:cCusCode"),
               false, {{column, value}, {QStringLiteral("cCusCode"), GetCustomerCode()}});
}

void TDbgridEhAdoCustomer::SetCustomerGrade(const QString& grade) {
    UpdateCurrentCustomer(QStringLiteral("cCusGrade"), grade);
}

void TDbgridEhAdoCustomer::SetCustomerState(const QString& state) {
    UpdateCurrentCustomer(QStringLiteral("cCusState"), state);
}
