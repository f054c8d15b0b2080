#pragma once

#include "worklog/frmMemoEditModUnit.h"

#include <memory>

class TCustomerMemoOperate;

// The memo dialog: a new memo, a correction, a supplement, or the report on a carried out plan,
// which also marks the plan as done. The caller assigns EditState and the values, shows it
// modally and reads IsSelectOk.
class TfrmCustomerMemoEdit : public TfrmMemoEditMod {
    Q_OBJECT
public:
    explicit TfrmCustomerMemoEdit(QWidget* parent = nullptr);
    ~TfrmCustomerMemoEdit() override;

    // "Insert", "Edit", "EditCusMemoAdd" or "InsertAndFinishPlan", without regard to case.
    QString EditState;
    QString CusFullName;
    QString CusCode;
    QString CusMemoAutoId;
    QString CusMemo;
    QString PlanMemoAutoId;
    // "未完成" or "已完成", as the plan list shows it.
    QString PlanFinished;

    void SetCusFullName(const QString& value) { CusFullName = value; }
    void SetCusCode(const QString& value) { CusCode = value; }
    void SetCusMemoAutoId(const QString& value) { CusMemoAutoId = value; }
    void SetCusMemo(const QString& value) { CusMemo = value; }
    void SetPlanMemoAutoId(const QString& value) { PlanMemoAutoId = value; }
    void SetPlanFinished(const QString& value) { PlanFinished = value; }

    // Today's workstation date "YYYY-MM-DD" and a blank: how every memo and supplement starts.
    static QString GetMemoDatePrefix();
    // The customer's name and CusMemo into the edits; the caller's step before showing.
    void ShowEditValues();
    // The edits and fields into the operation object.
    void ReadEditValues();
    // Writes the plan's memo and, when that worked, marks the plan as carried out.
    bool FinishPlan();
    void btnSaveClick();

    // The operation object, made when the dialog is shown.
    TCustomerMemoOperate& MemoOperate();

protected:
    void InitFormShow() override;
    void CreateOperateObjects() override;
    void FreeOperateObjects() override;

private:
    bool IsState(const char* state) const;

    std::unique_ptr<TCustomerMemoOperate> operate_;
};
