#include "engine/QKelvoDriver.h"
#include "engine/pg/PgDriver.h"
#include "shell/PrepareDemoUnit.h"
#include "shell/RunApplicationUnit.h"
#include "shell/StartupProofUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/ProgramStart.h"
#include "shell/frmMainUnit.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    const QCommandLineOption prepareDemo(
        QStringLiteral("prepare-demo"),
        QStringLiteral("Create the local database instance, the kelvocrm database with demo data "
                       "and the stored connection settings when they are missing, say where the "
                       "demo logins are, and exit."));
    const TProgramStart start{QStringLiteral("kelvocrm"),
                              QStringLiteral("Customer management and work log for a sales team."),
                              {prepareDemo}};
    QCommandLineParser parser;
    if (const auto answered = ParseProgramCommandLine(start, parser, argc, argv))
        return *answered;
    if (parser.isSet(prepareDemo))
        return RunPrepareDemo();
    if (const auto missing = MissingDisplay(start.program, parser)) {
        std::fprintf(stderr, "%s\n", missing->toLocal8Bit().constData());
        return 1;
    }

    kelvo::engine::RegisterQtDriver();
    kelvo::engine::RegisterPgDriver();
    TStartupProof proof;
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("com.kelvo.crm"));

    auto runner = std::make_unique<TRunApplication>(&proof);
    // The globals live until the process ends; the windows read them to the last moment.
    GobalVariable = new TGobalVariableApp();
    if (!runner->Run()) {
        runner.reset();
        delete GobalVariable;
        GobalVariable = nullptr;
        return 0;
    }
    auto mainWindow = new TfrmMain();
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    mainWindow->show();
    return ExecProgram();
}
