#include "customers/CustomerVocabularyUnit.h"
#include "customers/DbGridEhAdoCustomerUnit.h"
#include "customers/ForecastChartUnit.h"
#include "tests/customers/CustomerFixture.h"

#include <QApplication>
#include <QBarSet>
#include <QCategoryAxis>
#include <QSignalSpy>
#include <QStackedBarSeries>
#include <QTest>

#include <memory>

namespace {

using namespace CustomerState;

// Opportunities and customers of three months and three states; the money of an opportunity wins
// over its customer's, and a customer without a month is left out of the chart.
class ForecastChartTest : public TCustomerFixture {
protected:
    void SetUp() override {
        TCustomerFixture::SetUp();
        const struct {
            const char* code;
            const QString state;
            double money;
            const char* month;
        } customers[] = {
            {"C1", BusOpp, 1000.5, "2025.01"},
            {"C2", Deal, 20000, "2025.01"},
            {"C3", BusOpp, 300, "2025.03"},
            {"C4", Target, 4000, "2025.03"},
            {"C5", Deal, 50, ""},
            {"C6", Target, 600, "2025.03"},
        };
        for (const auto& c : customers)
            AddCustomer({QString::fromLatin1(c.code), QStringLiteral("客户") + c.code,
                         QString::fromLatin1(c.code), c.state, Null, c.money,
                         QString::fromLatin1(c.month)});
        // C6's opportunity moves its money to January as a deal.
        AddBusOpp({QStringLiteral("B1"), QStringLiteral("C6"), Deal, Null, 7000.25,
                   QStringLiteral("2025.01")});
        list_ = std::make_unique<TDbgridEhAdoCustomer>();
        list_->SetSqlSelStrCustomer();
    }

    double ListSum() {
        list_->OpenData();
        const TADOQuery& rows = *list_->AdoAQ->DataSet;
        return rows.Sum(rows.FindField(QStringLiteral("mForcastMoney")));
    }

    std::unique_ptr<TDbgridEhAdoCustomer> list_;
};

TEST_F(ForecastChartTest, SumsByMonthAndStateAreTheListsOwnSums) {
    list_->OpenData();
    TForecastChart chart;
    chart.Redraw(*list_->AdoAQ->DataSet);
    const TForecastByMonth& data = chart.Data();
    EXPECT_EQ(data.Months, (QStringList{"2025.01", "2025.02", "2025.03"}));
    EXPECT_EQ(data.States, (QStringList{Target, BusOpp, Deal}));
    EXPECT_EQ(data.RowsWithoutMonth, 1);
    // Each cell of the chart against the list filtered to that month and state.
    for (int month = 0; month < data.Months.size(); ++month) {
        double monthTotal = 0;
        for (int state = 0; state < data.States.size(); ++state) {
            SCOPED_TRACE((data.Months[month] + data.States[state]).toStdString());
            list_->SetSqlWhereStrDefined1CustomerState(data.States[state]);
            list_->SetSqlWhereStrDefined2CusForcastPeriod(data.Months[month]);
            const double sum = ListSum();
            EXPECT_DOUBLE_EQ(data.Sum(state, month), sum);
            monthTotal += sum;
        }
        EXPECT_DOUBLE_EQ(data.MonthTotal(month), monthTotal);
    }
    EXPECT_DOUBLE_EQ(data.MonthTotal(0), 28000.75);
    EXPECT_EQ(chart.MonthTip(0),
              QStringLiteral("2025.01  合计：28,000.75\n商机客户：1,000.5\n成交客户：27,000.25"));
    EXPECT_EQ(chart.MonthTip(1), QStringLiteral("2025.02  合计：0"));
    EXPECT_EQ(chart.chart()->title(),
              QStringLiteral("预测金额(按月)，1 个客户没有预测月份，未计入"));
}

TEST_F(ForecastChartTest, TheFiltersMonthsMakeTheAxisAndAClickNamesAMonth) {
    list_->SetSqlWhereStrDefined2CusForcastPeriod2(QStringLiteral("2024.12"),
                                                   QStringLiteral("2025.02"));
    list_->OpenData();
    TForecastChart chart;
    chart.resize(600, 300);
    chart.Redraw(*list_->AdoAQ->DataSet, QStringLiteral("2024.12"), QStringLiteral("2025.02"));
    EXPECT_EQ(chart.Data().Months, (QStringList{"2024.12", "2025.01", "2025.02"}));
    EXPECT_EQ(chart.Data().States, (QStringList{BusOpp, Deal}));

    const auto series = qobject_cast<QStackedBarSeries*>(chart.chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 2);
    EXPECT_DOUBLE_EQ(series->barSets()[1]->at(1), 27000.25);
    // The money axis has as many labels as its height shows in full, and follows a resize.
    const auto moneyLabels = [&chart] {
        const auto axis = qobject_cast<QCategoryAxis*>(chart.chart()->axes(Qt::Vertical).value(0));
        return axis ? axis->count() : 0;
    };
    chart.show();
    QApplication::processEvents();
    const int labels = moneyLabels();
    chart.resize(600, 130);
    QApplication::processEvents();
    EXPECT_GE(moneyLabels(), 2);
    EXPECT_LT(moneyLabels(), labels);

    QSignalSpy clicked(&chart, &TForecastChart::MonthClicked);
    Q_EMIT series->clicked(1, series->barSets()[0]);
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toString(), QStringLiteral("2025.01"));
}

TEST_F(ForecastChartTest, AFilterOfManyYearsShowsTheMonthsThatHaveRowsAndAnEmptyOneNoAxis) {
    const struct {
        const char* lower;
        const char* upper;
        QStringList months;
        const char* title;
        bool bars;
    } cases[] = {
        // As far back as "过往" reaches: the months of the rows, not a thousand.
        {"1942.11", "2025.02", {"2025.01"}, "预测金额(按月)", true},
        {"2030.01", "2030.02", {"2030.01", "2030.02"}, "预测金额(按月)：没有预测金额", false},
        {"", "", {}, "预测金额(按月)：没有预测月份的客户", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lower);
        const QString lower = QString::fromLatin1(c.lower);
        const QString upper = QString::fromLatin1(c.upper);
        if (lower.isEmpty())
            list_->SetSqlWhereStrDefined1CustomerState(QStringLiteral("没有这种状态"));
        else
            list_->SetSqlWhereStrDefined2CusForcastPeriod2(lower, upper);
        list_->OpenData();
        TForecastChart chart;
        chart.Redraw(*list_->AdoAQ->DataSet, lower, upper);
        EXPECT_EQ(chart.Data().Months, c.months);
        EXPECT_EQ(chart.chart()->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(chart.chart()->series().size(), c.bars ? 1 : 0);
        EXPECT_EQ(chart.chart()->axes().size(), c.bars ? 2 : 0);
    }
}

} // namespace
