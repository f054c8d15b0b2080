#include "worklog/PlanMemoOperateUnit.h"

#include "data/AdoQueryUnit.h"
#include "data/DataBaseOperateADOUnit.h"
#include "data/FreshCodeInsertUnit.h"
#include "data/PublicMethodUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/TextCodec.h"
#include "shell/core/WorkstationClock.h"
#include "users/roles/UserPowerUnit.h"
#include "worklog/WorklogSqlUnit.h"

namespace {

constexpr qsizetype kTitleBytes = 100;

const QString kTable = QStringLiteral("CRM_PlanMemo");
const QString kInsertFields =
    QStringLiteral("cPlanCode,cCusCode,dPlanDate,cPlanTitle,cPlanMemo,cCreatePsn,bFinished");

} // namespace

QString PlanTitle(const QString& planMemo) {
    return GbLeft(planMemo.trimmed(), kTitleBytes).trimmed();
}

QString PlanListSelectText() {
    return QStringLiteral(
        "Select * from (SELECT a.AutoId,b.ccusfullname,b.ccusCode, \r"
        "       dplandate = CONVERT(CHAR(10),Dateadd(DAY,0,a.dplandate),120), \r"
        "       DayDiff = case when bFinished =0 then datediff(day,getdate(),dPlanDate) end, \r"
        "       cplantitle,cFinishMemo, \r"
        "       cPlanMemo, \r"
        "       c.cusername AS ccreatepsn, \r"
        "       dcreatedate = CONVERT(CHAR(10),Dateadd(DAY,0,a.dcreatedate),120), \r"
        "       bfinished = CASE bfinished  \r"
        "                     WHEN 0 THEN '未完成' \r"
        "                     ELSE '已完成' \r"
        "                   END, \r"
        "       cfinishpsn = Isnull(d.cusername,''), c.cUserCode,\r"
        "       dfinishdate = Isnull(CONVERT(CHAR(10),Dateadd(DAY,0,a.dfinishdate),120), \r"
        "                            '') \r"
        "FROM   crm_planmemo a \r"
        "       LEFT JOIN bs_customer b \r"
        "         ON a.ccuscode = b.ccuscode \r"
        "       LEFT JOIN bs_user c \r"
        "         ON a.ccreatepsn = c.cusercode \r"
        "       LEFT JOIN bs_user d \r"
        "         ON a.cfinishpsn = d.cusercode) a");
}

TPlanMemoOperate::TPlanMemoOperate()
    : list_(std::make_unique<TDbgridEhAdo>(&GobalVariable->BusinessAC->Connection)) {
    DbgridEhAdo = list_.get();
}

TPlanMemoOperate::~TPlanMemoOperate() = default;

QString TPlanMemoOperate::GetNewPlanCode() {
    const QString day = FormatDateText(QStringLiteral("YYYYMMDD"), WorkstationClock::Today());
    const QString number = AdoAQ().GetFieldValue(
        QStringLiteral("SELECT Substring(Cast(Isnull(max(substring(cPlanCode,9,4)),0)+10001 as "
                       "varchar (5)),2,4) as MaxId\rFROM   crm_planmemo \r"
                       "WHERE  Substring(cplancode,1,8) = '") +
            day + QLatin1Char('\''),
        QStringLiteral("MaxId"));
    // The lookup has shown its message; a code of the date alone would be malformed.
    if (number.isEmpty())
        Abort();
    // After 9999 the four digits wrap to "0000".
    if (number == QLatin1String("0000")) {
        ShowMsg(QStringLiteral("今天的计划编号已用完(每天最多9999个计划),不能再新增计划"));
        Abort();
    }
    return day + number;
}

QString TPlanMemoOperate::GetPlanTitle() const {
    return PlanTitle(PlanMemo);
}

QVariantList TPlanMemoOperate::InsertValues(const QString& planCode) const {
    return {planCode, CusCode, PlanDate, GetPlanTitle(), PlanMemo, GobalVariable->UserCode, 0};
}

bool TPlanMemoOperate::IsPlanCodeTaken(const QString& planCode) {
    return !IsSqlEmpty(*AdoAQ().Connection,
                       QStringLiteral("Select AutoId from CRM_PlanMemo where cPlanCode=:cPlanCode"),
                       {{QStringLiteral("cPlanCode"), planCode}});
}

bool TPlanMemoOperate::InsertIntoPlanMemo() {
    for (int attempt = 1;; ++attempt) {
        const QString planCode = GetNewPlanCode();
        const auto result = InsertUnderCode(
            [&] { AdoAQ().InsertRecord(kTable, kInsertFields, InsertValues(planCode)); },
            [&] { return IsPlanCodeTaken(planCode); }, attempt == kFreshCodeAttempts);
        if (result == TCodeInsertResult::Inserted)
            return true;
    }
}

bool TPlanMemoOperate::UpdatePlanMemo() {
    return AdoAQ().UpdateRecord(kTable, QStringLiteral("dPlanDate,cPlanMemo"), {PlanDate, PlanMemo},
                                QStringLiteral("AutoId"), QStringLiteral("="), {PlanAutoId});
}

