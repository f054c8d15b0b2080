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
    // Column sizes in GB18030 bytes.
    static constexpr qsizetype MemoBytes = 7000;
    static constexpr qsizetype FinishMemoBytes = 2000;

    enum class TFinishResult { Finished, AlreadyFinished, Failed };

    QString CusCode;
    QString CusMemo;
    QString CusMemoAutoId;
    QString PlanMemoAutoId;
    QString FinishMemo;
    // The stored text an edit started from: the edit is refused when the memo changed since.
    QString CusMemoRead;

    void SetCusCode(const QString& value) { CusCode = value; }
    void SetCusMemo(const QString& value) { CusMemo = value; }
    void SetCusMemoAutoId(const QString& value) { CusMemoAutoId = value; }
    void SetPlanMemoAutoId(const QString& value) { PlanMemoAutoId = value; }
    void SetFinishMemo(const QString& value) { FinishMemo = value; }
    void SetCusMemoRead(const QString& value) { CusMemoRead = value; }

    QString GetCusMemoTitle() const;
    // Customer code, memo and subject must not be empty; the first that is shows its message.
    bool CheckCusMemo();
    // Whether the last CheckCusMemo passed.
    bool IsCusMemoOk() const { return IsCusMemoOk_; }

    // The writers return false after "SQL语句执行错误"; the inserts end the user's action
    // silently when CheckCusMemo fails.
    bool InsertIntoCusMemo();
    bool InsertIntoCusMemoWithPlan();
    // Replaces text and subject of memo CusMemoAutoId of customer CusCode, only while it still
    // holds CusMemoRead; otherwise says so and writes nothing.
    bool UpdateCusMemo();
    // Appends CusMemo after CR LF CR LF to the text stored now, on the server; the subject stays.
    // Refuses a result longer than the column.
    bool UpdateCusMemoAdd();
    // Marks plan PlanMemoAutoId as carried out by the current user now, with FinishMemo as note,
    // only while it is not carried out yet. The caller tells the plan's listeners once the
    // transaction is committed.
    TFinishResult FinishPlanMemo();

private:
    bool RunCommand(const QString& sql, const QVariantMap& params);
    // Rows the command touched; -1 after "SQL语句执行错误".
    int RunCounted(const QString& sql, const QVariantMap& params);
    bool InsertMemo(bool withPlan);
    // A memo to change: one selected, with a text and a subject.
    bool CheckChange();
    // The stored text of memo CusMemoAutoId of customer CusCode; false, after saying so, when the
    // memo is not there (any more).
    bool ReadStoredMemo(QString& text);

    bool IsCusMemoOk_ = false;
};
