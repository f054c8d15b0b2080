#include "customers/CustomerOperateUnit.h"

#include "data/DataBaseOperateADOUnit.h"
#include "data/FreshCodeInsertUnit.h"
#include "data/PublicMethodUnit.h"
#include "data/TransactionGuardUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/MessageService.h"

namespace {

const QString kNextCodeSql = QStringLiteral(
    "SELECT TOP 1 Substring(CONVERT(VARCHAR(12),Getdate(),112),1,6)                + "
    "RIGHT(maxid,3) As cCusCode FROM   (SELECT CAST((Isnull(MAX(Substring(ccuscode,7,3)),0)      "
    "                  + 1)                       + 1000 AS VARCHAR(4)) AS maxid         FROM    "
    "BS_Customer          WHERE  Substring(ccuscode,1,6) = "
    "Substring(CONVERT(VARCHAR(12),Getdate(),112),1,6)) a");

} // namespace

void TCustomerOperate::CreateCusCode() {
    CusCode = AdoAQ->GetFieldValue(kNextCodeSql, QStringLiteral("cCusCode"));
}

bool TCustomerOperate::CheckCustomerData() {
    return CheckDataNotEmpty(QStringLiteral("客户编码"), CusCode) &&
           CheckDataNotEmpty(QStringLiteral("客户全称"), CusFullName) &&
           CheckDataNotEmpty(QStringLiteral("客户简称"), CusName);
}

void TCustomerOperate::InsertRows() {
    TTransactionGuard transaction(*AdoAQ->Connection);
    ExecuteSql(*AdoAQ->Query,
               QStringLiteral("insert into Bs_Customer\r([cCusCode], [cCusFullName], "
                              "[cCusName],[cCusMemo],[cCreatePsn])\rvalues(:cCusCode,:cCusFullName,"
                              ":cCusName,:cCusMemo,:cCreatePsn)"),
               false,
               {{QStringLiteral("cCusCode"), CusCode},
                {QStringLiteral("cCusFullName"), CusFullName.trimmed()},
                {QStringLiteral("cCusName"), CusName.trimmed()},
                {QStringLiteral("cCusMemo"), CusMemo.trimmed()},
                {QStringLiteral("cCreatePsn"), GobalVariable->UserCode.trimmed()}});
    ExecuteSql(*AdoAQ->Query,
               QStringLiteral("insert into Bs_UserCustomer\r([cCusCode], "
                              "[cUserCode])\rvalues(:cCusCode,:cUserCode)"),
               false,
               {{QStringLiteral("cCusCode"), CusCode},
                {QStringLiteral("cUserCode"), GobalVariable->UserCode}});
    try {
        transaction.Commit();
    } catch (const EDatabaseError&) {
        ShowMessage(QStringLiteral("SQL语句执行错误"));
        Abort();
    }
}

bool TCustomerOperate::CodeInUse() {
    return !IsSqlEmpty(*AdoAQ->Connection,
                       QStringLiteral("select cCusCode from BS_Customer where cCusCode =:cCusCode"),
                       {{QStringLiteral("cCusCode"), CusCode}});
}

bool TCustomerOperate::InsertIntoCustomer() {
    const bool inserted = InsertUnderFreshCode();
    if (!inserted)
        CusCode.clear();
    return inserted;
}

bool TCustomerOperate::InsertUnderFreshCode() {
    try {
        for (int attempt = 1; attempt <= kFreshCodeAttempts; ++attempt) {
            CreateCusCode();
            if (CusCode.isEmpty())
                return false;
            if (IsCodeRangeUsedUp(CusCode)) {
                ShowMsg(QStringLiteral("本月的客户编码（001至999）已经用完，不能再新增客户"));
                return false;
            }
            if (!CheckCustomerData())
                return false;
            if (InsertUnderCode([this] { InsertRows(); }, [this] { return CodeInUse(); },
                                attempt == kFreshCodeAttempts) == TCodeInsertResult::Inserted)
                return true;
        }
    } catch (const EAbort&) {
    }
    return false;
}

bool TCustomerOperate::UpdateCustomerMemo() {
    try {
        return ExecuteSql(*AdoAQ->Query,
                          QStringLiteral("UPDATE  BS_Customer \rSET\rccusmemo =:cCusMemo\r,"
                                         "cCusFullName =:cCusFullName\r,cCusName "
                                         "=:cCusName\rWHERE  ccuscode = :cCusCode"),
                          false,
                          {{QStringLiteral("cCusMemo"), CusMemo.trimmed()},
                           {QStringLiteral("cCusFullName"), CusFullName.trimmed()},
                           {QStringLiteral("cCusName"), CusName.trimmed()},
                           {QStringLiteral("cCusCode"), CusCode}});
    } catch (const EAbort&) {
        return false;
    }
}

bool TCustomerOperate::UpdateCustomerMemoAdd() {
    try {
        return ExecuteSql(
            *AdoAQ->Query,
            QStringLiteral("UPDATE  BS_Customer \rSET    ccusmemo = :cCusMemo\rWHERE  ccuscode = "
                           ":cCusCode"),
            false,
            {{QStringLiteral("cCusMemo"), CusMemo.trimmed()},
             {QStringLiteral("cCusCode"), CusCode}});
    } catch (const EAbort&) {
        return false;
    }
}
