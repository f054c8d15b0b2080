#include "customers/ForecastByMonthUnit.h"

#include "customers/CustomerVocabularyUnit.h"
#include "data/AdoQueryUnit.h"

#include <QDate>
#include <QHash>

#include <algorithm>

namespace {

// Beyond this many months the axis shows only the months that have rows.
constexpr int kMaxFilledMonths = 36;

// "YYYY.MM" to a running month number; -1 for anything else.
int MonthNumber(const QString& text) {
    if (text.size() != 7 || text[4] != QLatin1Char('.'))
        return -1;
    bool yearOk = false;
    bool monthOk = false;
    const int year = text.left(4).toInt(&yearOk);
    const int month = text.mid(5, 2).toInt(&monthOk);
    if (!yearOk || !monthOk || month < 1 || month > 12 || year < 1)
        return -1;
    return year * 12 + month - 1;
}

QString MonthText(int number) {
    return QStringLiteral("%1.%2")
        .arg(number / 12, 4, 10, QLatin1Char('0'))
        .arg(number % 12 + 1, 2, 10, QLatin1Char('0'));
}

const QStringList& SalesStates() {
    static const QStringList states{
        CustomerState::Normal, CustomerState::StandBy,     CustomerState::Target,
        CustomerState::BusOpp, CustomerState::Deal,        CustomerState::NotReceiveMoney,
        CustomerState::Stop,   CustomerState::NotCustomer,
    };
    return states;
}

bool StateBefore(const QString& a, const QString& b) {
    const qsizetype ia = SalesStates().indexOf(a);
    const qsizetype ib = SalesStates().indexOf(b);
    const qsizetype last = SalesStates().size();
    const qsizetype ra = a == NoStateCaption ? last + 1 : (ia < 0 ? last : ia);
    const qsizetype rb = b == NoStateCaption ? last + 1 : (ib < 0 ? last : ib);
    return ra != rb ? ra < rb : a < b;
}

} // namespace

double TForecastByMonth::Sum(int state, int month) const {
    return Sums[static_cast<size_t>(state)][static_cast<size_t>(month)];
}

double TForecastByMonth::MonthTotal(int month) const {
    double total = 0;
    for (const auto& state : Sums)
        total += state[static_cast<size_t>(month)];
    return total;
}

double TForecastByMonth::LargestMonthTotal() const {
    double largest = 0;
    for (int month = 0; month < Months.size(); ++month)
        largest = std::max(largest, MonthTotal(month));
    return largest;
}

TForecastByMonth ForecastByMonth(const TADOQuery& rows, const QString& lower,
                                 const QString& upper) {
    TForecastByMonth result;
    const int monthField = rows.FindField(QStringLiteral("cForcastMonth"));
    const int stateField = rows.FindField(QStringLiteral("cCusState"));
    const int moneyField = rows.FindField(QStringLiteral("mForcastMoney"));
    if (!rows.Active() || monthField < 0 || stateField < 0 || moneyField < 0)
        return result;
    const int lowerMonth = MonthNumber(lower.trimmed());
    const int upperMonth = MonthNumber(upper.trimmed());
    const bool bounded = lowerMonth >= 0 && upperMonth >= lowerMonth;

    // One pass over the rows: the sums keyed by month number and state text.
    QHash<QString, QHash<int, double>> sums;
    for (int row = 0; row < rows.RecordCount(); ++row) {
        const int month = MonthNumber(rows.Value(row, monthField).toString().trimmed());
        if (month < 0 || (bounded && (month < lowerMonth || month > upperMonth))) {
            ++result.RowsWithoutMonth;
            continue;
        }
        QString state = rows.Value(row, stateField).toString().trimmed();
        if (state.isEmpty())
            state = NoStateCaption;
        sums[state][month] += TField(QString(), rows.Value(row, moneyField)).AsFloat();
    }

    // A short filter's months, every one; else the months that have rows, with the gaps between
    // them while the span stays short enough to read.
    std::vector<int> months;
    if (bounded && upperMonth - lowerMonth < kMaxFilledMonths) {
        for (int m = lowerMonth; m <= upperMonth; ++m)
            months.push_back(m);
    } else {
        for (const auto& byMonth : std::as_const(sums))
            for (auto it = byMonth.cbegin(); it != byMonth.cend(); ++it)
                months.push_back(it.key());
        std::sort(months.begin(), months.end());
        months.erase(std::unique(months.begin(), months.end()), months.end());
        if (!months.empty() && months.back() - months.front() < kMaxFilledMonths) {
            const int first = months.front();
            const int last = months.back();
            months.clear();
            for (int m = first; m <= last; ++m)
                months.push_back(m);
        }
    }
    for (int m : months)
        result.Months.append(MonthText(m));

    result.States = sums.keys();
    std::sort(result.States.begin(), result.States.end(), StateBefore);
    for (const QString& state : std::as_const(result.States)) {
        const QHash<int, double>& byMonth = sums[state];
        std::vector<double> line;
        line.reserve(months.size());
        for (int m : months)
            line.push_back(byMonth.value(m));
        result.Sums.push_back(std::move(line));
    }
    return result;
}
