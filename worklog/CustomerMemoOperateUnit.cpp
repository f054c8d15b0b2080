#include "worklog/CustomerMemoOperateUnit.h"

#include "data/AdoQueryUnit.h"
#include "data/DataBaseOperateADOUnit.h"
#include "data/PublicMethodUnit.h"
#include "data/TransactionGuardUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/TextCodec.h"
#include "shell/core/TextLimitUnit.h"
#include "shell/core/WorkstationClock.h"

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

bool TCustomerMemoOperate::CheckChange() {
    if (CusMemoAutoId.trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("请先选择一条备注"));
        return false;
    }
    return CheckCusMemo();
}

bool TCustomerMemoOperate::ReadStoredMemo(QString& text) {
    TADOQuery& query = *AdoAQ->Query;
    ExecuteSql(query,
               QStringLiteral("SELECT ccusmemo FROM CRM_CustomerMemo WHERE ccuscode = :ccuscode "
                              "And AutoId=:AutoId"),
               true,
               {{QStringLiteral("ccuscode"), CusCode}, {QStringLiteral("AutoId"), CusMemoAutoId}});
    if (query.IsEmpty()) {
        ShowMessage(QStringLiteral("这条备注已不存在，请刷新备注列表"));
        return false;
    }
    text = query.FieldByName(QStringLiteral("ccusmemo")).AsString();
    return true;
}

int TCustomerMemoOperate::RunCounted(const QString& sql, const QVariantMap& params) {
    TADOQuery& query = *AdoAQ->Query;
    query.Close();
    query.SQL = QStringList{sql};
    query.ClearParameters();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.SetParameter(it.key(), it.value());
    try {
        return query.ExecSQL();
    } catch (const std::exception&) {
        ShowMessage(QStringLiteral("SQL语句执行错误"));
        return -1;
    }
}

bool TCustomerMemoOperate::UpdateCusMemo() {
    if (!CheckChange())
        return false;
    const QString changed =
        QStringLiteral("这条备注在打开后已被修改或补充，为免覆盖别人写下的内容，本次修改没有保存。"
                       "请放弃后重新打开这条备注再修改");
    try {
        TTransactionGuard transaction(*AdoAQ->Connection);
        QString stored;
        if (!ReadStoredMemo(stored))
            return false;
        if (stored != CusMemoRead) {
            ShowMessage(changed);
            return false;
        }
        // The condition holds off a change saved between the read and this statement.
        const int rows =
            RunCounted(QStringLiteral("UPDATE  CRM_CustomerMemo \rSET    ccusmemo = :cCusMemo\r"
                                      ",ccusmemotitle=:ccusmemotitle\r"
                                      "WHERE  ccuscode = :ccuscode\rAnd AutoId=:AutoId\r"
                                      "And Isnull(ccusmemo,'') = :cCusMemoRead"),
                       {{QStringLiteral("cCusMemo"), CusMemo},
                        {QStringLiteral("ccusmemotitle"), GetCusMemoTitle()},
                        {QStringLiteral("ccuscode"), CusCode},
                        {QStringLiteral("AutoId"), CusMemoAutoId},
                        {QStringLiteral("cCusMemoRead"), CusMemoRead}});
        if (rows < 0)
            return false;
        if (rows == 0) {
            ShowMessage(changed);
            return false;
        }
        transaction.Commit();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const EDatabaseError&) {
        ShowMessage(QStringLiteral("SQL语句执行错误"));
        return false;
    }
}

bool TCustomerMemoOperate::UpdateCusMemoAdd() {
    if (!CheckChange())
        return false;
    try {
        QString stored;
        if (!ReadStoredMemo(stored))
            return false;
        const QString joined = stored + QStringLiteral("\r\n\r\n") + CusMemo;
        if (!CheckColumnBytes(QStringLiteral("补充后的备注"), joined, MemoBytes))
            return false;
        return RunCommand(QStringLiteral("UPDATE CRM_CustomerMemo \rSET    ccusmemo = cCusmemo "
                                         "+char(13)+char(10)+char(13)+char(10)+:cCusMemo\r"
                                         "WHERE  ccuscode = :ccuscode\rAnd AutoId=:AutoId"),
                          {{QStringLiteral("cCusMemo"), CusMemo},
                           {QStringLiteral("ccuscode"), CusCode},
                           {QStringLiteral("AutoId"), CusMemoAutoId}});
    } catch (const EAbort&) {
        return false;
    }
}

TCustomerMemoOperate::TFinishResult TCustomerMemoOperate::FinishPlanMemo() {
    // Only a plan not yet carried out: a list that still shows it open must not write who
    // finished it and when a second time.
    const int rows = RunCounted(
        QStringLiteral("UPDATE CRM_PlanMemo SET bFinished = 1, cFinishPsn = :cFinishPsn, "
                       "dFinishDate = :dFinishDate, cFinishMemo = :cFinishMemo\r"
                       "WHERE AutoId = :AutoId And bFinished = 0"),
        {{QStringLiteral("cFinishPsn"), GobalVariable->UserCode},
         {QStringLiteral("dFinishDate"), WorkstationClock::Now()},
         {QStringLiteral("cFinishMemo"), FinishMemo},
         {QStringLiteral("AutoId"), PlanMemoAutoId}});
    if (rows < 0)
        return TFinishResult::Failed;
    return rows == 0 ? TFinishResult::AlreadyFinished : TFinishResult::Finished;
}
