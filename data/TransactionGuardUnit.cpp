#include "data/TransactionGuardUnit.h"

#include <QtGlobal>

TTransactionGuard::TTransactionGuard(TADOConnection& connection) : connection_(connection) {
    if (!connection_.InTransaction()) {
        connection_.BeginTrans();
        owns_ = true;
    }
}

TTransactionGuard::~TTransactionGuard() {
    if (!owns_)
        return;
    try {
        connection_.RollbackTrans();
    } catch (const EDatabaseError& e) {
        // The connection is gone; the server drops the open transaction with it.
        qWarning("rollback failed: %s", qPrintable(e.Message()));
    }
}

void TTransactionGuard::Commit() {
    if (!owns_)
        return;
    owns_ = false;
    connection_.CommitTrans();
}
