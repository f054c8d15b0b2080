/*
 * Drives the plan editor dialog through its five edit states. It checks what the dialog shows,
 * which buttons set the plan date, when saving is allowed, and what text, title, code and date
 * reach the CRM_PlanMemo table. Each test opens a fresh dialog through Open, which sets it up as
 * the workbench would, then types into the memo box and clicks buttons. It then reads the dialog's
 * widgets, the recorded messages and the table row. SetUp stores one existing plan for the
 * customer, and the change states edit that plan's AutoId.
 */
#include "worklog/frmPlanMemoUnit.h"

#include "shell/core/MessageService.h"
#include "shell/core/TextCodec.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/WidgetHelpers.h"
#include "tests/worklog/WorklogFixture.h"
#include "worklog/calendar/LunarCalendarUnit.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

const QString Customer = QStringLiteral("202405001");
const QString CustomerName = QStringLiteral("北京华信科技有限公司");
// The stored text of the SetUp plan; the change-state tests build their expected saved text from
// it, so it must match what Open passes to SetPlanMemoOld and SetPlanMemo.
const QString OldText = QStringLiteral("周五回访王总");

class PlanEditorTest : public WorklogFixture {
protected:
    void SetUp() override {
        WorklogFixture::SetUp();
        // AddPlan returns the new row's AutoId as text, which PlanField and NewPlanField splice
        // straight into their SQL.
        plan_ = AddPlan(QStringLiteral("202405060001"), Customer, Today().addDays(2), OldText,
                        QStringLiteral("liu"));
    }

    // The dialog as the workbench sets it up, shown but not modal.
    std::unique_ptr<TfrmPlanMemo> Open(const QString& state) {
        auto dialog = std::make_unique<TfrmPlanMemo>();
        dialog->SetEditState(state);
        dialog->SetCusFullName(CustomerName);
        dialog->SetCusCode(Customer);
        // Insert, matched without regard to case, starts blank; every other state gets the stored
        // plan's id, its text as both former and current memo, and its date two days after
        // Today(), which is why the first test expects that date for them.
        if (state.compare(QLatin1String("Insert"), Qt::CaseInsensitive) != 0) {
            dialog->SetPlanAutoId(plan_);
            dialog->SetPlanMemoOld(OldText);
            dialog->SetPlanMemo(OldText);
            dialog->SetPlanDate(Today().addDays(2).startOfDay());
        }
        // Showing the dialog and flushing events lets focus settle, so tests can check which
        // widget holds it and click buttons as a user would.
        dialog->show();
        QApplication::processEvents();
        return dialog;
    }
    // Appends after the preset text, as typing at the end of the box would, instead of replacing
    // it.
    static void Type(TfrmPlanMemo& dialog, const QString& text) {
        dialog.redtPlanMemo->moveCursor(QTextCursor::End);
        dialog.redtPlanMemo->insertPlainText(text);
    }
    // Clicks the centre of the day's cell, so the date changes through the calendar's own mouse
    // handling rather than by setting it directly.
    static void ClickDay(TLunarCalendar* calendar, QDate day) {
        const QPoint at = calendar->DateRect(day).center();
        QTest::mouseClick(calendar, Qt::LeftButton, Qt::NoModifier, at);
    }
    // Reads one column of the SetUp plan; the field is pasted into the SQL, so it can be an
    // expression such as a CONVERT.
    QString PlanField(const char* field) {
        return Scalar(QStringLiteral("select ") + QLatin1String(field) +
                      QStringLiteral(" from CRM_PlanMemo where AutoId = ") + plan_);
    }
    // Reads one column of whichever row is not the SetUp plan, which in the insert tests is the
    // row the dialog added.
    QString NewPlanField(const char* field) {
        return Scalar(QStringLiteral("select ") + QLatin1String(field) +
                      QStringLiteral(" from CRM_PlanMemo where AutoId <> ") + plan_);
    }

    QString plan_;
};

