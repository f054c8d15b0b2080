#include "engine/QKelvoDriver.h"
#include "engine/pg/PgDriver.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/PrepareDemoUnit.h"
#include "shell/RunApplicationUnit.h"
#include "shell/StartupWarmUpUnit.h"
#include "shell/frmMainUnit.h"

#include <QApplication>

#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--prepare-demo") == 0)
        return RunPrepareDemo();

    kelvo::engine::RegisterQtDriver();
    kelvo::engine::RegisterPgDriver();
    TStartupWarmUp warmUp;
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("com.kelvo.crm"));

    auto runner = std::make_unique<TRunApplication>();
    // The globals live until the process ends; the windows read them to the last moment.
    GobalVariable = new TGobalVariableApp();
    warmUp.PrepareLoginWindow();
    warmUp.Wait();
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
