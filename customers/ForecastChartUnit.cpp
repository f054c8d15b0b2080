#include "customers/ForecastChartUnit.h"

#include "customers/CustomerVocabularyUnit.h"
#include "data/FormatFloatUnit.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QCursor>
#include <QHash>
#include <QStackedBarSeries>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

const QString kMoneyFormat = QStringLiteral("###,###.##");
// Money labels stand on their values and need this much height each, or they are elided.
constexpr int kLabelHeight = 25;
// What the title, the month labels and the margins take of the view's height.
constexpr int kFrameHeight = 60;
constexpr int kMaxTicks = 5;

QString Money(double value) {
    const QString text = FormatFloat(kMoneyFormat, value);
    return text.isEmpty() ? QStringLiteral("0") : text;
}

// The same colour for a state on every redraw.
QColor StateColor(const QString& state) {
    static const QHash<QString, QColor> colors{
        {CustomerState::Normal, QColor(0x9e, 0x9e, 0x9e)},
        {CustomerState::StandBy, QColor(0x90, 0xca, 0xf9)},
        {CustomerState::Target, QColor(0x42, 0xa5, 0xf5)},
        {CustomerState::BusOpp, QColor(0xff, 0xb7, 0x4d)},
        {CustomerState::Deal, QColor(0x66, 0xbb, 0x6a)},
        {CustomerState::NotReceiveMoney, QColor(0x26, 0xa6, 0x9a)},
        {CustomerState::Stop, QColor(0xbc, 0xaa, 0xa4)},
        {CustomerState::NotCustomer, QColor(0x78, 0x90, 0x9c)},
    };
    const auto it = colors.constFind(state);
    if (it != colors.cend())
        return *it;
    return QColor::fromHsv(static_cast<int>(qHash(state) % 360), 90, 200);
}

// A round step that splits the top value into about `ticks` parts.
double NiceStep(double top, int ticks) {
    const double raw = top / ticks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= factor * magnitude)
            return factor * magnitude;
    return 10 * magnitude;
}

} // namespace

TForecastChart::TForecastChart(QWidget* parent) : QChartView(parent) {
    setObjectName(QStringLiteral("chtForecast"));
    setRenderHint(QPainter::Antialiasing);
    chart()->setAnimationOptions(QChart::NoAnimation);
    chart()->legend()->setAlignment(Qt::AlignRight);
    chart()->setMargins(QMargins(4, 4, 4, 4));
    setMinimumHeight(120);
}

int TForecastChart::TickCount() const {
    return std::clamp((height() - kFrameHeight) / kLabelHeight, 1, kMaxTicks);
}

void TForecastChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    if (TickCount() != drawnTicks_)
        DrawMoneyAxis();
}

void TForecastChart::Redraw(const TADOQuery& rows, const QString& lower, const QString& upper) {
    data_ = ForecastByMonth(rows, lower, upper);
    Draw();
}

QString TForecastChart::MonthTip(int month) const {
    QStringList lines{data_.Months.value(month) + QStringLiteral("  合计：") +
                      Money(data_.MonthTotal(month))};
    for (int state = 0; state < data_.States.size(); ++state)
        if (data_.Sum(state, month) != 0)
            lines.append(data_.States[state] + QStringLiteral("：") +
                         Money(data_.Sum(state, month)));
    return lines.join(QLatin1Char('\n'));
}

void TForecastChart::Draw() {
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    const double top = data_.LargestMonthTotal();
    QString title = QStringLiteral("预测金额(按月)");
    if (data_.Months.isEmpty())
        title += QStringLiteral("：没有预测月份的客户");
    else if (top <= 0)
        title += QStringLiteral("：没有预测金额");
    else if (data_.RowsWithoutMonth > 0)
        title += QStringLiteral("，%1 个客户没有预测月份，未计入").arg(data_.RowsWithoutMonth);
    c->setTitle(title);
    if (top <= 0)
        return;

    auto series = new QStackedBarSeries;
    // A few months get bars of a usual width, not the whole width of the chart.
    series->setBarWidth(std::min(0.6, 0.15 * static_cast<double>(data_.Months.size())));
    for (int state = 0; state < data_.States.size(); ++state) {
        auto set = new QBarSet(data_.States[state]);
        set->setColor(StateColor(data_.States[state]));
        set->setBorderColor(StateColor(data_.States[state]).darker(130));
        QList<qreal> values;
        values.reserve(data_.Months.size());
        for (int month = 0; month < data_.Months.size(); ++month)
            values.append(data_.Sum(state, month));
        set->append(values);
        series->append(set);
    }
    c->addSeries(series);

    auto months = new QBarCategoryAxis;
    months->append(data_.Months);
    months->setLabelsAngle(data_.Months.size() > 12 ? -60 : 0);
    c->addAxis(months, Qt::AlignBottom);
    series->attachAxis(months);

    DrawMoneyAxis();

    connect(series, &QStackedBarSeries::hovered, this, [this](bool status, int index) {
        if (status)
            QToolTip::showText(QCursor::pos(), MonthTip(index), this);
        else
            QToolTip::hideText();
    });
    connect(series, &QStackedBarSeries::clicked, this,
            [this](int index) { Q_EMIT MonthClicked(data_.Months.value(index)); });
}

void TForecastChart::DrawMoneyAxis() {
    drawnTicks_ = TickCount();
    QChart* c = chart();
    const QList<QAbstractSeries*> series = c->series();
    if (series.isEmpty())
        return;
    for (QAbstractAxis* axis : c->axes(Qt::Vertical)) {
        c->removeAxis(axis);
        delete axis;
    }
    const double top = data_.LargestMonthTotal();
    // Money labels as the grid shows money, which a printf format cannot do.
    auto money = new QCategoryAxis;
    money->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const double step = NiceStep(top, drawnTicks_);
    const int ticks = std::max(1, static_cast<int>(std::ceil(top / step)));
    money->setRange(0, ticks * step);
    money->append(QStringLiteral("0"), 0);
    for (int tick = 1; tick <= ticks; ++tick)
        money->append(Money(tick * step), tick * step);
    c->addAxis(money, Qt::AlignLeft);
    series.first()->attachAxis(money);
}
