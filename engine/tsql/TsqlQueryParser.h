#pragma once

#include "engine/tsql/TsqlExpressionParser.h"

// SELECT with UNION and ORDER BY, and the tables a FROM clause names or joins.

namespace kelvo::engine::tsql {

class QueryParser : public ExpressionParser {
public:
    explicit QueryParser(TokenStream& stream);

protected:
    QueryPtr ParseQuery() final;
    // WITH (NOLOCK, ...) after a table name changes nothing here.
    void SkipTableHints();

private:
    SelectCore ParseCore();
    bool IsAliasToken(size_t ahead = 0) const;
    SelectItem ParseSelectItem();
    TableRefPtr ParseJoinedTable();
    TableRefPtr ParseTablePrimary();
    QString ParseTableAlias();
};

} // namespace kelvo::engine::tsql
