#include "tests/support/TempSettings.h"

#include "shell/core/RegistryUnit.h"

TTempSettings::TTempSettings()
    : saved_(qgetenv("XDG_CONFIG_HOME")), hadSaved_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
}

TTempSettings::~TTempSettings() {
    if (hadSaved_)
        qputenv("XDG_CONFIG_HOME", saved_);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

QString TTempSettings::RegistryFile() const {
    return RegistryFilePath();
}
