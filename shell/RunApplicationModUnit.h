#pragma once

// The start-up sequence: test the stored connection, ask for server settings when it fails,
// then log in. Run returns whether the main window may open.
class TRunApplicationMod {
public:
    virtual ~TRunApplicationMod() = default;

    virtual bool Run();
    virtual bool TestConnection() = 0;
    virtual bool ShowServerSet() = 0;
    virtual bool ShowLogin() = 0;
    virtual void CreateServerSetForm() {}
    virtual void CreateLoginForm() {}
};
