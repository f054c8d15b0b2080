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

#include <cmath>

namespace {

const QString kMoneyFormat = QStringLiteral("###,###.##");
constexpr int kTicks = 5;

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

// A round step that splits the top value into about kTicks parts.
double NiceStep(double top) {
    const double raw = top / kTicks;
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
    setMinimumHeight(160);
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
    c->setTitle(data_.Months.isEmpty() ? QStringLiteral("预测金额(按月)：没有预测月份的客户")
                                       : QStringLiteral("预测金额(按月)"));
    if (data_.Months.isEmpty())
        return;

    auto series = new QStackedBarSeries;
    double top = 0;
    for (int month = 0; month < data_.Months.size(); ++month)
        top = std::max(top, data_.MonthTotal(month));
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

    // Money labels as the grid shows money, which a printf format cannot do.
    auto money = new QCategoryAxis;
    money->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const double step = top > 0 ? NiceStep(top) : 1;
    const int ticks = static_cast<int>(std::ceil(top / step));
    money->setRange(0, std::max(ticks, 1) * step);
    money->append(QStringLiteral("0"), 0);
    for (int tick = 1; tick <= std::max(ticks, 1); ++tick)
        money->append(Money(tick * step), tick * step);
    c->addAxis(money, Qt::AlignLeft);
    series->attachAxis(money);

    connect(series, &QStackedBarSeries::hovered, this, [this](bool status, int index) {
        if (status)
            QToolTip::showText(QCursor::pos(), MonthTip(index), this);
        else
            QToolTip::hideText();
    });
    connect(series, &QStackedBarSeries::clicked, this,
            [this](int index) { Q_EMIT MonthClicked(data_.Months.value(index)); });
}
