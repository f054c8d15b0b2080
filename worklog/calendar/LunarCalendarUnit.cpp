#include "worklog/calendar/LunarCalendarUnit.h"

#include "shell/core/WorkstationClock.h"
#include "worklog/calendar/LunarCalc.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace {

constexpr int kCells = 42;

QString WeekdayName(const QDate& date) {
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    return chinese.dayName(date.dayOfWeek(), QLocale::LongFormat);
}

enum class THAlign { Left, Center, Right };
enum class TVAlign { Top, Center, Bottom };

// Places text in r by its measured extent, as the layout rules describe positions.
void DrawTextIn(QPainter& painter, const QFontMetrics& metrics, const QRect& r, const QString& text,
                THAlign h, TVAlign v) {
    const int width = metrics.horizontalAdvance(text);
    const int height = metrics.height();
    int x = r.left();
    if (h == THAlign::Center)
        x += (r.width() - width) / 2;
    else if (h == THAlign::Right)
        x += r.width() - width;
    int y = r.top();
    if (v == TVAlign::Center)
        y += (r.height() - height) / 2;
    else if (v == TVAlign::Bottom)
        y += r.height() - height;
    painter.drawText(x, y + metrics.ascent(), text);
}

QDate MonthStart(const QDate& date) {
    const QDate first(date.year(), date.month(), 1);
    // dayOfWeek: Monday 1 .. Sunday 7. A first that is a Sunday goes to the second row.
    const int back = first.dayOfWeek() % 7;
    return first.addDays(-(back == 0 ? 7 : back));
}

} // namespace

TLunarCalColors::TLunarCalColors(TLunarCalendar* calendar) : Calendar_(calendar) {
    const QPalette palette = QGuiApplication::palette();
    Colors_[ciBackColor] = palette.color(QPalette::Base);
    Colors_[ciTextColor] = palette.color(QPalette::Text);
    Colors_[ciTitleBackColor] = palette.color(QPalette::Active, QPalette::Highlight);
    Colors_[ciTitleTextColor] = Qt::white;
    Colors_[ciTrailingTextColor] = palette.color(QPalette::Disabled, QPalette::Text);
    Colors_[ciSundayColor] = Qt::red;
    Colors_[ciSaturdayColor] = QColor(128, 0, 0);
}

TLunarCalColors::TLunarCalColors(const TLunarCalColors& other)
    : Calendar_(nullptr), Colors_(other.Colors_) {}

TLunarCalColors& TLunarCalColors::operator=(const TLunarCalColors& other) {
    if (this != &other) {
        Colors_ = other.Colors_;
        Changed();
    }
    return *this;
}

void TLunarCalColors::SetColor(int index, const QColor& color) {
    Colors_[index] = color;
    Changed();
}

void TLunarCalColors::Changed() {
    if (Calendar_)
        Calendar_->update();
}

int FitFontSize(const QFont& font, const QString& sample, const QSize& box) {
    QFont probe(font);
    int fitted = 4;
    for (int size = 5; size < 73; ++size) {
        probe.setPointSize(size);
        const QFontMetrics metrics(probe);
        if (metrics.horizontalAdvance(sample) > box.width() || metrics.height() > box.height())
            break;
        fitted = size;
    }
    return fitted;
}

TLunarCalendar::TLunarCalendar(QWidget* parent)
    : QWidget(parent), Colors_(this), TitleMetrics_(font()), WeekdayMetrics_(font()),
      DayMetrics_(font()), LunarMetrics_(font()) {
    Date_ = Today();
    CursorDate_ = Date_;
    StartDate_ = MonthStart(Date_);
    setFocusPolicy(Qt::StrongFocus);
    // Every pixel is painted here, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(300, 210);
}

QDate TLunarCalendar::Today() {
    return WorkstationClock::Today();
}

QSize TLunarCalendar::sizeHint() const {
    return QSize(300, 210);
}

void TLunarCalendar::SetDate(const QDate& value) {
    if (!value.isValid() || value == Date_)
        return;
    const QDate oldStart = StartDate_;
    const QRect oldHighlight = Highlight_;
    Date_ = value;
    CursorDate_ = value;
    StartDate_ = MonthStart(value);
    // Another month repaints title and grid; within a month only the old and the new highlight
    // change, and with ChineseEar the title's month name may too (it turns on a solar term).
    if (StartDate_ != oldStart) {
        update(TitleRect());
        update(GridRect());
    } else {
        update(oldHighlight);
        update(DateRect(Date_));
        if (ChineseEar_)
            update(TitleRect());
    }
    Q_EMIT OnChange();
}

void TLunarCalendar::SetCalStyle(TLunarCalStyle style) {
    if (style == CalStyle_)
        return;
    CalStyle_ = style;
    Relayout();
    update();
}

