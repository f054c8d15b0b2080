#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class TADOQuery;

// The forecast money of the customer list summed by forecast month and sales state, as the
// forecast chart shows it.
struct TForecastByMonth {
    // "YYYY.MM", ascending.
    QStringList Months;
    // The states that have rows in these months: the sales states in their order, then any other
    // text; the empty state is shown as NoStateCaption.
    QStringList States;
    // Sums[state][month].
    std::vector<std::vector<double>> Sums;
    // Rows left out because their month is empty, malformed or outside the bounds.
    int RowsWithoutMonth = 0;

    double Sum(int state, int month) const;
    double MonthTotal(int month) const;
    // 0 when no month has money.
    double LargestMonthTotal() const;
};

inline const QString NoStateCaption = QStringLiteral("未定义");

// Sums the rows of the list by the columns cForcastMonth, cCusState and mForcastMoney (money read
// as the grid's footer reads it). The months on the axis are those from `lower` to `upper` when
// both are given (the list's forecast filter) and span at most three years; otherwise the months
// of the rows, gaps filled as long as they span at most three years.
TForecastByMonth ForecastByMonth(const TADOQuery& rows, const QString& lower = QString(),
                                 const QString& upper = QString());