TEST_F(PlanEditorTest, EachStateOpensWithItsCaptionTextAndDateAndSaveDisabled) {
    struct Case {
        const char* state;
        QString caption;
        QString text;
        QDate date;
    };
    // Insert opens blank on the workstation's day; the change states open on the stored plan's
    // date, Edit with the old text to change, EditAdd with an empty box for the addition, and the
    // delay and advance states with a reason prefix. The lower-case state name checks that the
    // match ignores case.
    const Case cases[] = {
        {"Insert", QStringLiteral("新增计划"), QString(), WorkstationToday()},
        {"Edit", QStringLiteral("修改计划"), OldText, Today().addDays(2)},
        {"EditAdd", QStringLiteral("补充计划"), QString(), Today().addDays(2)},
        {"EditAddDelay", QStringLiteral("计划推迟"), QStringLiteral("推迟原因："),
         Today().addDays(2)},
        {"editaddahead", QStringLiteral("计划提前"), QStringLiteral("提前原因："),
         Today().addDays(2)},
    };
    // Each case opens its own dialog, so nothing carries over; saving must start disabled in every
    // state until a date is chosen.
    for (const Case& c : cases) {
        auto dialog = Open(QLatin1String(c.state));
        EXPECT_EQ(dialog->windowTitle(), c.caption) << c.state;
        EXPECT_EQ(dialog->redtPlanMemo->toPlainText(), c.text) << c.state;
        EXPECT_EQ(dialog->clnThisWeek->Date(), c.date) << c.state;
        EXPECT_EQ(dialog->dtpPlanDate->date(), c.date) << c.state;
        EXPECT_FALSE(dialog->btnSave->isEnabled()) << c.state;
        EXPECT_EQ(dialog->edtCustomerFullName->text(), CustomerName);
        EXPECT_FALSE(dialog->edtCustomerFullName->isEnabled());
        EXPECT_TRUE(dialog->redtPlanMemo->hasFocus());
    }
    // The form and its memo box and calendar open at fixed sizes; this is checked once, in the
    // Insert state.
    auto dialog = Open(QStringLiteral("Insert"));
    EXPECT_EQ(dialog->size(), QSize(747, 503));
    EXPECT_EQ(dialog->redtPlanMemo->size(), QSize(293, 369));
    EXPECT_EQ(dialog->clnThisWeek->size(), QSize(329, 281));
}

TEST_F(PlanEditorTest, TheDayAndWeekdayButtonsCountFromTheWorkstationsToday) {
    struct Case {
        const char* today;
        const char* button;
        const char* date;
    };
    const Case cases[] = {
        // Wednesday 8 May 2024.
        {"2024-05-08", "btnToday", "2024-05-08"},
        {"2024-05-08", "btnTomorrow", "2024-05-09"},
        {"2024-05-08", "btnDayAfterTomorrow", "2024-05-10"},
        {"2024-05-08", "btnDayAfterTomorrow2", "2024-05-11"},
        {"2024-05-08", "btnThisMon", "2024-05-06"},
        {"2024-05-08", "btnThisWed", "2024-05-08"},
        {"2024-05-08", "btnThisSun", "2024-05-12"},
        {"2024-05-08", "btn12", "2024-05-13"},
        {"2024-05-08", "btn11", "2024-05-14"},
        {"2024-05-08", "btn17", "2024-05-19"},
        // Sunday 12 May 2024: the week began six days before.
        {"2024-05-12", "btnThisMon", "2024-05-06"},
        {"2024-05-12", "btnThisSun", "2024-05-12"},
        {"2024-05-12", "btn12", "2024-05-13"},
        {"2024-05-12", "btn17", "2024-05-19"},
    };
    // The workstation clock is set before Open, so every button counts from that day and not from
    // the plan's stored date; the week buttons treat Monday as the first day, and btn12, btn11 and
    // btn17 land on the following week's Monday, Tuesday and Sunday.
    for (const Case& c : cases) {
        SetWorkstationNow(QDate::fromString(QLatin1String(c.today), Qt::ISODate).startOfDay());
        auto dialog = Open(QStringLiteral("Edit"));
        dialog->findChild<QPushButton*>(QLatin1String(c.button))->click();
        const QDate expected = QDate::fromString(QLatin1String(c.date), Qt::ISODate);
        EXPECT_EQ(dialog->clnThisWeek->Date(), expected) << c.today << " " << c.button;
        EXPECT_EQ(dialog->dtpPlanDate->date(), expected) << c.today << " " << c.button;
        // Any of these buttons is a date action, so each one enables saving.
        EXPECT_TRUE(dialog->btnSave->isEnabled()) << c.button;
    }
}

