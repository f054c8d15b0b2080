#pragma once

#include "engine/tsql/TsqlParserCore.h"

// The statements that run a command rather than a query: EXEC, DBCC, BACKUP, RESTORE and SET.
// Their arguments are constants, kept as values in the statement's info.

namespace kelvo::engine::tsql {

class CommandParser : public ParserCore {
public:
    explicit CommandParser(TokenStream& stream);

    // After EXEC, or at a procedure called without it.
    void ParseExec(Statement& s);
    // At DBCC, BACKUP, RESTORE and SET.
    void ParseDbcc(Statement& s);
    void ParseBackup(Statement& s);
    void ParseRestore(Statement& s);
    void ParseSet(Statement& s);

private:
    bool AtArgument() const;
    QVariant ParseArgumentValue();
    void ParseOptionWords(QStringList& options);
    void ParseDevice(Statement& s);
};

} // namespace kelvo::engine::tsql
