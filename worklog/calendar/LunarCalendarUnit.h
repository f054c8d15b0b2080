#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QWidget>

#include <array>

class TLunarCalendar;

// How a day cell arranges the day number and the lunar text.
enum TLunarCalStyle {
    csBottom, // lunar text under the day number
    csRight,  // lunar text right of the day number, two characters stacked
    csNone,   // day number only
};

// The seven colours of a calendar. The calendar's own set repaints it on every change; a copy
// made with the copy constructor belongs to no calendar and serves to carry colours around.
class TLunarCalColors {
public:
    enum TIndex {
        ciBackColor,
        ciTextColor,
        ciTitleBackColor,
        ciTitleTextColor,
        ciTrailingTextColor,
        ciSundayColor,
        ciSaturdayColor,
        ColorCount
    };

    explicit TLunarCalColors(TLunarCalendar* calendar = nullptr);
    TLunarCalColors(const TLunarCalColors& other);
    // Copies the seven colours; the target keeps its own calendar.
    TLunarCalColors& operator=(const TLunarCalColors& other);

    QColor Color(int index) const { return Colors_[index]; }
    void SetColor(int index, const QColor& color);

    QColor BackColor() const { return Colors_[ciBackColor]; }
    QColor TextColor() const { return Colors_[ciTextColor]; }
    QColor TitleBackColor() const { return Colors_[ciTitleBackColor]; }
    QColor TitleTextColor() const { return Colors_[ciTitleTextColor]; }
    QColor TrailingTextColor() const { return Colors_[ciTrailingTextColor]; }
    QColor SundayColor() const { return Colors_[ciSundayColor]; }
    QColor SaturdayColor() const { return Colors_[ciSaturdayColor]; }
    void SetBackColor(const QColor& c) { SetColor(ciBackColor, c); }
    void SetTextColor(const QColor& c) { SetColor(ciTextColor, c); }
    void SetTitleBackColor(const QColor& c) { SetColor(ciTitleBackColor, c); }
    void SetTitleTextColor(const QColor& c) { SetColor(ciTitleTextColor, c); }
    void SetTrailingTextColor(const QColor& c) { SetColor(ciTrailingTextColor, c); }
    void SetSundayColor(const QColor& c) { SetColor(ciSundayColor, c); }
    void SetSaturdayColor(const QColor& c) { SetColor(ciSaturdayColor, c); }

private:
    void Changed();

    TLunarCalendar* Calendar_;
    std::array<QColor, ColorCount> Colors_;
};

// The largest point size (5..72) at which sample fits box in font's family and weight; 4 when
// even size 5 does not fit.
int FitFontSize(const QFont& font, const QString& sample, const QSize& box);

// A month calendar that paints itself: a title band, the weekday names and six weeks of days,
// each with its lunar date, solar term or (with ChineseEar) its stem-branch name.
class TLunarCalendar : public QWidget {
    Q_OBJECT

public:
    explicit TLunarCalendar(QWidget* parent = nullptr);

    QDate Date() const { return Date_; }
    // Selects value; nothing happens when it is already selected.
    void SetDate(const QDate& value);

    TLunarCalStyle CalStyle() const { return CalStyle_; }
    void SetCalStyle(TLunarCalStyle style);
    // Stem-branch names instead of lunar dates, in the cells and the title.
    bool ChineseEar() const { return ChineseEar_; }
    void SetChineseEar(bool on);
    TLunarCalColors& CalColors() { return Colors_; }
    const TLunarCalColors& CalColors() const { return Colors_; }
    void SetCalColors(const TLunarCalColors& colors) { Colors_ = colors; }

    // Date of the first cell: always a Sunday before the first of the month.
    QDate StartDate() const { return StartDate_; }
    // The highlighted day; follows the mouse while the left button is held.
    QDate CursorDate() const { return CursorDate_; }

    QRect TitleRect() const;
    QRect WeekdayRect() const;
    QRect GridRect() const;
    // The cell of a shown day; empty for a day not in the grid.
    QRect DateRect(const QDate& day) const;

    struct TFontSizes {
        int Title = 0;
        int Weekday = 0;
        int Day = 0;
        int Lunar = 0;
    };
    TFontSizes FontSizes() const { return Sizes_; }

    QSize sizeHint() const override;

    // The workstation's date.
    static QDate Today();

Q_SIGNALS:
    void OnChange();
    void OnClick();
    void OnDblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class TLunarCalColors;

    void Relayout();
    void Track(const QPoint& pos);
    QRect CellRect(int index) const;
    void PaintTitle(QPainter& painter);
    void PaintWeekdays(QPainter& painter);
    void PaintCell(QPainter& painter, int index);
    const QString& CellLunarText(int index);

    QDate Date_;
    QDate StartDate_;
    QDate CursorDate_;
    TLunarCalStyle CalStyle_ = csBottom;
    bool ChineseEar_ = false;
    TLunarCalColors Colors_;

    int W_ = 0;
    int H_ = 0;
    QRect Highlight_;
    bool ClickPending_ = false;

    TFontSizes Sizes_;
    QFont TitleFont_;
    QFont WeekdayFont_;
    QFont DayFont_;
    QFont LunarFont_;
    QFontMetrics TitleMetrics_;
    QFontMetrics WeekdayMetrics_;
    QFontMetrics DayMetrics_;
    QFontMetrics LunarMetrics_;

    // Lunar texts of the shown cells, rebuilt when the month or ChineseEar changes.
    std::array<QString, 42> LunarTexts_;
    QDate LunarTextsStart_;
    bool LunarTextsEar_ = false;
};
