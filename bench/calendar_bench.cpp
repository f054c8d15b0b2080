// Speed of the lunar calendar: a full repaint against QCalendarWidget at the same size, and the
// cost of converting a day to its lunar date. Prints one line per figure.

#include "worklog/calendar/LunarCalc.h"
#include "worklog/calendar/LunarCalendarUnit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// Milliseconds per full render of widget and its children into an image of its size.
double RenderMs(QWidget& widget, int rounds) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 10; ++i)
        widget.render(&image);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        widget.render(&image);
    return timer.nsecsElapsed() / 1e6 / rounds;
}

void BenchRepaint(const QSize& size, int rounds) {
    TLunarCalendar lunar;
    lunar.resize(size);
    lunar.SetDate(QDate(2033, 12, 15));
    lunar.show();
    QCalendarWidget qt;
    qt.resize(size);
    qt.setSelectedDate(QDate(2033, 12, 15));
    qt.show();
    QApplication::processEvents();
    const double ours = RenderMs(lunar, rounds);
    const double theirs = RenderMs(qt, rounds);
    std::printf("repaint %dx%d: TLunarCalendar %.3f ms, QCalendarWidget %.3f ms, ratio %.2f\n",
                size.width(), size.height(), ours, theirs, ours / theirs);
}

void BenchConversion(int rounds) {
    const QDate first = Lunar::FirstDate();
    const int days = static_cast<int>(first.daysTo(Lunar::LastDate())) + 1;
    long long checksum = 0;
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < days; ++i)
            checksum += Lunar::SolarToLunar(first.addDays(i))->Day;
    }
    const double convert = static_cast<double>(timer.nsecsElapsed()) / rounds / days;
    timer.restart();
    for (int i = 0; i < days; ++i)
        checksum += Lunar::CellText(first.addDays(i), false).size();
    const double text = static_cast<double>(timer.nsecsElapsed()) / days;
    std::printf("convert 1900-2100 (%d days): %.1f ns per day; cell text with terms and names: "
                "%.1f ns per day (checksum %lld)\n",
                days, convert, text, checksum);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BenchRepaint(QSize(330, 280), 400);
    BenchRepaint(QSize(1000, 800), 100);
    BenchConversion(20);
    return 0;
}
