// Renders the workbench inside the main window to PNG files for a visual check, with the demo
// data, for an administrator and an ordinary user, at the size of the screen: the start with the
// reminder notice and the forecast chart, the reminder list, the memo page, a month without
// customers; and the customer list and the empty one as PDF files (pdftoppm shows them):
//   xvfb-run -a -s "-screen 0 1280x800x24" workbench_screens <output folder>
#include "tests/workbench/WorkbenchFixture.h"

#include "data/DBGridEhExportUnit.h"
#include "data/DBGridEhUnit.h"
#include "data/GridPrintJobUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/frmMainUnit.h"
#include "tests/support/Screens.h"
#include "workbench/CusMemoPageUnit.h"
#include "workbench/CustomerPageUnit.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

class WorkbenchScreens : public WorkbenchTest {
protected:
    // The screen's size is in the name: the layout is checked at more than one.
    static void Save(QWidget* window, const QString& name) {
        const QSize screen = QGuiApplication::primaryScreen()->size();
        SaveScreen(window,
                   QStringLiteral("%1-%2x%3").arg(name).arg(screen.width()).arg(screen.height()));
    }
};

TEST_F(WorkbenchScreens, RenderForEachUser) {
    for (const char* user : {"admin", "liuyang"}) {
        LogIn(QLatin1String(user));
        TfrmMain main;
        // No window manager maximizes it here.
        main.resize(QGuiApplication::primaryScreen()->size());
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        Save(&main, QStringLiteral("workbench-%1-start").arg(QLatin1String(user)));
        // The reminders as the status bar's notice opens them.
        if (auto notice = main.findChild<QLabel*>(QStringLiteral("PlanReminderPane"));
            notice && notice->isVisible()) {
            QTest::mouseClick(notice, Qt::LeftButton);
            Save(&main, QStringLiteral("reminders-%1").arg(QLatin1String(user)));
            main.MdiArea()->activeSubWindow()->close();
        }
        auto workbench =
            qobject_cast<TfrmKelvoCrm2*>(main.MdiArea()->subWindowList().first()->widget());
        ASSERT_TRUE(workbench);
        TCustomerPage& customers = *workbench->pnlCustomerListTop;
        QTest::mouseClick(customers.btnShowAllCus, Qt::LeftButton);
        const QRect cell = customers.dbgrdhCustomerList->visualRect(
            customers.dbgrdhCustomerList->model()->index(1, 0));
        QTest::mouseClick(customers.dbgrdhCustomerList->viewport(), Qt::LeftButton, Qt::NoModifier,
                          cell.center());
        workbench->pgcCustomerDetail->setCurrentWidget(workbench->tsCustomerMemo);
        Save(&main, QStringLiteral("workbench-%1-memos").arg(QLatin1String(user)));
        // The list on paper, and the chart and the paper of a month without customers.
        const auto writePdf = [&](const char* name) {
            QString error;
            EXPECT_TRUE(WritePdf(
                TDBGridEhExporter(*customers.dbgrdhCustomerList).PrintTable(),
                QDir(ScreensFolder())
                    .filePath(
                        QStringLiteral("%1-%2.pdf").arg(QLatin1String(name), QLatin1String(user))),
                {}, &error))
                << error.toStdString();
        };
        writePdf("customers");
        customers.SetForcastPeriod(QStringLiteral("2030.01"), QStringLiteral("2030.01"));
        Save(&main, QStringLiteral("workbench-%1-empty").arg(QLatin1String(user)));
        writePdf("empty");
        main.close();
        GobalVariable->CreateConnections();
    }
}

} // namespace
