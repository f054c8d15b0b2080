#include "worklog/frmTimeSelctorUnit.h"

#include "shell/core/MessageService.h"
#include "shell/core/WorkstationClock.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "worklog/calendar/LunarCalendarUnit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

QDate FixedToday() {
    return QDate(2012, 2, 10);
}

class TimeSelectorTest : public ::testing::Test {
protected:
    // Runs SelectDate with action applied to its dialog; empty when SelectDate aborted.
    static std::optional<QDateTime> Pick(std::function<void(TfrmTimeSelctor*)> action) {
        OnNextModal([action = std::move(action)](QWidget* modal) {
            auto form = qobject_cast<TfrmTimeSelctor*>(modal);
            if (!form) {
                ADD_FAILURE() << "another dialog came up";
                modal->close();
                return;
            }
            action(form);
        });
        try {
            return SelectDate();
        } catch (const EAbort&) {
            return std::nullopt;
        }
    }

    TFixedWorkstationClock Clock{FixedToday()};
    TMessageRecorder Recorder;
};

void SendMouse(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons) {
    QMouseEvent event(type, pos, target->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

TEST_F(TimeSelectorTest, OpensOnTodayWithItsLayout) {
    const auto picked = Pick([](TfrmTimeSelctor* form) {
        EXPECT_FALSE(form->IsSelectOk());
        EXPECT_EQ(form->clnDateSelector->Date(), FixedToday());
        EXPECT_EQ(form->windowTitle(), QStringLiteral("frmTimeSelctor"));
        EXPECT_EQ(form->size(), QSize(349, 357));
        EXPECT_EQ(form->clnDateSelector->size(), QSize(324, 279));
        EXPECT_EQ(form->clnDateSelector->font().pointSize(), 9);
        EXPECT_EQ(form->focusWidget(), form->clnDateSelector);
        const std::pair<QPushButton*, const char*> buttons[] = {
            {form->btnLastYear, "上年"},  {form->btnNextYear, "下年"}, {form->btnLastMonth, "上月"},
            {form->btnNextMonth, "下月"}, {form->btnToday, "今天"},    {form->btnLastWeek, "上周"},
            {form->btnNextWeek, "本周"},  {form->btnOk, "确定"},       {form->btnCancle, "取消"}};
        const QRect title =
            form->clnDateSelector->TitleRect().translated(form->clnDateSelector->pos());
        for (const auto& [button, text] : buttons) {
            EXPECT_EQ(button->text(), QString::fromUtf8(text));
            EXPECT_TRUE(form->rect().contains(button->geometry())) << text;
        }
        // The year and month buttons lie on the title band.
        for (QPushButton* button :
             {form->btnLastYear, form->btnNextYear, form->btnLastMonth, form->btnNextMonth})
            EXPECT_TRUE(title.contains(button->geometry())) << button->text().toStdString();
        form->btnCancle->click();
    });
    EXPECT_FALSE(picked.has_value());
}

struct TButtonCase {
    QPushButton* TfrmTimeSelctor::*Button;
    QDate Shown;
    QDate Expected;
};

TEST_F(TimeSelectorTest, ButtonsMoveTheCalendar) {
    const TButtonCase cases[] = {
        {&TfrmTimeSelctor::btnToday, QDate(2012, 5, 20), QDate(2012, 2, 10)},
        // Weeks count from today, not from the shown date.
        {&TfrmTimeSelctor::btnLastWeek, QDate(2012, 5, 20), QDate(2012, 2, 3)},
        {&TfrmTimeSelctor::btnNextWeek, QDate(2011, 11, 3), QDate(2012, 2, 17)},
        {&TfrmTimeSelctor::btnLastYear, QDate(2012, 2, 29), QDate(2011, 2, 28)},
        {&TfrmTimeSelctor::btnNextYear, QDate(2012, 2, 29), QDate(2013, 2, 28)},
        {&TfrmTimeSelctor::btnLastMonth, QDate(2012, 3, 31), QDate(2012, 2, 29)},
        {&TfrmTimeSelctor::btnNextMonth, QDate(2012, 1, 31), QDate(2012, 2, 29)},
    };
    TfrmTimeSelctor form;
    form.show();
    for (const auto& c : cases) {
        QPushButton* button = form.*c.Button;
        SCOPED_TRACE(button->objectName().toStdString());
        form.clnDateSelector->SetDate(c.Shown);
        button->click();
        EXPECT_EQ(form.clnDateSelector->Date(), c.Expected);
    }
}

struct TFinishCase {
    const char* Name;
    std::function<void(TfrmTimeSelctor*)> Action;
    std::optional<QDate> Expected;
};

TEST_F(TimeSelectorTest, ReturnsTheDayOnlyWhenConfirmed) {
    const TFinishCase cases[] = {
        {"ok",
         [](TfrmTimeSelctor* form) {
             QTest::keyClick(form->clnDateSelector, Qt::Key_PageDown);
             form->btnOk->click();
         },
         QDate(2012, 3, 10)},
        {"double click on a day of the next month",
         [](TfrmTimeSelctor* form) {
             TLunarCalendar* cal = form->clnDateSelector;
             const QPoint pos = cal->DateRect(QDate(2012, 3, 5)).center();
             SendMouse(cal, QEvent::MouseButtonPress, pos, Qt::LeftButton);
             SendMouse(cal, QEvent::MouseButtonRelease, pos, Qt::NoButton);
             SendMouse(cal, QEvent::MouseButtonDblClick, pos, Qt::LeftButton);
         },
         QDate(2012, 3, 5)},
        {"cancel", [](TfrmTimeSelctor* form) { form->btnCancle->click(); }, std::nullopt},
        {"close box", [](TfrmTimeSelctor* form) { form->close(); }, std::nullopt},
        {"escape",
         [](TfrmTimeSelctor* form) { QTest::keyClick(form->clnDateSelector, Qt::Key_Escape); },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto picked = Pick(c.Action);
        ASSERT_EQ(picked.has_value(), c.Expected.has_value());
        if (picked) {
            EXPECT_EQ(*picked, c.Expected->startOfDay());
        }
    }
    EXPECT_TRUE(Recorder.Entries().isEmpty());
}

TEST_F(TimeSelectorTest, CancelEndsTheCallingAction) {
    bool filterChanged = false;
    OnNextModal([](QWidget* modal) { modal->close(); });
    Guard([&] {
        SelectDate();
        filterChanged = true;
    });
    EXPECT_FALSE(filterChanged);
    EXPECT_TRUE(Recorder.Entries().isEmpty());
}

TEST_F(TimeSelectorTest, ArrowsOnTheCalendarMoveTheDayNotTheFocus) {
    TfrmTimeSelctor form;
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_EQ(QApplication::focusWidget(), form.clnDateSelector);
    const std::pair<Qt::Key, int> keys[] = {
        {Qt::Key_Right, 1}, {Qt::Key_Down, 7}, {Qt::Key_Left, -1}, {Qt::Key_Up, -7}};
    QDate expected = FixedToday();
    for (const auto& [key, days] : keys) {
        QTest::keyClick(form.clnDateSelector, key);
        expected = expected.addDays(days);
        EXPECT_EQ(form.clnDateSelector->Date(), expected);
        EXPECT_EQ(QApplication::focusWidget(), form.clnDateSelector);
    }
}

} // namespace