void TPlanMemoOperate::SetPlanGrid(TDBGridEh* grid) {
    DbgridEhAdo->BindGrid(grid);
}

void TPlanMemoOperate::SetDbGridEhPlanMemoColumn() {
    DbgridEhAdo->SetFieldNames(QStringLiteral(
        "cCusFullName,dPlanDate,DayDiff,cPlanTitle,cCreatePsn,dCreateDate,bFinished,cFinishPsn,"
        "dFinishDate"));
    DbgridEhAdo->SetTitleCaptions(
        QStringLiteral("单位名称,计划时间,距今,计划主题,计划人,创建时间,是否完成,执行人,执行时间"));
    DbgridEhAdo->SetColumnWidths(QStringLiteral("200,70,50,200,70,70,70,70,70"));
    DbgridEhAdo->BuildColumns();
}

void TPlanMemoOperate::SetSqlSelStrPlanMemo() {
    AdoAQ().SetSqlSelStr(PlanListSelectText());
    AdoAQ().SetSqlOrderStr(QStringLiteral("dFinishDate Desc,dPlanDate,cCreatePsn"));
    // A user who is not an administrator sees only the plans he made.
    if (!IsAdminUser())
        AdoAQ().SetSqlWhereStrUser(QStringLiteral("and(cUserCode=") +
                                   SqlQuoted(GobalVariable->UserCode) + QLatin1Char(')'));
}

void TPlanMemoOperate::OpenPlanMemo() {
    DbgridEhAdo->OpenData();
}

void TPlanMemoOperate::SetPlanWhereFinishState(const QString& text) {
    AdoAQ().SetSqlWhereStrFirst(text.trimmed().isEmpty() ? QStringLiteral("(1=1)")
                                                         : QStringLiteral("(bFinished=") +
                                                               SqlQuoted(text) + QLatin1Char(')'));
}

void TPlanMemoOperate::SetPlanWhereNotFinished() {
    SetPlanWhereFinishState(QStringLiteral("未完成"));
}

void TPlanMemoOperate::SetPlanWhereFinished() {
    SetPlanWhereFinishState(QStringLiteral("已完成"));
}

void TPlanMemoOperate::SetPlanWhereAll() {
    SetPlanWhereFinishState(QString());
}

void TPlanMemoOperate::SetPlanWhereDay(int from, int to) {
    AdoAQ().SetSqlWhereStrDefined1(DayRangeCondition(QStringLiteral("dPlanDate"), from, to));
}

void TPlanMemoOperate::SetPlanWhereCusCode(const QString& code) {
    AdoAQ().SetSqlWhereStrDefined2(QStringLiteral("and (cCusCode =") + SqlQuoted(code) +
                                   QLatin1Char(')'));
}

void TPlanMemoOperate::ClearPlanWhereCusCode() {
    AdoAQ().SetSqlWhereStrDefined2(QString());
}

void TPlanMemoOperate::SetPlanWhereCreatePsn() {
    AdoAQ().SetSqlWhereStrDefined3(QStringLiteral("and (cCreatePsn=") + SqlQuoted(CreatePsn) +
                                   QLatin1Char(')'));
}

void TPlanMemoOperate::ClearPlanWhereCreatePsn() {
    AdoAQ().SetSqlWhereStrDefined3(QString());
}

void TPlanMemoOperate::ClearPlanWhereDayAndCusCode() {
    AdoAQ().SetSqlWhereStrDefined1(QStringLiteral("and (1=1)"));
    AdoAQ().SetSqlWhereStrDefined2(QStringLiteral("and (1=1)"));
}

bool TPlanMemoOperate::LocatePlanAutoId(const QString& id) {
    return DbgridEhAdo->LocateRecord(QStringLiteral("AutoId"), id);
}

bool TPlanMemoOperate::IsPlanEmpty() const {
    return AdoAQ().DataSet->IsEmpty();
}

QString TPlanMemoOperate::Field(const char* name) const {
    return AdoAQ().DataSet->FieldByName(QLatin1String(name)).AsString();
}

QString TPlanMemoOperate::GetPlanAutoId() const {
    return Field("AutoId");
}

QString TPlanMemoOperate::GetPlanDate() const {
    return Field("dPlanDate");
}

QString TPlanMemoOperate::GetPlanMemo() const {
    return Field("cPlanMemo");
}

QString TPlanMemoOperate::GetPlanMemoInfo() const {
    return QStringLiteral("计划时间：") + GetPlanDate() + QStringLiteral(" \r") + GetPlanMemo();
}

QString TPlanMemoOperate::GetPlanFinished() const {
    return Field("bFinished");
}

QString TPlanMemoOperate::GetFinishMemo() const {
    return Field("cFinishMemo");
}

QString TPlanMemoOperate::GetPlanCusCode() const {
    return Field("cCusCode");
}

QString TPlanMemoOperate::GetPlanCusFullName() const {
    return Field("cCusFullName");
}

QString TPlanMemoOperate::GetPlanCreatePsn() const {
    return Field("cCreatePsn");
}
