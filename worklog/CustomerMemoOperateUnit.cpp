#include "worklog/CustomerMemoOperateUnit.h"

#include "data/DataBaseOperateADOUnit.h"
#include "data/PublicMethodUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/TextCodec.h"
#include "shell/core/WorkstationClock.h"
#include "worklog/PlanNoticeUnit.h"

namespace {

// "YYYY-MM-DD": the date every memo and supplement starts with.
constexpr qsizetype kDatePrefixBytes = 10;
constexpr qsizetype kTitleBytes = 100;

} // namespace

QString CusMemoTitle(const QString& memo) {
    const QString afterDate = memo.mid(GbLeft(memo, kDatePrefixBytes).size());
    return GbLeft(afterDate, kTitleBytes).trimmed();
}

QString TCustomerMemoOperate::GetCusMemoTitle() const {
    return CusMemoTitle(CusMemo);
}

bool TCustomerMemoOperate::CheckCusMemo() {
    IsCusMemoOk_ = CheckDataNotEmpty(QStringLiteral("客户编码"), CusCode) &&
                   CheckDataNotEmpty(QStringLiteral("客户备注"), CusMemo) &&
                   CheckDataNotEmpty(QStringLiteral("客户主题"), GetCusMemoTitle());
    return IsCusMemoOk_;
}

bool TCustomerMemoOperate::RunCommand(const QString& sql, const QVariantMap& params) {
    try {
        return ExecuteSql(*AdoAQ->Query, sql, false, params);
    } catch (const EAbort&) {
        return false;
    }
}

bool TCustomerMemoOperate::InsertMemo(bool withPlan) {
    if (!CheckCusMemo())
        Abort();
    QVariantMap params{{QStringLiteral("cCusCode"), CusCode},
                       {QStringLiteral("ccusmemotitle"), GetCusMemoTitle()},
                       {QStringLiteral("ccusmemo"), CusMemo},
                       {QStringLiteral("ccreatepsn"), GobalVariable->UserCode.trimmed()}};
    QString sql = QStringLiteral("INSERT INTO CRM_CustomerMemo           (ccuscode,             "
                                 "ccusmemotitle,             ccusmemo,             ccreatepsn");
    if (withPlan) {
        sql += QStringLiteral(",cPlanMemoAutoId) VALUES     (:cCusCode,             "
                              ":ccusmemotitle,             :ccusmemo,             "
                              ":ccreatepsn,:cPlanMemoAutoId)");
        params.insert(QStringLiteral("cPlanMemoAutoId"), PlanMemoAutoId.trimmed());
    } else {
        sql += QStringLiteral(") VALUES     (:cCusCode,             :ccusmemotitle,             "
                              ":ccusmemo,             :ccreatepsn)");
    }
    return RunCommand(sql, params);
}

bool TCustomerMemoOperate::InsertIntoCusMemo() {
    return InsertMemo(false);
}

bool TCustomerMemoOperate::InsertIntoCusMemoWithPlan() {
    return InsertMemo(true);
}

bool TCustomerMemoOperate::UpdateCusMemo() {
    return RunCommand(QStringLiteral("UPDATE  CRM_CustomerMemo \rSET    ccusmemo = :cCusMemo\r"
                                     ",ccusmemotitle=:ccusmemotitle\r"
                                     "WHERE  ccuscode = :ccuscode\rAnd AutoId=:AutoId"),
                      {{QStringLiteral("cCusMemo"), CusMemo},
                       {QStringLiteral("ccusmemotitle"), GetCusMemoTitle()},
                       {QStringLiteral("ccuscode"), CusCode},
                       {QStringLiteral("AutoId"), CusMemoAutoId}});
}

bool TCustomerMemoOperate::UpdateCusMemoAdd() {
    return RunCommand(QStringLiteral("UPDATE CRM_CustomerMemo \rSET    ccusmemo = cCusmemo "
                                     "+char(13)+char(10)+char(13)+char(10)+:cCusMemo\r"
                                     "WHERE  ccuscode = :ccuscode\rAnd AutoId=:AutoId"),
                      {{QStringLiteral("cCusMemo"), CusMemo},
                       {QStringLiteral("ccuscode"), CusCode},
                       {QStringLiteral("AutoId"), CusMemoAutoId}});
}

bool TCustomerMemoOperate::FinishPlanMemo() {
    try {
        const bool finished =
            AdoAQ->UpdateRecord(QStringLiteral("CRM_PlanMemo"),
                                QStringLiteral("bFinished,cFinishPsn,dFinishDate,cFinishMemo"),
                                {1, GobalVariable->UserCode, WorkstationClock::Now(), FinishMemo},
                                QStringLiteral("AutoId"), QStringLiteral("="), {PlanMemoAutoId});
        if (finished)
            Q_EMIT TPlanNotice::Instance().PlanFinished(PlanMemoAutoId);
        return finished;
    } catch (const EAbort&) {
        return false;
    }
}
