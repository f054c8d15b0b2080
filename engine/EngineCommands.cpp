/*
 * Runs the statements the engine handles itself by looking them up in a fixed table keyed by
 * statement kind and command name. RunCommand strips any qualifier from the object name and calls
 * the handler of the first entry that matches, passing the session's CommandContext.
 * Administrative entries first repack that context into the admin form. A statement with no
 * matching entry fails with SQL Server's own numbers. WithDatabase gives a handler a connection to
 * a named database, reusing the session's handle when the name is the current database.
 */
#include "engine/EngineCommands.h"

#include "engine/AdminCommands.h"
#include "engine/AttachCommands.h"
#include "engine/Database.h"

namespace kelvo::engine {
namespace {

// An empty name matches every statement of its kind, and the scan stops at the first match, so
// such an entry belongs after any named entry of the same kind.
struct Command {
    StatementKind kind;
    const char* name; // procedure or DBCC command; empty: any statement of the kind
    CommandHandler run;
};

// The administrator's commands take their own context.
void AdminCommand(const CommandContext& context, const TranslatedStatement& statement,
                  const Session::Sink& sink) {
    // The sink is passed through unchanged; the other fields are copied from the session's
    // context.
    RunAdminCommand(statement, {context.instance, context.current, context.handle,
                                context.transactionCount, context.busyTimeoutMs, sink});
}

// Every command the engine runs itself.
constexpr Command kCommands[] = {
    {StatementKind::Exec, "sp_attach_db", AttachDb},
    {StatementKind::Exec, "sp_attach_single_file_db", AttachSingleFileDb},
    {StatementKind::Exec, "sp_detach_db", DetachDb},
    {StatementKind::Dbcc, "CHECKPRIMARYFILE", CheckPrimaryFile},
    {StatementKind::Dbcc, "SHRINKFILE", ShrinkFile},
    {StatementKind::BackupLog, "", BackupLog},
    {StatementKind::BackupDatabase, "", AdminCommand},
    {StatementKind::RestoreDatabase, "", AdminCommand},
    {StatementKind::RestoreInfo, "", AdminCommand},
    {StatementKind::Dbcc, "CHECKDB", AdminCommand},
};

// "master..sp_attach_db" gives "sp_attach_db". A name with no dot has lastIndexOf -1, so mid(0)
// returns it whole.
QString CommandName(const TranslatedStatement& statement) {
    // master..sp_attach_db and dbo.sp_attach_db name the same procedure.
    return statement.objectName.mid(statement.objectName.lastIndexOf(QLatin1Char('.')) + 1);
}

} // namespace

// Any positive count refuses the statement. The statement text and line number go into error 226.
void RequireNoTransaction(int transactionCount, const QString& statement, int line) {
    if (transactionCount > 0)
        throw TsqlError(226,
                        QStringLiteral("%1 statement not allowed within multi-statement "
                                       "transaction.")
                            .arg(statement),
                        line);
}

void CommandContext::WithDatabase(
    const QString& name, const std::function<void(sqlite3*, const DatabaseEntry&)>& work) const {
    // The current database is matched ignoring case and reuses the session's handle, so work sees
    // that session's open transaction.
    if (name.compare(current.name, Qt::CaseInsensitive) == 0) {
        work(handle, current);
        return;
    }
    // Other databases are looked up in master and opened with the session's busy timeout. That
    // connection closes when db leaves scope after work returns, including when work throws.
    const std::optional<DatabaseEntry> entry = instance.Find(name);
    if (!entry)
        throw DatabaseMissing(name);
    HandlePtr db = OpenDatabase(entry->dataFile, entry->logFile, busyTimeoutMs);
    work(db.get(), *entry);
}

void RunCommand(const CommandContext& context, const TranslatedStatement& statement,
                const Session::Sink& sink) {
    const QString name = CommandName(statement);
    for (const Command& command : kCommands) {
        // `*command.name == '\0'` tests for an empty name, so such an entry matches any name.
        if (command.kind == statement.kind &&
            (*command.name == '\0' ||
             name.compare(QLatin1String(command.name), Qt::CaseInsensitive) == 0)) {
            command.run(context, statement, sink);
            return;
        }
    }
    // DBCC misses report the bare name in upper case; procedure misses report objectName as
    // written, qualifier included.
    if (statement.kind == StatementKind::Dbcc)
        throw TsqlError(2526,
                        QStringLiteral("Incorrect DBCC statement. DBCC %1 is not supported by "
                                       "this engine.")
                            .arg(name.toUpper()),
                        statement.line);
    throw TsqlError(
        2812, QStringLiteral("Could not find stored procedure '%1'.").arg(statement.objectName),
        statement.line);
}

} // namespace kelvo::engine
