#include "engine/QKelvoDriver.h"
#include "shell/GobalVariableAppUnit.h"
#include "shell/RunApplicationUnit.h"
#include "shell/frmMainUnit.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kelvo::engine::RegisterQtDriver();

    auto runner = std::make_unique<TRunApplication>();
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
