#pragma once

#include "shell/core/GobalVariableUnit.h"

class TGobalVariableApp : public TGobalVariable {
public:
    // Reads the stored connection settings and builds both connection strings.
    TGobalVariableApp();
    void SetRegistryKeys() override;
};

// The one instance of the run; created by the program entry (and by tests).
extern TGobalVariableApp* GobalVariable;
