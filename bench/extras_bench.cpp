// Speed of the forecast chart and of the PDF export on the benchmarks' data set: the customer
// list of the administrator with every customer and opportunity (about 25,000 rows), as the
// workbench opens it.
//   chart   Redraw from the list's rows (the sums and the series), and Redraw with the paint
//           that follows it; medians of 10
//   pdf     the whole list written as a PDF file, the longest stretch between two pages (during
//           which the window does not process events), the page count and the file size
// Prints one line per figure.

#include "bench/BenchDataSet.h"
#include "customers/DbGridEhAdoCustomerUnit.h"
#include "customers/ForecastChartUnit.h"
#include "data/DBGridEhExportUnit.h"
#include "data/GridPrintJobUnit.h"
#include "engine/Instance.h"
#include "engine/QKelvoDriver.h"
#include "engine/Session.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/frmServerSetLogicUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using kelvo::engine::Session;

namespace {

const char* const kPassword = "Bench-pw1";

double Milliseconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    const QString instance = dir.filePath(QStringLiteral("instance"));
    kelvo::engine::RegisterQtDriver();
    kelvo::engine::Instance::Create(instance, QString::fromLatin1(kPassword));
    Session::Open(instance, QStringLiteral("sa"), QString::fromLatin1(kPassword),
                  QStringLiteral("master"))
        ->Execute(QStringLiteral("CREATE DATABASE kelvocrm"));
    {
        auto session = Session::Open(instance, QStringLiteral("sa"), QString::fromLatin1(kPassword),
                                     QStringLiteral("kelvocrm"));
        bench_data::LoadSchema(*session, QStringLiteral(KELVO_SOURCE_DIR "/data/kelvocrm.sql"));
        bench_data::Generate(*session);
    }

    GobalVariable = new TGobalVariableApp();
    TfrmServerSetData settings;
    settings.Server = instance;
    settings.DataBase = QStringLiteral("kelvocrm");
    settings.User = QStringLiteral("sa");
    settings.Password = QString::fromLatin1(kPassword);
    settings.Section = QStringLiteral("Kelvo客户管理");
    StoreServerSettings(GobalVariable->ServerSetKey, settings);
    delete GobalVariable;
    GobalVariable = new TGobalVariableApp();
    GobalVariable->BusinessAC->ConnectLogin();
    GobalVariable->UserCode = QStringLiteral("u00");

    QWidget window;
    window.setWindowTitle(QStringLiteral("客户管理"));
    auto grid = new TDBGridEh(&window);
    TDbgridEhAdoCustomer list;
    list.BindGrid(grid);
    list.SetDbGridEhCustomerGrid();
    list.SetSqlSelStrCustomer();
    QElapsedTimer timer;
    timer.start();
    list.OpenData();
    const TADOQuery& rows = *list.AdoAQ->DataSet;
    std::printf("customer list: %d rows, opened in %.0f ms\n", rows.RecordCount(),
                Milliseconds(timer));

    TForecastChart chart;
    chart.resize(1000, 320);
    chart.show();
    QApplication::processEvents();
    std::vector<double> redraw;
    std::vector<double> painted;
    for (int run = 0; run < 10; ++run) {
        timer.restart();
        chart.Redraw(rows);
        redraw.push_back(Milliseconds(timer));
        chart.grab();
        painted.push_back(Milliseconds(timer));
    }
    std::printf("chart: %lld months, %lld states; redraw median %.1f ms, with its paint %.1f ms\n",
                static_cast<long long>(chart.Data().Months.size()),
                static_cast<long long>(chart.Data().States.size()), Median(redraw),
                Median(painted));

    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    double longest = 0;
    int pages = 0;
    QElapsedTimer page;
    page.start();
    timer.restart();
    QString error;
    const bool written = WritePdf(
        TDBGridEhExporter(*grid).PrintTable(), pdf,
        [&](int, int total) {
            longest = std::max(longest, Milliseconds(page));
            pages = total;
            QApplication::processEvents();
            page.restart();
            return true;
        },
        &error);
    std::printf("pdf: %s, %d pages in %.1f s, longest stretch between pages %.0f ms, %.1f MB\n",
                written ? "written" : error.toUtf8().constData(), pages, Milliseconds(timer) / 1000,
                longest, static_cast<double>(QFileInfo(pdf).size()) / 1e6);
    delete GobalVariable;
    return 0;
}
