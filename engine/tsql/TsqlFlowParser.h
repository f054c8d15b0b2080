#pragma once

#include "engine/tsql/TsqlQueryParser.h"

#include <QHash>

#include <utility>
#include <vector>

// The batch's own statements: DECLARE, SET @v, SELECT @v =, IF, WHILE, BEGIN ... END, BREAK,
// CONTINUE, GOTO and labels, RETURN, PRINT and RAISERROR. Blocks and loops become a flat list of
// statements with jumps between them, which the session runs one after the other.

namespace kelvo::engine::tsql {

class FlowParser : public QueryParser {
protected:
    explicit FlowParser(TokenStream& stream) : QueryParser(stream) {}

    // Reads one statement of any kind onto the end of `out`.
    virtual void ParseStatement(std::vector<Statement>& out) = 0;

    // Reads a statement of the batch's own at the current token onto `out`; false, reading
    // nothing, at any other statement.
    bool ParseFlow(std::vector<Statement>& out);
    // A SELECT whose items assign variables: the statement that assigns them.
    static void MakeAssignment(Statement& s);
    // Points GOTO and RETURN at their statements once the whole batch is read.
    void FinishBatch(std::vector<Statement>& out);

private:
    struct Loop {
        int top = 0;
        std::vector<int> breaks;
    };

    void ParseDeclare();
    void ParseBody(std::vector<Statement>& out);
    Statement Jump(int line, int target = -1) const;

    std::vector<Loop> loops_;
    QHash<QString, int> labels_;               // lower-case label, its statement
    std::vector<std::pair<int, Token>> gotos_; // the jump, the label it names
    std::vector<int> returns_;
};

} // namespace kelvo::engine::tsql
