#include "shell/RunApplicationUnit.h"

#include "shell/StartupProofUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/MessageService.h"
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

TRunApplication::TRunApplication(TStartupProof* proof) : proof_(proof) {
    QApplication::setWindowIcon(ProgramIcon());
}

TRunApplication::~TRunApplication() = default;

// The same sequence as the base's, but for the order of waiting: the login is on screen while
// the stored connection is proven, and a failed proof closes it and turns to the server
// settings, saying why.
bool TRunApplication::Run() {
    if (proof_ == nullptr || GobalVariable->MasterServer.trimmed().isEmpty())
        return TRunApplicationMod::Run();
    if (!proof_->Finished() || proof_->Connected()) {
        const bool loggedIn = ShowLogin();
        if (!proofFailed_)
            return loggedIn;
    }
    TestConnection();
    ShowMsg(QStringLiteral("连接数据库错误,请重新设置") + QLatin1Char('\n') + proof_->Failure());
    // The settings chosen next are tested by their own dialog.
    proof_ = nullptr;
    if (!ShowServerSet())
        return false;
    return ShowLogin();
}

bool TRunApplication::TestConnection() {
    if (proof_ != nullptr) {
        proof_->Wait();
        GobalVariable->ConnectOK = proof_->Connected();
        return GobalVariable->ConnectOK;
    }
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
    if (proof_ != nullptr)
        loginForm_->AwaitProof(proof_);
    GobalVariable->IsFirstLogin = true;
    loginForm_->exec();
    GobalVariable->IsFirstLogin = false;
    proofFailed_ = loginForm_->ProofFailed;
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
