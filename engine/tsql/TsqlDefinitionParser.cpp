/*
 * Recursive-descent parsing of SQL Server DDL on the base parser's token stream. CREATE branches
 * on its second word to a table, database or function form, and anything else is read as an index;
 * DROP adds to the output list either one database statement or one statement per table named.
 * Each method consumes tokens through Peek, Advance and the Accept/Expect/Is helpers, rejects
 * unexpected tokens with Fail, and fills the Statement it is handed, so the methods share only the
 * parser's token position.
 */
#include "engine/tsql/TsqlDefinitionParser.h"

namespace kelvo::engine::tsql {

void DefinitionParser::ParseCreate(Statement& s) {
    Advance();
    if (IsWord("TABLE")) {
        ParseCreateTable(s);
    } else if (IsWord("DATABASE")) {
        // The outer Advance consumed CREATE; this one consumes DATABASE, which IsWord only peeked.
        Advance();
        s.kind = StatementKind::CreateDatabase;
        s.info.objectName = ParseName();
    } else if (IsWord("FUNCTION")) {
        ParseCreateFunction(s);
    } else {
        ParseCreateIndex(s);
    }
}

void DefinitionParser::ParseCreateTable(Statement& s) {
    Advance();
    s.kind = StatementKind::CreateTable;
    s.createTable = std::make_unique<CreateTableStmt>();
    CreateTableStmt& table = *s.createTable;
    table.table = ParseObjectName();
    ExpectSymbol("(");
    // Each comma-separated item is a table constraint when it opens with one of the four
    // constraint words, and a column definition otherwise.
    do {
        if (IsSymbol(")"))
            break; // SQL Server accepts a comma before the closing bracket
        if (IsWord("CONSTRAINT") || IsWord("PRIMARY") || IsWord("UNIQUE") || IsWord("CHECK"))
            table.constraints.push_back(ParseTableConstraint());
        else
            table.columns.push_back(ParseColumn());
    } while (AcceptSymbol(","));
    ExpectSymbol(")");
    SkipFileGroup();
}

ColumnDef DefinitionParser::ParseColumn() {
    ColumnDef column;
    // The line is taken from the column's name token before it is consumed.
    column.line = Peek().line;
    column.name = ParseName();
    column.type = ParseType(true);
    // Column options may come in any order and may repeat, with a later NULL or NOT NULL
    // overriding an earlier one; the loop ends only when the next token starts no option.
    while (true) {
        if (AcceptWord("IDENTITY")) {
            column.identity = true;
            if (AcceptSymbol("(")) {
                column.seed = ParseSignedInteger();
                ExpectSymbol(",");
                column.increment = ParseSignedInteger();
                ExpectSymbol(")");
            }
        } else if (IsWord("NOT") && IsWord("NULL", 1)) {
            Advance();
            Advance();
            column.notNull = true;
        } else if (AcceptWord("NULL")) {
            column.notNull = false;
        } else if (IsWord("COLLATE")) {
            Advance();
            // Every text column compares case-insensitively; a case-sensitive collation
            // would silently mean something else.
            if (!IsNameToken() || !Peek().upper.contains(QLatin1String("_CI")))
                Fail();
            Advance();
        } else {
            // A constraint name is kept only as keyName for PRIMARY KEY or UNIQUE; after DEFAULT
            // or CHECK it is dropped, and a name followed by no constraint word fails.
            const bool named = AcceptWord("CONSTRAINT");
            const QString name = named ? ParseName() : QString();
            if (AcceptWord("DEFAULT")) {
                // The default is read at additive level, so a comparison or logical operator after
                // it is left for the option loop.
                column.defaultValue = Value(ParseAdditive());
            } else if (AcceptWord("PRIMARY")) {
                ExpectWord("KEY");
                if (!AcceptWord("CLUSTERED"))
                    AcceptWord("NONCLUSTERED");
                column.primaryKey = true;
                column.keyName = name;
            } else if (AcceptWord("UNIQUE")) {
                if (!AcceptWord("CLUSTERED"))
                    AcceptWord("NONCLUSTERED");
                column.unique = true;
                column.keyName = name;
            } else if (AcceptWord("CHECK")) {
                ExpectSymbol("(");
                column.checks.push_back(ParseCondition());
                ExpectSymbol(")");
            } else if (named) {
                Fail();
            } else {
                // Any other token, usually a comma or the closing bracket, ends the column and is
                // left for ParseCreateTable.
                return column;
            }
        }
    }
}

TableConstraint DefinitionParser::ParseTableConstraint() {
    TableConstraint constraint;
    constraint.line = Peek().line;
    if (AcceptWord("CONSTRAINT"))
        constraint.name = ParseName();
    if (AcceptWord("PRIMARY")) {
        ExpectWord("KEY");
        constraint.kind = TableConstraint::Kind::PrimaryKey;
    } else if (AcceptWord("UNIQUE")) {
        constraint.kind = TableConstraint::Kind::Unique;
    } else if (AcceptWord("CHECK")) {
        constraint.kind = TableConstraint::Kind::Check;
        ExpectSymbol("(");
        constraint.check = ParseCondition();
        ExpectSymbol(")");
        // A CHECK constraint has no clustering word, column list or filegroup, so it returns here.
        return constraint;
    } else {
        Fail();
    }
    if (!AcceptWord("CLUSTERED"))
        AcceptWord("NONCLUSTERED");
    ParseIndexColumns(constraint.columns, constraint.descending);
    SkipFileGroup();
    return constraint;
}

void DefinitionParser::ParseCreateIndex(Statement& s) {
    s.kind = StatementKind::CreateIndex;
    s.createIndex = std::make_unique<CreateIndexStmt>();
    CreateIndexStmt& index = *s.createIndex;
    // ParseCreate already consumed CREATE, so the next token here is UNIQUE, CLUSTERED,
    // NONCLUSTERED or INDEX; any other word fails at ExpectWord.
    index.unique = AcceptWord("UNIQUE");
    if (!AcceptWord("CLUSTERED"))
        AcceptWord("NONCLUSTERED");
    ExpectWord("INDEX");
    index.name = ParseName();
    ExpectWord("ON");
    index.table = ParseObjectName();
    ParseIndexColumns(index.columns, index.descending);
    SkipFileGroup();
}

void DefinitionParser::ParseIndexColumns(QStringList& columns, std::vector<bool>& descending) {
    ExpectSymbol("(");
    do {
        columns << ParseName();
        const bool desc = AcceptWord("DESC");
        if (!desc)
            AcceptWord("ASC");
        // One flag is pushed per name, keeping columns and descending the same length and in step
        // by position.
        descending.push_back(desc);
    } while (AcceptSymbol(","));
    ExpectSymbol(")");
}

void DefinitionParser::SkipFileGroup() {
    // Each clause must name a bracketed filegroup or the word PRIMARY; several ON or TEXTIMAGE_ON
    // clauses in a row are all consumed.
    while (IsWord("ON") || IsWord("TEXTIMAGE_ON")) {
        Advance();
        if (Peek().kind != TokenKind::QuotedName && !IsWord("PRIMARY"))
            Fail();
        Advance();
    }
}

qint64 DefinitionParser::ParseSignedInteger() {
    // A minus sign arrives as its own symbol token, so IDENTITY(-1, 1) reads the sign first and
    // negates the number after it.
    const bool negative = AcceptSymbol("-");
    const Token& token = Peek();
    bool ok = false;
    const qint64 value = token.text.toLongLong(&ok);
    if (token.kind != TokenKind::Number || !ok)
        Fail();
    Advance();
    return negative ? -value : value;
}

// The body stays opaque: the engine implements the function natively.
void DefinitionParser::ParseCreateFunction(Statement& s) {
    Advance();
    s.kind = StatementKind::CreateFunction;
    const ObjectName name = ParseObjectName();
    s.info.objectName = name.name;
    ExpectSymbol("(");
    // The parameter list is skipped by bracket depth, so brackets nested inside it, such as in
    // decimal(10,2), do not end it early.
    int depth = 1;
    while (depth > 0) {
        if (Peek().kind == TokenKind::End)
            Fail();
        if (IsSymbol("("))
            ++depth;
        else if (IsSymbol(")"))
            --depth;
        Advance();
    }
    ExpectWord("RETURNS");
    // The return type is skipped up to AS BEGIN; a BEGIN without AS before it, or the end of
    // input, fails.
    while (!(IsWord("AS") && IsWord("BEGIN", 1))) {
        if (Peek().kind == TokenKind::End || IsWord("BEGIN"))
            Fail();
        Advance();
    }
    Advance();
    Advance();
    depth = 1;
    while (depth > 0) {
        if (Peek().kind == TokenKind::End)
            Fail();
        // CASE is counted with BEGIN because a CASE expression also closes with END: in BEGIN
        // RETURN CASE WHEN x THEN 1 END END the depth goes 1, 2, 1, 0.
        if (IsWord("BEGIN") || IsWord("CASE"))
            ++depth;
        else if (IsWord("END"))
            --depth;
        Advance();
    }
}

void DefinitionParser::ParseDrop(Statement& s, std::vector<Statement>& out) {
    Advance();
    if (AcceptWord("DATABASE")) {
        s.kind = StatementKind::DropDatabase;
        s.info.objectName = ParseName();
        // DROP DATABASE moves the statement itself into the list; DROP TABLE below leaves s unused
        // and emits a new statement per table, carrying over only its line.
        out.push_back(std::move(s));
        return;
    }
    ExpectWord("TABLE");
    do {
        Statement drop;
        drop.kind = StatementKind::DropTable;
        drop.line = s.line;
        drop.dropTable = ParseObjectName();
        out.push_back(std::move(drop));
    } while (AcceptSymbol(","));
}

} // namespace kelvo::engine::tsql
