#pragma once

#include "data/AdoOperaterUnit.h"

#include <QString>

// The subject of a memo: what follows its leading "YYYY-MM-DD" date, cut at 100 GB18030 bytes
// counted from the blank after the date (never inside a character), trimmed.
QString CusMemoTitle(const QString& memo);

// Writes the work log: new memos, corrections, supplements, and the memo that reports a carried
// out plan together with the plan's finished mark. Runs on its own connection.
class TCustomerMemoOperate : public TAdoOperater {
public:
    QString CusCode;
    QString CusMemo;
    QString CusMemoAutoId;
    QString PlanMemoAutoId;
    QString FinishMemo;

    void SetCusCode(const QString& value) { CusCode = value; }
    void SetCusMemo(const QString& value) { CusMemo = value; }
    void SetCusMemoAutoId(const QString& value) { CusMemoAutoId = value; }
    void SetPlanMemoAutoId(const QString& value) { PlanMemoAutoId = value; }
    void SetFinishMemo(const QString& value) { FinishMemo = value; }

    QString GetCusMemoTitle() const;
    // Customer code, memo and subject must not be empty; the first that is shows its message.
    bool CheckCusMemo();
    // Whether the last CheckCusMemo passed.
    bool IsCusMemoOk() const { return IsCusMemoOk_; }

    // The writers return false after "SQL语句执行错误"; the inserts end the user's action
    // silently when CheckCusMemo fails.
    bool InsertIntoCusMemo();
    bool InsertIntoCusMemoWithPlan();
    // Replaces text and subject of memo CusMemoAutoId of customer CusCode.
    bool UpdateCusMemo();
    // Appends CusMemo after CR LF CR LF on the server; the subject stays.
    bool UpdateCusMemoAdd();
    // Marks plan PlanMemoAutoId as carried out by the current user now, with FinishMemo as note.
    bool FinishPlanMemo();

private:
    bool RunCommand(const QString& sql, const QVariantMap& params);
    bool InsertMemo(bool withPlan);

    bool IsCusMemoOk_ = false;
};
