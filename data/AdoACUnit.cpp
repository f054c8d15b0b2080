#include "data/AdoACUnit.h"

#include "shell/GobalVariableAppUnit.h"

void TAdoAC::ConnectLogin() {
    GobalVariable->OpenLoginConnection(Connection);
}

void TAdoAC::ConnectMaster() {
    GobalVariable->OpenMasterConnection(Connection);
}
