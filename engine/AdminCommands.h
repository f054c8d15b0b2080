#pragma once

#include "engine/Instance.h"
#include "engine/Session.h"

struct sqlite3;

// The administrator's commands: BACKUP DATABASE, RESTORE DATABASE, RESTORE HEADERONLY,
// FILELISTONLY and VERIFYONLY, and DBCC CHECKDB, with SQL Server's messages and result shapes.

namespace kelvo::engine {

// What an administration command needs of the session that runs it.
struct AdminContext {
    const Instance& instance;
    const DatabaseEntry& current; // the session's database
    sqlite3* handle;              // the session's connection to it
    int transactionCount;
    int busyTimeoutMs;
    const Session::Sink& sink; // row sets and messages, progress messages as they happen
};

// Removes the copies that a BACKUP or RESTORE killed on the way left in folder; a copy that a
// live process still works on stays.
void RemoveStaleStagingFiles(const QString& folder);

// Runs the statement when it is one of these commands; false when it is not.
bool RunAdminCommand(const TranslatedStatement& statement, const AdminContext& context);

} // namespace kelvo::engine
