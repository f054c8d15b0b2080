#pragma once

#include "data/AdoConnectionUnit.h"

// Holder of one shared connection.
class TAdoAC {
public:
    TAdoAC() = default;
    TADOConnection Connection;

    void ConnectLogin();
    void ConnectMaster();
};
