#pragma once

#include "customers/ForecastByMonthUnit.h"

#include <QChartView>

class QBarCategoryAxis;
class QCategoryAxis;
class QStackedBarSeries;
class TADOQuery;

// The forecast money of the visible customer list by month: one stacked bar per month, a part
// per sales state, money on the axis as the grid formats it. Hovering a bar shows the month's
// total and its parts; clicking it asks for that month as the list's forecast filter.
class TForecastChart : public QChartView {
    Q_OBJECT
public:
    explicit TForecastChart(QWidget* parent = nullptr);

    // Draws the rows anew; `lower` and `upper` are the list's forecast filter ("YYYY.MM", empty
    // when open), which gives the months on the axis.
    void Redraw(const TADOQuery& rows, const QString& lower = QString(),
                const QString& upper = QString());
    const TForecastByMonth& Data() const { return data_; }
    // The text shown when hovering the month.
    QString MonthTip(int month) const;

Q_SIGNALS:
    void MonthClicked(const QString& month);

protected:
    // The money axis keeps as many labels as the height shows in full.
    void resizeEvent(QResizeEvent* event) override;

private:
    int TickCount() const;
    void Draw();
    // The money axis with as many labels as fit, for the drawn bars.
    void DrawMoneyAxis();

    TForecastByMonth data_;
    int drawnTicks_ = 0;
};