void TLunarCalendar::SetChineseEar(bool on) {
    if (on == ChineseEar_)
        return;
    ChineseEar_ = on;
    update();
}

QRect TLunarCalendar::TitleRect() const {
    return QRect(0, 0, width(), H_);
}
QRect TLunarCalendar::WeekdayRect() const {
    return QRect(0, H_, 7 * W_, H_);
}
QRect TLunarCalendar::GridRect() const {
    return QRect(0, 2 * H_, 7 * W_, 6 * H_);
}

QRect TLunarCalendar::CellRect(int index) const {
    return QRect(index % 7 * W_, 2 * H_ + index / 7 * H_, W_, H_);
}

QRect TLunarCalendar::DateRect(const QDate& day) const {
    const qint64 index = StartDate_.daysTo(day);
    return index >= 0 && index < kCells ? CellRect(static_cast<int>(index)) : QRect();
}

void TLunarCalendar::Relayout() {
    W_ = width() / 7;
    H_ = height() / 8;
    const QFont base = font();
    QFont bold = base;
    bold.setBold(true);
    // The weekday row shows the long names, so the long name is what has to fit.
    Sizes_.Title = FitFontSize(bold, Date_.toString(QStringLiteral("yyyy年MM月")),
                               QSize(width(), qRound(0.8 * H_)));
    Sizes_.Weekday = FitFontSize(base, WeekdayName(Date_), QSize(qRound(0.9 * W_), H_));
    const QString day = Date_.toString(QStringLiteral("dd"));
    switch (CalStyle_) {
    case csNone:
        Sizes_.Day = FitFontSize(base, day, QSize(W_, H_));
        Sizes_.Lunar = Sizes_.Day;
        break;
    case csRight:
        Sizes_.Day = FitFontSize(base, day, QSize(W_ / 3 * 2, H_));
        Sizes_.Lunar = FitFontSize(base, QStringLiteral("九"), QSize(W_ / 3, H_ / 2));
        break;
    case csBottom:
        Sizes_.Day = FitFontSize(base, day, QSize(W_, H_ / 5 * 3));
        Sizes_.Lunar = FitFontSize(base, QStringLiteral("九九"), QSize(W_, H_ / 5 * 2));
        break;
    }
    TitleFont_ = bold;
    TitleFont_.setPointSize(Sizes_.Title);
    WeekdayFont_ = base;
    WeekdayFont_.setPointSize(Sizes_.Weekday);
    DayFont_ = base;
    DayFont_.setPointSize(Sizes_.Day);
    LunarFont_ = base;
    LunarFont_.setPointSize(Sizes_.Lunar);
    TitleMetrics_ = QFontMetrics(TitleFont_);
    WeekdayMetrics_ = QFontMetrics(WeekdayFont_);
    DayMetrics_ = QFontMetrics(DayFont_);
    LunarMetrics_ = QFontMetrics(LunarFont_);
}

void TLunarCalendar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}

void TLunarCalendar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        Relayout();
        update();
    }
}

void TLunarCalendar::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRegion& region = event->region();
    painter.fillRect(event->rect(), Colors_.BackColor());
    if (region.intersects(TitleRect()))
        PaintTitle(painter);
    if (region.intersects(WeekdayRect()))
        PaintWeekdays(painter);
    if (!region.intersects(GridRect()))
        return;
    for (int index = 0; index < kCells; ++index) {
        if (region.intersects(CellRect(index)))
            PaintCell(painter, index);
    }
}

void TLunarCalendar::PaintTitle(QPainter& painter) {
    const QRect r = TitleRect();
    painter.fillRect(r, Colors_.TitleBackColor());
    painter.setFont(TitleFont_);
    painter.setPen(Colors_.TitleTextColor());
    DrawTextIn(painter, TitleMetrics_, r, Lunar::TitleText(Date_, ChineseEar_), THAlign::Center,
               TVAlign::Center);
}

void TLunarCalendar::PaintWeekdays(QPainter& painter) {
    painter.setFont(WeekdayFont_);
    painter.setPen(Colors_.TitleBackColor());
    for (int column = 0; column < 7; ++column) {
        DrawTextIn(painter, WeekdayMetrics_, QRect(column * W_, H_, W_, H_),
                   WeekdayName(StartDate_.addDays(column)), THAlign::Center, TVAlign::Center);
    }
    const int y = 2 * H_ - 2;
    painter.drawLine(2, y, WeekdayRect().right() - 2, y);
}

const QString& TLunarCalendar::CellLunarText(int index) {
    if (LunarTextsStart_ != StartDate_ || LunarTextsEar_ != ChineseEar_) {
        for (int i = 0; i < kCells; ++i)
            LunarTexts_[i] = Lunar::CellText(StartDate_.addDays(i), ChineseEar_);
        LunarTextsStart_ = StartDate_;
        LunarTextsEar_ = ChineseEar_;
    }
    return LunarTexts_[index];
}

