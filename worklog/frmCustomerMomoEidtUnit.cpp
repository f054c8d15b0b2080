#include "worklog/frmCustomerMomoEidtUnit.h"

#include "data/PublicMethodUnit.h"
#include "data/TransactionGuardUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/TextLimitUnit.h"
#include "shell/core/WorkstationClock.h"
#include "worklog/CustomerMemoOperateUnit.h"
#include "worklog/MemoTextUnit.h"
#include "worklog/PlanNoticeUnit.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {

constexpr QSize kClient(535, 314);

} // namespace

TfrmCustomerMemoEdit::TfrmCustomerMemoEdit(QWidget* parent) : TfrmMemoEditMod(parent) {
    setObjectName(QStringLiteral("frmCustomerMemoEdit"));
    setWindowTitle(QStringLiteral("客户备注"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClient);
    edtCustomerFullName->setEnabled(false);
    pnlMidCBottom->hide();
    LimitGbBytes(redtCustomerMemo, TCustomerMemoOperate::MemoBytes, TLineBreakBytes::Two);
    GuardedConnect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
}

TfrmCustomerMemoEdit::~TfrmCustomerMemoEdit() = default;

QString TfrmCustomerMemoEdit::GetMemoDatePrefix() {
    return FormatDateText(QStringLiteral("YYYY-MM-DD"), WorkstationClock::Today()) +
           QLatin1Char(' ');
}

void TfrmCustomerMemoEdit::ShowEditValues() {
    edtCustomerFullName->setText(CusFullName);
    ShowMemoText(redtCustomerMemo, CusMemo);
}

bool TfrmCustomerMemoEdit::IsState(const char* state) const {
    return EditState.compare(QLatin1String(state), Qt::CaseInsensitive) == 0;
}

void TfrmCustomerMemoEdit::InitFormShow() {
    if (IsState("InsertAndFinishPlan")) {
        ShowEditValues();
        setWindowTitle(QStringLiteral("计划执行"));
    }
    redtCustomerMemo->setFocus();
}

TCustomerMemoOperate& TfrmCustomerMemoEdit::MemoOperate() {
    if (!operate_)
        operate_ = std::make_unique<TCustomerMemoOperate>();
    return *operate_;
}

void TfrmCustomerMemoEdit::CreateOperateObjects() {
    MemoOperate();
}

void TfrmCustomerMemoEdit::FreeOperateObjects() {
    operate_.reset();
}

void TfrmCustomerMemoEdit::ReadEditValues() {
    TCustomerMemoOperate& operate = MemoOperate();
    const QString memo = ReadMemoText(redtCustomerMemo).trimmed();
    operate.SetCusCode(CusCode);
    operate.SetCusMemo(memo);
    operate.SetCusMemoAutoId(CusMemoAutoId);
    operate.SetPlanMemoAutoId(PlanMemoAutoId);
    operate.SetCusMemoRead(IsState("Edit") ? CusMemo : QString());
    if (IsState("InsertAndFinishPlan"))
        operate.SetFinishMemo(QStringLiteral("执行情况：\r") + memo);
}

bool TfrmCustomerMemoEdit::FinishPlan() {
    ReadEditValues();
    TCustomerMemoOperate& operate = MemoOperate();
    // The note repeats the whole text, in a column half the size of the memo's.
    if (!CheckColumnBytes(QStringLiteral("执行情况（即本备注内容）"), operate.FinishMemo,
                          TCustomerMemoOperate::FinishMemoBytes))
        return false;
    // The memo and the plan's mark stand or fall together: a memo without its mark would be
    // written a second time when the user tries again.
    TTransactionGuard transaction(*operate.AdoAQ->Connection);
    if (!operate.InsertIntoCusMemoWithPlan())
        return false;
    switch (operate.FinishPlanMemo()) {
    case TCustomerMemoOperate::TFinishResult::Failed:
        return false;
    case TCustomerMemoOperate::TFinishResult::AlreadyFinished:
        ShowMsg(QStringLiteral("已执行完毕计划,不能重复执行"));
        return false;
    case TCustomerMemoOperate::TFinishResult::Finished:
        break;
    }
    try {
        transaction.Commit();
    } catch (const EDatabaseError&) {
        ShowMessage(QStringLiteral("SQL语句执行错误"));
        return false;
    }
    // Only now do other connections see the plan as carried out.
    Q_EMIT TPlanNotice::Instance().PlanFinished(PlanMemoAutoId);
    ShowMsg(QStringLiteral("计划执行完毕"));
    btnSave->setEnabled(false);
    return true;
}

void TfrmCustomerMemoEdit::btnSaveClick() {
    if (IsState("InsertAndFinishPlan")) {
        if (PlanFinished.compare(QStringLiteral("未完成"), Qt::CaseInsensitive) != 0) {
            ShowMsg(QStringLiteral("已执行完毕计划,不能重复执行"));
            return;
        }
        // On a failure the dialog stays open with the typed text, for another try or Cancel.
        if (!FinishPlan())
            return;
        btnCancle->setText(QStringLiteral("放弃(&Q)"));
        accept();
        return;
    }
    ReadEditValues();
    TCustomerMemoOperate& operate = MemoOperate();
    bool saved = false;
    QString message;
    if (IsState("Insert")) {
        saved = operate.InsertIntoCusMemo();
        message = QStringLiteral("保存成功");
    } else if (IsState("Edit")) {
        saved = operate.UpdateCusMemo();
        message = QStringLiteral("修改成功");
    } else if (IsState("EditCusMemoAdd")) {
        saved = operate.UpdateCusMemoAdd();
        message = QStringLiteral("补充成功");
    }
    if (saved) {
        ShowMsg(message);
        btnSave->setEnabled(false);
    }
    btnCancle->setText(QStringLiteral("放弃(&Q)"));
    SetIsSelectOk(true);
    // A failed statement or an unknown state leaves the dialog open for another try.
    if (!btnSave->isEnabled())
        accept();
}
