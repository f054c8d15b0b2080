#include "shell/StartupWarmUpUnit.h"

#include "data/AdoConnectionUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/frmLoginUnit.h"

#include <QImage>
#include <QThread>

TStartupWarmUp::TStartupWarmUp() {
    // Whichever thread reaches Qt first becomes its main thread: claim it for the caller.
    QThread::currentThread();
    worker_ = std::thread([this] {
        try {
            const TGobalVariableApp stored;
            if (IsEmbeddedServer(stored.MasterServer)) {
                TADOConnection connection;
                stored.OpenMasterConnection(connection);
            }
        } catch (const std::exception&) {
            // The start-up test meets the same failure and handles it.
        }
        done_ = true;
    });
}

TStartupWarmUp::~TStartupWarmUp() {
    Wait();
}

void TStartupWarmUp::PrepareLoginWindow() {
    if (done_)
        return;
    TfrmLogin dialog;
    dialog.adjustSize();
    QImage image(dialog.size(), QImage::Format_RGB32);
    dialog.render(&image);
}

void TStartupWarmUp::Wait() {
    if (worker_.joinable())
        worker_.join();
}
