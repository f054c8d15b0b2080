#include "shell/core/WorkstationClock.h"
#include "worklog/calendar/LunarCalendarUnit.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

QDate FixedToday() {
    return QDate(2012, 2, 10);
}

// Records what each paint was asked to cover.
class TRecordingCalendar : public TLunarCalendar {
public:
    QRegion Painted;

protected:
    void paintEvent(QPaintEvent* event) override {
        Painted += event->region();
        TLunarCalendar::paintEvent(event);
    }
};

class LunarCalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        Cal.resize(329, 281);
        Cal.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Cal));
        Settle();
    }

    // Lets pending paints run and forgets them.
    void Settle() {
        QApplication::processEvents();
        Cal.Painted = QRegion();
    }

    QRegion PaintsAfter(const std::function<void()>& action) {
        Settle();
        action();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Cal.Painted.isEmpty(); }, 1000));
        return Cal.Painted;
    }

    void Mouse(QEvent::Type type, const QDate& day, Qt::MouseButtons buttons) {
        const QPoint pos = Cal.DateRect(day).center();
        ASSERT_FALSE(Cal.DateRect(day).isEmpty());
        QMouseEvent event(type, pos, Cal.mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&Cal, &event);
    }

    // Set before the calendar is built, since it starts on today.
    TFixedWorkstationClock Clock{FixedToday()};
    TRecordingCalendar Cal;
};

