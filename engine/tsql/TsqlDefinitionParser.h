#pragma once

#include "engine/tsql/TsqlQueryParser.h"

// CREATE TABLE, CREATE INDEX, CREATE FUNCTION, CREATE DATABASE and DROP. A definition's
// expressions (defaults, checks) are full expressions, subqueries included.

namespace kelvo::engine::tsql {

class DefinitionParser : public QueryParser {
public:
    using QueryParser::QueryParser;

    // At CREATE.
    void ParseCreate(Statement& s);
    // At DROP; DROP TABLE a, b gives one statement per table.
    void ParseDrop(Statement& s, std::vector<Statement>& out);

private:
    void ParseCreateTable(Statement& s);
    ColumnDef ParseColumn();
    TableConstraint ParseTableConstraint();
    void ParseCreateIndex(Statement& s);
    void ParseIndexColumns(QStringList& columns, std::vector<bool>& descending);
    void SkipFileGroup();
    qint64 ParseSignedInteger();
    void ParseCreateFunction(Statement& s);
};

} // namespace kelvo::engine::tsql
