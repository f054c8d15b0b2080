#pragma once

#include "shell/RunApplicationModUnit.h"

#include <memory>

class TfrmLogin;
class TfrmServerSet;
class TStartupProof;

class QIcon;

// Runs the start of the program: server settings or login. Every window the program shows
// afterwards, frame children included, carries the program's icon unless it has one of its own.
class TRunApplication : public TRunApplicationMod {
public:
    // With a proof of the stored connection running, the login is shown at once and the proof's
    // outcome is read when it is needed; without one the connection is tested first.
    explicit TRunApplication(TStartupProof* proof = nullptr);
    ~TRunApplication() override;

    bool Run() override;
    bool TestConnection() override;
    bool ShowServerSet() override;
    bool ShowLogin() override;
    void CreateServerSetForm() override;
    void CreateLoginForm() override;

private:
    std::unique_ptr<TfrmServerSet> serverSetForm_;
    std::unique_ptr<TfrmLogin> loginForm_;
    TStartupProof* proof_;
    // The proof failed while the login was on screen.
    bool proofFailed_ = false;
};

// The program's icon, in the sizes it is packaged in.
QIcon ProgramIcon();

// Runs the program's event loop and returns its exit status; returns at once when the program
// was told to end before the loop began (a failed start of the main window).
int ExecProgram();
// Ends the program: at once while its event loop runs, otherwise as soon as ExecProgram is
// reached.
void EndProgram(int exitCode);