void TLunarCalendar::PaintCell(QPainter& painter, int index) {
    const QDate day = StartDate_.addDays(index);
    const QRect r = CellRect(index);
    const int column = index % 7;
    QColor text;
    if (day.month() != Date_.month() || day.year() != Date_.year())
        text = Colors_.TrailingTextColor();
    else if (column == 0)
        text = Colors_.SundayColor();
    else if (column == 6)
        text = Colors_.SaturdayColor();
    else
        text = Colors_.TextColor();

    if (day == CursorDate_) {
        painter.fillRect(r, Colors_.TitleBackColor());
        text = Colors_.TitleTextColor();
        Highlight_ = r;
        if (hasFocus()) {
            painter.setPen(QPen(Colors_.TitleTextColor(), 1, Qt::DotLine));
            painter.drawRect(r.adjusted(2, 2, -3, -3));
        }
    }
    if (day == Today()) {
        painter.setPen(Qt::red);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }

    painter.setPen(text);
    painter.setFont(DayFont_);
    const QString number = QString::number(day.day());
    switch (CalStyle_) {
    case csNone:
        DrawTextIn(painter, DayMetrics_, r, number, THAlign::Center, TVAlign::Center);
        return;
    case csRight: {
        const int third = W_ / 3;
        DrawTextIn(painter, DayMetrics_, QRect(r.left(), r.top(), third * 2, H_), number,
                   THAlign::Right, TVAlign::Center);
        const QString& lunar = CellLunarText(index);
        painter.setFont(LunarFont_);
        const int middle = r.top() + H_ / 2;
        const int x = r.left() + third * 2 + 2;
        if (!lunar.isEmpty()) {
            DrawTextIn(painter, LunarMetrics_, QRect(x, r.top(), third, middle - r.top()),
                       lunar.left(1), THAlign::Left, TVAlign::Bottom);
        }
        if (lunar.size() > 1) {
            DrawTextIn(painter, LunarMetrics_, QRect(x, middle, third, r.bottom() + 1 - middle),
                       lunar.mid(1, 1), THAlign::Left, TVAlign::Top);
        }
        return;
    }
    case csBottom: {
        const int upper = H_ / 5 * 3;
        DrawTextIn(painter, DayMetrics_, QRect(r.left(), r.top(), W_, upper), number,
                   THAlign::Center, TVAlign::Bottom);
        painter.setFont(LunarFont_);
        DrawTextIn(painter, LunarMetrics_, QRect(r.left(), r.top() + upper, W_, H_ - upper),
                   CellLunarText(index), THAlign::Center, TVAlign::Top);
        return;
    }
    }
}

void TLunarCalendar::Track(const QPoint& pos) {
    if (W_ <= 0 || H_ <= 0 || !GridRect().contains(pos))
        return;
    const int column = pos.x() / W_;
    const int row = (pos.y() - 2 * H_) / H_;
    const QDate day = StartDate_.addDays(column + 7 * row);
    if (day == CursorDate_)
        return;
    CursorDate_ = day;
    update(Highlight_);
    update(CellRect(column + 7 * row));
}

void TLunarCalendar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    ClickPending_ = true;
    Track(event->position().toPoint());
}

void TLunarCalendar::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        Track(event->position().toPoint());
    else
        QWidget::mouseMoveEvent(event);
}

void TLunarCalendar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    SetDate(CursorDate_);
    if (ClickPending_ && rect().contains(event->position().toPoint())) {
        ClickPending_ = false;
        Q_EMIT OnClick();
    }
}

void TLunarCalendar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The first click already selected the day. Tracking the second press would pick whatever
    // now lies under the pointer when that click moved the grid to another month.
    ClickPending_ = false;
    Q_EMIT OnDblClick();
}

void TLunarCalendar::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    QDate next;
    switch (event->key()) {
    case Qt::Key_PageUp:
        next = Date_.addMonths(-1);
        break;
    case Qt::Key_PageDown:
        next = Date_.addMonths(1);
        break;
    case Qt::Key_Home:
        next = QDate(Date_.year(), Date_.month(), 1);
        break;
    case Qt::Key_End:
        next = QDate(Date_.year(), Date_.month(), Date_.daysInMonth());
        break;
    case Qt::Key_Left:
        next = Date_.addDays(-1);
        break;
    case Qt::Key_Right:
        next = Date_.addDays(1);
        break;
    case Qt::Key_Up:
        next = Date_.addDays(-7);
        break;
    case Qt::Key_Down:
        next = Date_.addDays(7);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT OnClick();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    SetDate(next);
}

void TLunarCalendar::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update(Highlight_);
}

void TLunarCalendar::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update(Highlight_);
}
