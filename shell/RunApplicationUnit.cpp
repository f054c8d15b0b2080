#include "shell/RunApplicationUnit.h"

#include "shell/core/GobalVariableAppUnit.h"
#include "shell/frmLoginUnit.h"
#include "shell/frmServerSetUnit.h"

#include <QApplication>
#include <QIcon>

#include <optional>

namespace {

bool loopRunning = false;
// An end asked for before the loop began: QCoreApplication::exit does nothing then.
std::optional<int> pendingEnd;

} // namespace

TRunApplication::TRunApplication() {
    QApplication::setWindowIcon(ProgramIcon());
}

TRunApplication::~TRunApplication() = default;

bool TRunApplication::TestConnection() {
    try {
        TADOConnection connection;
        connection.LoginPrompt = false;
        connection.ConnectionString = GobalVariable->MasterConnectionString;
        connection.Open();
        GobalVariable->ConnectOK = true;
    } catch (const std::exception&) {
        GobalVariable->ConnectOK = false;
    }
    return GobalVariable->ConnectOK;
}

void TRunApplication::CreateServerSetForm() {
    serverSetForm_ = std::make_unique<TfrmServerSet>();
}

void TRunApplication::CreateLoginForm() {
    loginForm_ = std::make_unique<TfrmLogin>();
}

bool TRunApplication::ShowServerSet() {
    CreateServerSetForm();
    serverSetForm_->exec();
    const bool accepted = serverSetForm_->Accepted;
    serverSetForm_.reset();
    return accepted;
}

bool TRunApplication::ShowLogin() {
    CreateLoginForm();
    GobalVariable->IsFirstLogin = true;
    loginForm_->exec();
    GobalVariable->IsFirstLogin = false;
    GobalVariable->ConnectOK = loginForm_->LoginOK;
    loginForm_.reset();
    return GobalVariable->ConnectOK;
}

QIcon ProgramIcon() {
    // Compiled into a static library: nothing would pull the resource in otherwise.
    Q_INIT_RESOURCE(kelvocrm);
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/kelvocrm/%1.png").arg(size), QSize(size, size));
    return icon;
}

int ExecProgram() {
    if (pendingEnd) {
        const int exitCode = *pendingEnd;
        pendingEnd.reset();
        return exitCode;
    }
    loopRunning = true;
    const int exitCode = QApplication::exec();
    loopRunning = false;
    return exitCode;
}

void EndProgram(int exitCode) {
    if (loopRunning)
        QCoreApplication::exit(exitCode);
    else
        pendingEnd = exitCode;
}
