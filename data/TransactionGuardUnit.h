#pragma once

#include "data/AdoConnectionUnit.h"

// Scope of one transaction on a connection. It begins one only when none is open, so an operation
// that guards its own statements can run inside a caller's transaction; an exception or an early
// return before Commit rolls back what this guard began.
class TTransactionGuard {
public:
    explicit TTransactionGuard(TADOConnection& connection);
    ~TTransactionGuard();
    TTransactionGuard(const TTransactionGuard&) = delete;
    TTransactionGuard& operator=(const TTransactionGuard&) = delete;

    // Commits what this guard began; throws EDatabaseError when the server refuses.
    void Commit();

private:
    TADOConnection& connection_;
    bool owns_ = false;
};