TEST_F(LunarCalendarTest, CreatedOnTodayWithTheDefaults) {
    TLunarCalendar fresh;
    EXPECT_EQ(fresh.Date(), FixedToday());
    EXPECT_EQ(fresh.size(), QSize(300, 210));
    EXPECT_EQ(fresh.CalStyle(), csBottom);
    EXPECT_FALSE(fresh.ChineseEar());
    EXPECT_EQ(fresh.focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(fresh.CalColors().SundayColor(), QColor(Qt::red));
    EXPECT_EQ(fresh.CalColors().SaturdayColor(), QColor(128, 0, 0));
    EXPECT_EQ(fresh.CalColors().TitleTextColor(), QColor(Qt::white));
}

TEST_F(LunarCalendarTest, LayoutFollowsTheSize) {
    EXPECT_EQ(Cal.TitleRect(), QRect(0, 0, 329, 35));
    EXPECT_EQ(Cal.WeekdayRect(), QRect(0, 35, 329, 35));
    EXPECT_EQ(Cal.GridRect(), QRect(0, 70, 329, 210));
    Cal.resize(324, 279);
    QApplication::processEvents();
    EXPECT_EQ(Cal.GridRect(), QRect(0, 68, 322, 204));
    EXPECT_EQ(Cal.DateRect(Cal.StartDate().addDays(8)), QRect(46, 102, 46, 34));
    EXPECT_TRUE(Cal.DateRect(Cal.StartDate().addDays(42)).isEmpty());
}

TEST_F(LunarCalendarTest, FirstRowIsAlwaysAWholeWeekBeforeTheMonthWhenItStartsOnSunday) {
    const std::pair<QDate, QDate> cases[] = {
        {QDate(2015, 2, 15), QDate(2015, 1, 25)}, // 1 February 2015 is a Sunday
        {QDate(2012, 2, 10), QDate(2012, 1, 29)}, // a Wednesday
        {QDate(2010, 2, 28), QDate(2010, 1, 31)}, // a Monday
        {QDate(2011, 10, 1), QDate(2011, 9, 25)}, // a Saturday
    };
    for (const auto& [date, start] : cases) {
        Cal.SetDate(date);
        EXPECT_EQ(Cal.StartDate(), start) << date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(Cal.StartDate().dayOfWeek(), Qt::Sunday);
    }
}

TEST_F(LunarCalendarTest, ChangeIsRaisedOnlyOnARealChange) {
    QSignalSpy changes(&Cal, &TLunarCalendar::OnChange);
    Cal.SetDate(FixedToday());
    EXPECT_EQ(changes.count(), 0);
    Cal.SetDate(QDate());
    EXPECT_EQ(changes.count(), 0);
    Cal.SetDate(QDate(2012, 2, 11));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(Cal.CursorDate(), QDate(2012, 2, 11));
}

TEST_F(LunarCalendarTest, PressDragAndReleaseSelectTheReleaseCell) {
    QSignalSpy changes(&Cal, &TLunarCalendar::OnChange);
    QSignalSpy clicks(&Cal, &TLunarCalendar::OnClick);
    Mouse(QEvent::MouseButtonPress, QDate(2012, 2, 14), Qt::LeftButton);
    Mouse(QEvent::MouseMove, QDate(2012, 2, 22), Qt::LeftButton);
    EXPECT_EQ(Cal.CursorDate(), QDate(2012, 2, 22));
    EXPECT_EQ(Cal.Date(), FixedToday());
    Mouse(QEvent::MouseMove, QDate(2012, 2, 16), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QDate(2012, 2, 16), Qt::NoButton);
    EXPECT_EQ(Cal.Date(), QDate(2012, 2, 16));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(clicks.count(), 1);

    // A trailing day of the next month moves the calendar there.
    Mouse(QEvent::MouseButtonPress, QDate(2012, 3, 2), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QDate(2012, 3, 2), Qt::NoButton);
    EXPECT_EQ(Cal.Date(), QDate(2012, 3, 2));
    EXPECT_EQ(Cal.StartDate(), QDate(2012, 2, 26));
}

TEST_F(LunarCalendarTest, MovingWithoutTheButtonDoesNotTrack) {
    Mouse(QEvent::MouseMove, QDate(2012, 2, 20), Qt::NoButton);
    EXPECT_EQ(Cal.CursorDate(), FixedToday());
}

TEST_F(LunarCalendarTest, DoubleClickKeepsTheDayOfTheFirstClick) {
    QSignalSpy doubles(&Cal, &TLunarCalendar::OnDblClick);
    const QDate trailing(2012, 1, 29);
    const QPoint pos = Cal.DateRect(trailing).center();
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, pos, Cal.mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&Cal, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    EXPECT_EQ(doubles.count(), 1);
    EXPECT_EQ(Cal.Date(), trailing);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(Cal.Date(), trailing);
}

struct TKeyCase {
    QDate From;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    QDate To;
};

TEST_F(LunarCalendarTest, KeyboardMovesTheDate) {
    const TKeyCase cases[] = {
        {QDate(2012, 2, 10), Qt::Key_End, Qt::NoModifier, QDate(2012, 2, 29)},
        {QDate(2011, 1, 31), Qt::Key_PageDown, Qt::NoModifier, QDate(2011, 2, 28)},
        {QDate(2011, 3, 31), Qt::Key_PageUp, Qt::NoModifier, QDate(2011, 2, 28)},
        {QDate(2012, 2, 10), Qt::Key_Home, Qt::NoModifier, QDate(2012, 2, 1)},
        {QDate(2012, 2, 29), Qt::Key_Right, Qt::NoModifier, QDate(2012, 3, 1)},
        {QDate(2012, 3, 1), Qt::Key_Left, Qt::NoModifier, QDate(2012, 2, 29)},
        {QDate(2012, 2, 10), Qt::Key_Up, Qt::NoModifier, QDate(2012, 2, 3)},
        {QDate(2012, 2, 10), Qt::Key_Down, Qt::KeypadModifier, QDate(2012, 2, 17)},
        {QDate(2012, 2, 10), Qt::Key_End, Qt::ShiftModifier, QDate(2012, 2, 10)},
        {QDate(2012, 2, 10), Qt::Key_Right, Qt::ControlModifier, QDate(2012, 2, 10)},
        {QDate(2012, 2, 10), Qt::Key_PageDown, Qt::AltModifier, QDate(2012, 2, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.From.toString(Qt::ISODate).toStdString() + " key " + std::to_string(c.Key));
        Cal.SetDate(c.From);
        QSignalSpy changes(&Cal, &TLunarCalendar::OnChange);
        QTest::keyClick(&Cal, c.Key, c.Modifiers);
        EXPECT_EQ(Cal.Date(), c.To);
        EXPECT_EQ(changes.count(), c.To != c.From ? 1 : 0);
    }
}

TEST_F(LunarCalendarTest, EnterClicksWithoutChanging) {
    QSignalSpy clicks(&Cal, &TLunarCalendar::OnClick);
    QSignalSpy changes(&Cal, &TLunarCalendar::OnChange);
    QTest::keyClick(&Cal, Qt::Key_Return);
    QTest::keyClick(&Cal, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(LunarCalendarTest, RepaintsOnlyWhatChanged) {
    const QRect oldCell = Cal.DateRect(QDate(2012, 2, 10));
    const QRegion step = PaintsAfter([&] { QTest::keyClick(&Cal, Qt::Key_Right); });
    EXPECT_EQ(step, QRegion(oldCell) + Cal.DateRect(QDate(2012, 2, 11)));

    // Set by program within the month: the same two cells, not a stale highlight.
    const QRegion program = PaintsAfter([&] { Cal.SetDate(QDate(2012, 2, 20)); });
    EXPECT_EQ(program,
              QRegion(Cal.DateRect(QDate(2012, 2, 11))) + Cal.DateRect(QDate(2012, 2, 20)));

    Cal.SetChineseEar(true);
    const QRegion withTitle = PaintsAfter([&] { QTest::keyClick(&Cal, Qt::Key_Left); });
    EXPECT_TRUE(withTitle.contains(Cal.TitleRect()));
    EXPECT_FALSE(withTitle.intersects(Cal.DateRect(QDate(2012, 2, 1))));

    const QRegion month = PaintsAfter([&] { QTest::keyClick(&Cal, Qt::Key_PageDown); });
    EXPECT_TRUE(month.contains(Cal.GridRect()));
    EXPECT_TRUE(month.contains(Cal.TitleRect()));

    const QRegion drag =
        PaintsAfter([&] { Mouse(QEvent::MouseButtonPress, QDate(2012, 3, 5), Qt::LeftButton); });
    EXPECT_EQ(drag, QRegion(Cal.DateRect(QDate(2012, 3, 19))) + Cal.DateRect(QDate(2012, 3, 5)));
    Mouse(QEvent::MouseButtonRelease, QDate(2012, 3, 5), Qt::NoButton);
}

bool HasPixel(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (test(image.pixelColor(x, y)))
                return true;
        }
    }
    return false;
}

TEST_F(LunarCalendarTest, PaintsTheColourRules) {
    Cal.SetDate(QDate(2012, 2, 15));
    const QImage image = Cal.grab().toImage();
    const TLunarCalColors& colors = Cal.CalColors();
    const QRect highlight = Cal.DateRect(QDate(2012, 2, 15));
    const QRect today = Cal.DateRect(FixedToday());
    EXPECT_EQ(image.pixelColor(1, 1), colors.TitleBackColor());
    EXPECT_EQ(image.pixelColor(highlight.topLeft() + QPoint(1, 1)), colors.TitleBackColor());
    EXPECT_EQ(image.pixelColor(today.topLeft()), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(today.topLeft() + QPoint(1, 1)), colors.BackColor());

    auto near = [](QColor want) {
        return [want](QColor c) {
            return qAbs(c.red() - want.red()) < 12 && qAbs(c.green() - want.green()) < 12 &&
                   qAbs(c.blue() - want.blue()) < 12;
        };
    };
    const QRect inside(2, 2, highlight.width() - 4, highlight.height() - 4);
    // 5 February 2012 is a Sunday, 11 February a Saturday, 1 March a trailing day.
    EXPECT_TRUE(HasPixel(image, inside.translated(Cal.DateRect(QDate(2012, 2, 5)).topLeft()),
                         near(colors.SundayColor())));
    EXPECT_TRUE(HasPixel(image, inside.translated(Cal.DateRect(QDate(2012, 2, 11)).topLeft()),
                         near(colors.SaturdayColor())));
    EXPECT_TRUE(HasPixel(image, inside.translated(Cal.DateRect(QDate(2012, 3, 1)).topLeft()),
                         near(colors.TrailingTextColor())));
    EXPECT_TRUE(
        HasPixel(image, inside.translated(highlight.topLeft()), near(colors.TitleTextColor())));
}

TEST_F(LunarCalendarTest, ColoursAreCopiedWhole) {
    TLunarCalColors loose(Cal.CalColors());
    loose.SetSundayColor(Qt::green);
    EXPECT_EQ(Cal.CalColors().SundayColor(), QColor(Qt::red));
    for (int i = 0; i < TLunarCalColors::ColorCount; ++i)
        loose.SetColor(i, QColor(10 * i, 20, 30));
    Cal.SetCalColors(loose);
    for (int i = 0; i < TLunarCalColors::ColorCount; ++i)
        EXPECT_EQ(Cal.CalColors().Color(i), QColor(10 * i, 20, 30)) << i;
    const QRegion painted = PaintsAfter([&] { Cal.CalColors().SetTextColor(Qt::blue); });
    EXPECT_TRUE(painted.contains(Cal.rect()));
}

TEST(FitFontSize, LargestSizeThatFits) {
    const QFont font = QApplication::font();
    const QSize boxes[] = {QSize(47, 14), QSize(47, 21), QSize(329, 28), QSize(42, 35)};
    for (const QSize& box : boxes) {
        const int size = FitFontSize(font, QStringLiteral("九九"), box);
        QFont fitted(font);
        fitted.setPointSize(size);
        QFont bigger(font);
        bigger.setPointSize(size + 1);
        const QFontMetrics in(fitted);
        const QFontMetrics out(bigger);
        EXPECT_LE(in.horizontalAdvance(QStringLiteral("九九")), box.width());
        EXPECT_LE(in.height(), box.height());
        EXPECT_TRUE(out.horizontalAdvance(QStringLiteral("九九")) > box.width() ||
                    out.height() > box.height());
    }
    EXPECT_EQ(FitFontSize(font, QStringLiteral("九九"), QSize(3, 3)), 4);
    EXPECT_EQ(FitFontSize(font, QStringLiteral("9"), QSize(5000, 5000)), 72);
}

TEST_F(LunarCalendarTest, StyleChangeRecomputesTheFonts) {
    const auto bottom = Cal.FontSizes();
    Cal.SetCalStyle(csNone);
    EXPECT_GT(Cal.FontSizes().Day, bottom.Day);
    EXPECT_EQ(Cal.FontSizes().Title, bottom.Title);
}

} // namespace
