#pragma once

#include "data/AdoAQUnit.h"

#include <QString>

#include <memory>

// One business opportunity of a customer: its checks, its code (the server's "YYYYMM" and a
// three-digit number that runs on across months), its insert and its updates. Runs on the shared
// business connection.
class TBusOppOperate {
public:
    // Size of the opportunity memo's column in GB18030 bytes.
    static constexpr qsizetype BusOppMemoBytes = 4000;

    TBusOppOperate();
    virtual ~TBusOppOperate();
    TBusOppOperate(const TBusOppOperate&) = delete;
    TBusOppOperate& operator=(const TBusOppOperate&) = delete;

    TAdoAQ* AdoAQ = nullptr;

    // "Insert" or "Edit".
    QString EditMode;
    QString BusOppCode;
    QString CusCode;
    QString BusOppState;
    // Grade or follow-up mark.
    QString BusOppType;
    double ForcastMoney = 0;
    // "YYYY.MM" or empty.
    QString ForcastMonth;
    QString BusOppMemo;
    QString CreatePsnCode;
    // "YYYY-MM-DD" of the save.
    QString EditDate;
    QString ForcastTypeName;
    bool IsSaveOk = false;

    // A deal needs an amount and a month; a month must be "YYYY.MM" with a month 01 to 12. Shows
    // the refusal.
    bool CheckBusOppData();
    // The next code into BusOppCode.
    virtual void CreateBusOppCode();
    // Adds the opportunity under a new code; false after a message when nothing was written.
    bool InsertBusOpp();
    // Writes everything but the code to the opportunity (BusOppCode, CusCode).
    bool UpdateBusOpp();
    // Checks, then inserts or updates by EditMode; "保存成功" on success.
    bool SaveBusOpp();
    // Writes only the grade or follow-up mark of the opportunity (BusOppCode, CusCode).
    bool UpdateBusOppType();

private:
    bool InsertUnderFreshCode();
    bool CodeInUse();

    std::unique_ptr<TAdoAQ> adoAQ_;
};
