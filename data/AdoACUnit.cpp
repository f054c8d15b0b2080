#include "data/AdoACUnit.h"

#include "shell/core/GobalVariableAppUnit.h"

void TAdoAC::ConnectLogin() {
    GobalVariable->OpenLoginConnection(Connection);
}

void TAdoAC::ConnectMaster() {
    GobalVariable->OpenMasterConnection(Connection);
}