TEST_F(PlanEditorTest, OnlyADateActionEnablesSaving) {
    auto dialog = Open(QStringLiteral("Insert"));
    struct Step {
        const char* button;
        QDate date;
    };
    // Typing, "延迟" and the month and year buttons are no date action; the picker follows.
    Type(*dialog, QStringLiteral("回访"));
    // btnAddToday only appends a delay line to the text, so it leaves the date and the disabled
    // Save button alone.
    dialog->btnAddToday->click();
    // Month and year steps keep the day of the month, and both date widgets follow each step, yet
    // none of them counts as choosing a date.
    for (const Step& step :
         {Step{"btnNextMonth", QDate(2024, 5, 30)}, Step{"btnNextYear", QDate(2025, 5, 30)},
          Step{"btnLastYear", QDate(2024, 5, 30)}, Step{"btnLastMonth", QDate(2024, 4, 30)}}) {
        dialog->findChild<QPushButton*>(QLatin1String(step.button))->click();
        EXPECT_EQ(dialog->clnThisWeek->Date(), step.date) << step.button;
        EXPECT_EQ(dialog->dtpPlanDate->date(), step.date) << step.button;
    }
    EXPECT_FALSE(dialog->btnSave->isEnabled());

    // A click on a day cell is the first date action here, and it sets the picker as well.
    ClickDay(dialog->clnThisWeek, QDate(2024, 5, 8));
    EXPECT_EQ(dialog->dtpPlanDate->date(), QDate(2024, 5, 8));
    EXPECT_TRUE(dialog->btnSave->isEnabled());

    // A click on the picker counts even when it keeps the date; a date typed there moves the
    // calendar.
    auto picker = Open(QStringLiteral("Insert"));
    QTest::mouseClick(picker->dtpPlanDate->findChild<QLineEdit*>(), Qt::LeftButton);
    EXPECT_TRUE(picker->btnSave->isEnabled());
    // The arrows move the calendar's day as a click would.
    auto keys = Open(QStringLiteral("Insert"));
    QTest::keyClick(keys->clnThisWeek, Qt::Key_Right);
    EXPECT_EQ(keys->dtpPlanDate->date(), QDate(2024, 5, 1));
    EXPECT_TRUE(keys->btnSave->isEnabled());
    auto typed = Open(QStringLiteral("Insert"));
    // setDate on the picker stands in for a typed date; the calendar must follow it, and the
    // change counts as a date action.
    typed->dtpPlanDate->setDate(QDate(2024, 7, 1));
    EXPECT_EQ(typed->clnThisWeek->Date(), QDate(2024, 7, 1));
    EXPECT_TRUE(typed->btnSave->isEnabled());
}

