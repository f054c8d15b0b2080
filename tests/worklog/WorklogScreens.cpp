// Renders the memo and plan dialogs to PNG files for a visual check, against a temporary
// database:
//   xvfb-run -a -s "-screen 0 1280x800x24" worklog_screens <output folder>
#include "worklog/frmCustomerMomoEidtUnit.h"
#include "worklog/frmPlanMemoUnit.h"

#include "tests/support/Screens.h"
#include "tests/worklog/WorklogFixture.h"

#include <QPushButton>
#include <QTextEdit>

namespace {

class WorklogScreens : public WorklogFixture {};

TEST_F(WorklogScreens, RenderTheDialogs) {
    const QString name = QStringLiteral("北京华信科技有限公司");
    const QString plan =
        QStringLiteral("计划时间：2024-05-10 \r带上新报价单回访王总，确认试用安排");
    const char* memoStates[] = {"Insert", "Edit", "EditCusMemoAdd", "InsertAndFinishPlan"};
    for (const char* state : memoStates) {
        TfrmCustomerMemoEdit dialog;
        dialog.EditState = QLatin1String(state);
        dialog.SetCusFullName(name);
        dialog.SetCusCode(QStringLiteral("202405001"));
        dialog.SetPlanFinished(QStringLiteral("未完成"));
        dialog.SetCusMemo(dialog.EditState == QLatin1String("Edit")
                              ? QStringLiteral("2024-05-02 第一次拜访，介绍产品，王总对报表模块"
                                               "感兴趣。\r\n\r\n2024-05-06 电话跟进，约周五见面。")
                          : dialog.EditState == QLatin1String("InsertAndFinishPlan")
                              ? dialog.GetMemoDatePrefix() + QStringLiteral("\r") + plan
                              : dialog.GetMemoDatePrefix());
        if (dialog.EditState != QLatin1String("InsertAndFinishPlan"))
            dialog.ShowEditValues();
        SaveScreen(&dialog, QStringLiteral("memo-") + QLatin1String(state));
    }
    const char* planStates[] = {"Insert", "Edit", "EditAdd", "EditAddDelay"};
    for (const char* state : planStates) {
        TfrmPlanMemo dialog;
        dialog.SetEditState(QLatin1String(state));
        dialog.SetCusFullName(name);
        dialog.SetCusCode(QStringLiteral("202405001"));
        dialog.SetPlanMemo(QStringLiteral("带上新报价单回访王总"));
        dialog.SetPlanMemoOld(QStringLiteral("带上新报价单回访王总"));
        dialog.SetPlanDate(QDate(2024, 5, 10).startOfDay());
        SaveScreen(&dialog, QStringLiteral("plan-") + QLatin1String(state));
    }
    TfrmPlanMemo dialog;
    dialog.SetEditState(QStringLiteral("Insert"));
    dialog.SetCusFullName(name);
    dialog.show();
    dialog.redtPlanMemo->setPlainText(QStringLiteral("下周拜访王总"));
    dialog.btnAddToday->click();
    dialog.btn13->click();
    SaveScreen(&dialog, QStringLiteral("plan-Insert-chosen"));
}

} // namespace
