// The workbench on the benchmarks' data set (20,000 customers, 500,000 memos, 100,000 plans),
// logged in as the administrator u00:
//   show     FormShow to the first painted customer list
//   click    a click on a customer to its memo list and the memo box refreshed (and painted)
//   state    a state button to the customer list refreshed (and painted)
// Each is set against the sum of its statements' own times on the engine: the same statement
// texts read through the driver the way the data sets read them.
//
//   workbench_bench [--runs N] [--keep DIR]     (DIR keeps the generated instance for reuse)

#include "bench/BenchDataSet.h"
#include "bench/BenchTiming.h"
#include "customers/DbGridEhAdoCustomerUnit.h"
#include "data/DBGridEhUnit.h"
#include "engine/Instance.h"
#include "engine/QKelvoDriver.h"
#include "engine/Session.h"
#include "engine/tsql/TsqlTranslator.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/WorkstationClock.h"
#include "shell/frmLoginLogicUnit.h"
#include "shell/frmServerSetLogicUnit.h"
#include "tests/support/TempSettings.h"
#include "workbench/CusMemoPageUnit.h"
#include "workbench/CustomerPageUnit.h"
#include "workbench/PlanMemoPageUnit.h"
#include "workbench/frmKelvoCrm2Unit.h"
#include "worklog/DbGridEhAdoCustomerMemoUnit.h"
#include "worklog/PlanMemoOperateUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <functional>
#include <vector>

using bench_timing::Median;
using bench_timing::ReadThroughDriver;
using bench_timing::TimeMs;
using kelvo::engine::Session;
using kelvo::engine::TsqlError;

namespace {

const QString Password = QStringLiteral("bench-only-password");
const QString Database = QStringLiteral("kelvocrm");

// Milliseconds from the start of `act` until the events it caused, the repaint included, have
// been handled.
double TimeToPaint(const std::function<void()>& act) {
    return TimeMs([&] {
        act();
        QCoreApplication::processEvents();
    });
}

struct Figures {
    const char* name;
    std::vector<double> window;
    std::vector<double> statements;
};

void Report(const Figures& f) {
    const double window = Median(f.window);
    const double statements = Median(f.statements);
    std::printf("%-8s %10.1f %14.1f %8.2f\n", f.name, window, statements, window / statements);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 11;
    QString keep;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--runs")
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == u"--keep")
            keep = args[++i];
    }
    QTemporaryDir temporary;
    const QString directory =
        keep.isEmpty() ? temporary.path() + QStringLiteral("/instance") : keep;
    TTempSettings settings;
    try {
        if (!kelvo::engine::Instance(directory).Exists()) {
            kelvo::engine::Instance::Create(directory, Password);
            Session::Open(directory, QStringLiteral("sa"), Password, QStringLiteral("master"))
                ->Execute(QStringLiteral("CREATE DATABASE kelvocrm"));
            auto session = Session::Open(directory, QStringLiteral("sa"), Password, Database);
            std::printf("generating the data set...\n");
            std::fflush(stdout);
            bench_data::LoadSchema(*session, QStringLiteral(KELVO_SOURCE_DIR "/data/kelvocrm.sql"));
            bench_data::Generate(*session);
        }
    } catch (const TsqlError& error) {
        std::fprintf(stderr, "workbench_bench: %s\n", error.Message().toUtf8().constData());
        return 1;
    }
    kelvo::engine::RegisterQtDriver();
    {
        TfrmServerSetData data;
        data.Server = directory;
        data.DataBase = Database;
        data.User = QStringLiteral("sa");
        data.Password = Password;
        data.Section = QStringLiteral("Kelvo客户管理");
        StoreServerSettings(TGobalVariableApp().ServerSetKey, data);
    }
    GobalVariable = new TGobalVariableApp();
    {
        TfrmLoginLogic login;
        login.SetServer(GobalVariable->MasterServer);
        login.SetDataBase(Database);
        login.SetUserCode(QStringLiteral("u00"));
        login.SetLoginDate(WorkstationClock::Now());
        login.CommitLogin();
    }
    GobalVariable->BusinessAC->ConnectLogin();

    QSqlDatabase engine = QSqlDatabase::addDatabase(
        QString::fromLatin1(kelvo::engine::kQtDriverName), QStringLiteral("statements"));
    engine.setHostName(directory);
    engine.setUserName(QStringLiteral("sa"));
    engine.setPassword(Password);
    engine.setDatabaseName(Database);
    if (!engine.open()) {
        std::fprintf(stderr, "workbench_bench: %s\n", qPrintable(engine.lastError().text()));
        return 1;
    }
    const QString role = QStringLiteral("Select * from bs_user where cUserCode ='u00'");
    auto statements = [&](const QStringList& texts, int roleLookups) {
        return TimeMs([&] {
            for (const QString& text : texts)
                ReadThroughDriver(engine, text);
            for (int i = 0; i < roleLookups; ++i)
                ReadThroughDriver(engine, role);
        });
    };

    Figures show{"show", {}, {}}, click{"click", {}, {}}, state{"state", {}, {}};
    for (int run = 0; run <= runs; ++run) {
        auto window = std::make_unique<TfrmKelvoCrm2>();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(1280, 800);
        TCustomerPage& customers = *window->pnlCustomerListTop;
        bool exposed = false;
        const double shown = TimeToPaint([&] {
            window->show();
            exposed = QTest::qWaitForWindowExposed(window.get());
        });
        if (!exposed)
            std::fputs("workbench_bench: the window never showed\n", stderr);
        const QString customerSql = customers.List()->AdoAQ->SqlText;
        const QString memoSql = window->tsCustomerMemo->List()->AdoAQ->SqlText;
        const QString planSql = window->tsPlanMemo->List()->DbgridEhAdo->AdoAQ->SqlText;
        const double shownStatements = statements({customerSql, planSql, memoSql}, 5);

        // A customer further down each time, so that its memos are not the ones just shown.
        TDBGridEh* grid = customers.dbgrdhCustomerList;
        const QRect cell = grid->visualRect(grid->model()->index(1 + run % 10, 0));
        const double clicked = TimeToPaint([&] {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        });
        const double clickedStatements =
            statements({window->tsCustomerMemo->List()->AdoAQ->SqlText}, 2);

        QToolButton* button = run % 2 ? customers.btnTargetCus : customers.btnNormalCusotmer;
        const double stated = TimeToPaint([&] { button->click(); });
        const double statedStatements =
            statements({customers.List()->AdoAQ->SqlText,
                        window->tsPlanMemo->List()->DbgridEhAdo->AdoAQ->SqlText},
                       0);
        window->close();
        std::fprintf(stderr, "run %d: show %.0f/%.0f click %.0f/%.0f state %.0f/%.0f\n", run, shown,
                     shownStatements, clicked, clickedStatements, stated, statedStatements);
        if (run == 0)
            continue; // warm-up
        show.window.push_back(shown);
        show.statements.push_back(shownStatements);
        click.window.push_back(clicked);
        click.statements.push_back(clickedStatements);
        state.window.push_back(stated);
        state.statements.push_back(statedStatements);
    }
    std::printf("\nmedians of %d runs, milliseconds\n%-8s %10s %14s %8s\n", runs, "action",
                "window", "statements", "ratio");
    for (const Figures* f : {&show, &click, &state})
        Report(*f);
    engine.close();
    engine = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("statements"));
    delete GobalVariable;
    GobalVariable = nullptr;
    return 0;
}