TEST_F(PlanEditorTest, APastDateIsRefusedAndTodayIsTaken) {
    auto dialog = Open(QStringLiteral("Insert"));
    Type(*dialog, QStringLiteral("  回访王总  "));
    // btnThisMon lands before the workstation's day in this fixture, so the save must be refused.
    dialog->btnThisMon->click();
    dialog->btnSave->click();
    // The refusal shows one message, leaves the dialog open and writes nothing: the count of 1 is
    // the SetUp plan alone.
    EXPECT_EQ(recorder_.Texts(), QStringList{QStringLiteral("计划时间不能小于当前时间")});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from CRM_PlanMemo")), QStringLiteral("1"));

    // The workstation's own day is accepted, so the check compares days, not times of day.
    dialog->btnToday->click();
    dialog->btnSave->click();
    EXPECT_EQ(recorder_.Texts().last(), QStringLiteral("保存成功"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->IsSelectOk());
    // The memo keeps its spaces while the title is the trimmed text; the code is the save day's
    // date part followed by 0001, since the SetUp plan's code has a different date part.
    EXPECT_EQ(NewPlanField("cPlanMemo"), QStringLiteral("  回访王总  ")) << "not trimmed";
    EXPECT_EQ(NewPlanField("cPlanTitle"), QStringLiteral("回访王总"));
    EXPECT_EQ(NewPlanField("cPlanCode"), QStringLiteral("202404300001"));
    EXPECT_EQ(NewPlanField("cCusCode"), Customer);
    EXPECT_EQ(NewPlanField("CONVERT(CHAR(10),dPlanDate,120)"), QStringLiteral("2024-04-30"));
}

TEST_F(PlanEditorTest, EachChangeStateSavesItsText) {
    struct Case {
        const char* state;
        QString typed;
        QString saved;
        QString message;
    };
    // Edit appends directly after the old text; EditAdd joins old and new with a CR; the delay and
    // advance states put the reason first and the old text after a CR and a label. Each state has
    // its own success message.
    const Case cases[] = {
        {"Edit", QStringLiteral("改"), OldText + QStringLiteral("改"), QStringLiteral("修改成功")},
        {"EditAdd", QStringLiteral("带上报价单"), OldText + QStringLiteral("\r带上报价单"),
         QStringLiteral("补充成功")},
        {"EditAddDelay", QStringLiteral("王总出差"),
         QStringLiteral("推迟原因：王总出差\r原计划:") + OldText, QStringLiteral("推迟成功")},
        {"EditAddAhead", QStringLiteral("王总有空"),
         QStringLiteral("提前原因：王总有空\r原计划:") + OldText, QStringLiteral("提前成功")},
    };
    // All four cases edit the same row, yet each expects text built from OldText, because Open
    // always hands the dialog OldText as the former text; recorder_ is cleared so each case sees
    // only its own message.
    for (const Case& c : cases) {
        recorder_.Clear();
        auto dialog = Open(QLatin1String(c.state));
        Type(*dialog, c.typed);
        // btnDayAfterTomorrow2 is three days after the workstation's day, so every case saves the
        // same date.
        dialog->btnDayAfterTomorrow2->click();
        dialog->btnSave->click();
        EXPECT_EQ(recorder_.Texts(), QStringList{c.message}) << c.state;
        EXPECT_FALSE(dialog->isVisible()) << c.state;
        EXPECT_TRUE(dialog->IsSelectOk()) << c.state;
        EXPECT_EQ(PlanField("cPlanMemo"), c.saved) << c.state;
        EXPECT_EQ(PlanField("CONVERT(CHAR(10),dPlanDate,120)"), QStringLiteral("2024-05-03"));
        // No change state touches the title or the code; only the text and the date are written.
        EXPECT_EQ(PlanField("cPlanTitle"), OldText.left(20));
        EXPECT_EQ(PlanField("cPlanCode"), QStringLiteral("202405060001"));
    }
}

TEST_F(PlanEditorTest, DelayAppendsADatedLineEachTime) {
    auto dialog = Open(QStringLiteral("Edit"));
    // Each click adds a new line with the workstation's date and a reason label, and leaves focus
    // in the memo box so the reason can be typed.
    dialog->btnAddToday->click();
    dialog->btnAddToday->click();
    EXPECT_EQ(dialog->redtPlanMemo->toPlainText(),
              OldText + QStringLiteral("\n2024-04-30 延迟原因：\n2024-04-30 延迟原因："));
    EXPECT_TRUE(dialog->redtPlanMemo->hasFocus());
    Type(*dialog, QStringLiteral("下雨"));
    dialog->btnToday->click();
    dialog->btnSave->click();
    // The line feeds shown in the box are stored as CR LF.
    EXPECT_EQ(PlanField("cPlanMemo"),
              OldText + QStringLiteral("\r\n2024-04-30 延迟原因：\r\n2024-04-30 延迟原因：下雨"));
}

TEST_F(PlanEditorTest, AFailedSaveKeepsTheDialogOpen) {
    auto dialog = Open(QStringLiteral("Edit"));
    // Dropping the table makes the update fail after the dialog has opened with valid data.
    db_.Exec(QStringLiteral("DROP TABLE CRM_PlanMemo"));
    dialog->btnToday->click();
    dialog->btnSave->click();
    // Only the first message is pinned; any that follow are not checked.
    EXPECT_EQ(recorder_.Texts().value(0), QStringLiteral("更改CRM_PlanMemo表出错！"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->btnSave->isEnabled());
    // A failed save leaves IsSelectOk false, and cancelling afterwards must not set it either.
    EXPECT_FALSE(dialog->IsSelectOk());
    dialog->btnCancle->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->IsSelectOk());
}

// The plan column holds 4000 GB bytes; a line break is stored as two.
TEST_F(PlanEditorTest, ThePlanBoxHoldsWhatTheColumnHolds) {
    auto dialog = Open(QStringLiteral("Insert"));
    const QString start =
        QString(1994, QChar(0x5BA2)) + QStringLiteral("\n") + QStringLiteral("bbbbbbb");
    // setPlainText fills the box close to the limit in one step; TypeKeys then sends six
    // characters one key at a time, and the box must refuse the five that would pass 4000 bytes.
    dialog->redtPlanMemo->setPlainText(start);
    dialog->redtPlanMemo->moveCursor(QTextCursor::End);
    TypeKeys(dialog->redtPlanMemo, QStringLiteral("客户要求报价"));
    // 3988 + 2 + 7 leave room for one more Chinese character.
    EXPECT_EQ(dialog->redtPlanMemo->toPlainText(), start + QStringLiteral("客"));
    dialog->btnToday->click();
    dialog->btnSave->click();
    EXPECT_EQ(recorder_.Texts(), QStringList{QStringLiteral("保存成功")});
    // The stored text measures 3999 GB bytes with the newline counted as two, so the box and the
    // column agree.
    EXPECT_EQ(GbByteLength(NewPlanField("cPlanMemo")), 3999);
}

// A supplement or postponement keeps the former text: the whole must fit, and when it does not
// the dialog says by how much and keeps what was typed.
TEST_F(PlanEditorTest, AChangeThatGrowsPastTheColumnSaysHowMuchIsTooLong) {
    // 1995 two-byte characters make 3990 bytes of former text, leaving too little room for the
    // addition and its joiners.
    const QString old = QString(1995, QChar(0x5BA2));
    struct Case {
        const char* state;
        QString message;
    };
    const Case cases[] = {
        // 3990 former bytes, a CR, and 12 typed.
        {"EditAdd", QStringLiteral("补充后的计划内容共 4003 字节，超出 3 字节（最多 4000 字节，"
                                   "一个汉字占 2 字节），请删减后再保存")},
        // "推迟原因：" 10 and 12 typed, CR and "原计划:" 8, 3990 former bytes.
        {"EditAddDelay", QStringLiteral("连同原计划的计划内容共 4020 字节，超出 20 字节（最多 "
                                        "4000 字节，一个汉字占 2 字节），请删减后再保存")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        recorder_.Clear();
        auto dialog = Open(QLatin1String(c.state));
        // The former text is replaced only after Open, so the long text exists in the dialog
        // alone; the table row still holds OldText, which later shows that nothing was written.
        dialog->SetPlanMemoOld(old);
        Type(*dialog, QStringLiteral("客户要求报价"));
        const QString typed = dialog->redtPlanMemo->toPlainText();
        dialog->btnToday->click();
        dialog->btnSave->click();
        EXPECT_EQ(recorder_.Texts(), QStringList{c.message});
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->btnSave->isEnabled());
        // The box must still hold exactly what was typed, so nothing is lost when the save is
        // refused.
        EXPECT_EQ(dialog->redtPlanMemo->toPlainText(), typed);
        EXPECT_EQ(PlanField("cPlanMemo"), OldText);
    }
}

// With the real message boxes, as a user at the keyboard meets them.
TEST_F(PlanEditorTest, APlanWrittenAtTheKeyboard) {
    // With the message sink removed, messages appear as real modal boxes, which the nested
    // OnNextModal answers.
    SetMessageSink(nullptr);
    TfrmPlanMemo dialog;
    dialog.SetEditState(QStringLiteral("Insert"));
    dialog.SetCusFullName(CustomerName);
    dialog.SetCusCode(Customer);
    QStringList shown;
    // The callback runs once dialog.exec shows the dialog modally; all keyboard work happens
    // inside it, because exec returns only when the dialog closes.
    OnNextModal([&](QWidget* modal) {
        modal->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(modal));
        // Focus must already be in the memo box when the dialog opens, so typing needs no click
        // first.
        ASSERT_EQ(QApplication::focusWidget(), dialog.redtPlanMemo);
        QTest::keyClicks(dialog.redtPlanMemo, QStringLiteral("visit"));
        // To "明天" and press it, then on to "保存".
        for (QWidget* w = dialog.redtPlanMemo; w != dialog.btnTomorrow;
             w = QApplication::focusWidget())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(dialog.btnTomorrow, Qt::Key_Space);
        dialog.btnSave->setFocus();
        // This is registered before Space is pressed on Save, so the success box that the save
        // opens is read and closed with Return; that lets the dialog finish closing and exec
        // return.
        OnNextModal([&](QWidget* box) {
            shown.append(qobject_cast<QMessageBox*>(box)->text());
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::keyClick(dialog.btnSave, Qt::Key_Space);
    });
    dialog.exec();
    EXPECT_EQ(shown, QStringList{QStringLiteral("保存成功")});
    EXPECT_TRUE(dialog.IsSelectOk());
    EXPECT_EQ(NewPlanField("cPlanMemo"), QStringLiteral("visit"));
    // btnTomorrow gives the day after the workstation's day.
    EXPECT_EQ(NewPlanField("CONVERT(CHAR(10),dPlanDate,120)"), QStringLiteral("2024-05-01"));
}

} // namespace
