#include "shell/core/GobalVariableAppUnit.h"

TGobalVariableApp* GobalVariable = nullptr;

TGobalVariableApp::TGobalVariableApp() {
    ConnectOK = false;
    // Virtual calls from a constructor reach this class's overrides, which is the intent here.
    TGobalVariableApp::SetRegistryKeys();
    LoadServerSettings();
    TGobalVariable::CreateConnections();
}

void TGobalVariableApp::SetRegistryKeys() {
    ProductKey = QStringLiteral("Kelvo客户管理");
    RegistryRoot = QStringLiteral("SoftWare\\Pandrel\\") + ProductKey + QStringLiteral("\\");
    ServerSetKey = RegistryRoot + QStringLiteral("ServerSet\\");
}
