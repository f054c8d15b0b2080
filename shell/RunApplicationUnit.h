#pragma once

#include "shell/RunApplicationModUnit.h"

#include <memory>

class TfrmLogin;
class TfrmServerSet;

class TRunApplication : public TRunApplicationMod {
public:
    TRunApplication();
    ~TRunApplication() override;

    bool TestConnection() override;
    bool ShowServerSet() override;
    bool ShowLogin() override;
    void CreateServerSetForm() override;
    void CreateLoginForm() override;

private:
    std::unique_ptr<TfrmServerSet> serverSetForm_;
    std::unique_ptr<TfrmLogin> loginForm_;
};
