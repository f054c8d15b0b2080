#include "customers/BusOppOperateUnit.h"

#include "customers/CustomerVocabularyUnit.h"
#include "data/DataBaseOperateADOUnit.h"
#include "data/FreshCodeInsertUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/MessageService.h"

#include <QRegularExpression>

namespace {

const QString kTable = QStringLiteral("CRM_BusinessOpportunity");
const QString kKeyFields = QStringLiteral("cBusOppCode,cCusCode");
const QString kKeyOperators = QStringLiteral("=,=");

// Forecast months are compared as text by the list's filters, so only the fixed-width form is
// taken.
bool IsForcastMonth(const QString& month) {
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}\\.(0[1-9]|1[0-2])$"));
    return pattern.match(month).hasMatch();
}

} // namespace

TBusOppOperate::TBusOppOperate()
    : adoAQ_(std::make_unique<TAdoAQ>(&GobalVariable->BusinessAC->Connection)) {
    AdoAQ = adoAQ_.get();
}

TBusOppOperate::~TBusOppOperate() = default;

bool TBusOppOperate::CheckBusOppData() {
    const QString month = ForcastMonth.trimmed();
    if (BusOppState == CustomerState::Deal && (ForcastMoney == 0 || month.isEmpty())) {
        ShowMsg(QStringLiteral("成交客户预测金额或者预测时间不能为空"));
        return false;
    }
    if (!month.isEmpty() && !IsForcastMonth(month)) {
        ShowMsg(QStringLiteral("预测时间不正确"));
        return false;
    }
    return true;
}

void TBusOppOperate::CreateBusOppCode() {
    BusOppCode = AdoAQ->GetTopValue(
        QStringLiteral("(SELECT  CAST((Isnull(MAX(Substring(cBusOppCode,7,3)),0))+1001 as "
                       "varchar(4)) as MaxId  From CRM_BusinessOpportunity) a"),
        QStringLiteral("Substring(CONVERT(VARCHAR(12),Getdate(),112),1,6)+RIGHT(MaxId,3) As "
                       "cBusOppCode"),
        QString(), QString(), {}, QStringLiteral("cBusOppCode"));
}

bool TBusOppOperate::CodeInUse() {
    return !IsSqlEmpty(*AdoAQ->Connection,
                       QStringLiteral("select cBusOppCode from CRM_BusinessOpportunity where "
                                      "cBusOppCode =:cBusOppCode"),
                       {{QStringLiteral("cBusOppCode"), BusOppCode}});
}

bool TBusOppOperate::InsertUnderFreshCode() {
    for (int attempt = 1; attempt <= kFreshCodeAttempts; ++attempt) {
        CreateBusOppCode();
        if (BusOppCode.isEmpty()) {
            ShowMsg(QStringLiteral("无法生成商机编码"));
            return false;
        }
        if (IsCodeRangeUsedUp(BusOppCode)) {
            ShowMsg(QStringLiteral("商机编码（001至999）已经用完，不能再新增商机"));
            return false;
        }
        const auto insert = [this] {
            AdoAQ->InsertRecord(kTable,
                                QStringLiteral("cBusOppCode,cCusCode,cBusOppState,cBusOppType,"
                                               "mForcastMoney,cForcastMonth,cBusOppMemo,"
                                               "cCreatePsnCode,dEditDate,cForcastTypeName"),
                                {BusOppCode, CusCode, BusOppState, BusOppType, ForcastMoney,
                                 ForcastMonth, BusOppMemo, CreatePsnCode, EditDate,
                                 ForcastTypeName});
        };
        if (InsertUnderCode(
                insert, [this] { return CodeInUse(); }, attempt == kFreshCodeAttempts) ==
            TCodeInsertResult::Inserted)
            return true;
    }
    return false;
}

bool TBusOppOperate::InsertBusOpp() {
    IsSaveOk = InsertUnderFreshCode();
    return IsSaveOk;
}

bool TBusOppOperate::UpdateBusOpp() {
    IsSaveOk = AdoAQ->UpdateRecord(
        kTable,
        QStringLiteral("cBusOppState,cBusOppType,mForcastMoney,cForcastMonth,cBusOppMemo,"
                       "cCreatePsnCode,dEditDate,cForcastTypeName"),
        {BusOppState, BusOppType, ForcastMoney, ForcastMonth, BusOppMemo, CreatePsnCode, EditDate,
         ForcastTypeName},
        kKeyFields, kKeyOperators, {BusOppCode, CusCode});
    return IsSaveOk;
}

bool TBusOppOperate::SaveBusOpp() {
    IsSaveOk = false;
    if (!CheckBusOppData())
        return false;
    try {
        if (EditMode == QLatin1String("Insert") ? !InsertBusOpp() : !UpdateBusOpp())
            return false;
    } catch (const EAbort&) {
        return false;
    }
    ShowMsg(QStringLiteral("保存成功"));
    return true;
}

bool TBusOppOperate::UpdateBusOppType() {
    return AdoAQ->UpdateRecord(kTable, QStringLiteral("cBusOppType"), {BusOppType}, kKeyFields,
                               kKeyOperators, {BusOppCode, CusCode});
}
