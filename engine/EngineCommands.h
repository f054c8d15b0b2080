#pragma once

#include "engine/Instance.h"
#include "engine/Session.h"

#include <functional>

// Statements the engine carries out itself rather than through a SQLite translation: system
// procedures, DBCC commands and backups. EngineCommands.cpp lists them all in one table; each
// family of commands lives in a unit of its own (AttachCommands for dbattach's).

namespace kelvo::engine {

// Fails with 226 inside a transaction: the statement changes files.
void RequireNoTransaction(int transactionCount, const QString& statement, int line);

// What a command may reach of the session that runs it.
struct CommandContext {
    const Instance& instance;
    sqlite3* handle; // the current database
    const DatabaseEntry& current;
    int transactionCount;
    int busyTimeoutMs;

    void RequireNoTransaction(const QString& statement, int line) const {
        engine::RequireNoTransaction(transactionCount, statement, line);
    }
    // Runs work on a database by name: the current one, or a connection of its own.
    void WithDatabase(const QString& name,
                      const std::function<void(sqlite3*, const DatabaseEntry&)>& work) const;
};

using CommandHandler = void (*)(const CommandContext&, const TranslatedStatement&,
                                const Session::Sink&);

// Runs an Exec, Dbcc or Backup statement. A command this engine does not have fails as on SQL
// Server: 2812 for a procedure, 2526 for DBCC.
void RunCommand(const CommandContext& context, const TranslatedStatement& statement,
                const Session::Sink& sink);

} // namespace kelvo::engine
