#include "engine/tsql/TsqlQueryParser.h"

namespace kelvo::engine::tsql {

QueryParser::QueryParser(TokenStream& stream) : ExpressionParser(stream) {}

QueryPtr QueryParser::ParseQuery() {
    const Nesting nesting(*this);
    auto query = std::make_unique<Query>();
    query->cores.push_back(ParseCore());
    while (AcceptWord("UNION")) {
        query->unionAll.push_back(AcceptWord("ALL"));
        query->cores.push_back(ParseCore());
    }
    if (AcceptWord("ORDER")) {
        ExpectWord("BY");
        do {
            OrderItem item;
            item.expr = ParseValue();
            item.descending = AcceptWord("DESC");
            if (!item.descending)
                AcceptWord("ASC");
            query->orderBy.push_back(std::move(item));
        } while (AcceptSymbol(","));
    }
    return query;
}

SelectCore QueryParser::ParseCore() {
    SelectCore core;
    ExpectWord("SELECT");
    if (AcceptWord("DISTINCT"))
        core.distinct = true;
    else
        AcceptWord("ALL");
    if (AcceptWord("TOP")) {
        if (AcceptSymbol("(")) {
            core.top = ParseValue();
            ExpectSymbol(")");
        } else {
            if (Peek().kind != TokenKind::Number)
                Fail();
            core.top = ParsePrimary();
        }
        if (IsWord("PERCENT") || (IsWord("WITH") && IsWord("TIES", 1)))
            Fail();
    }
    do {
        AssignedVariable assigned;
        if (Peek().kind == TokenKind::Variable && !Peek().text.startsWith(QLatin1String("@@")) &&
            IsSymbol("=", 1)) {
            assigned.type = VariableType(Peek());
            assigned.name = Advance().text;
            Advance();
            SelectItem item;
            item.expr = ParseValue();
            core.items.push_back(std::move(item));
        } else {
            core.items.push_back(ParseSelectItem());
        }
        if (!assigned.name.isEmpty() || !core.assigned.empty()) {
            core.assigned.resize(core.items.size() - 1);
            core.assigned.push_back(std::move(assigned));
        }
    } while (AcceptSymbol(","));
    if (IsWord("INTO"))
        Fail();
    if (AcceptWord("FROM")) {
        do {
            core.from.push_back(ParseJoinedTable());
        } while (AcceptSymbol(","));
    }
    if (AcceptWord("WHERE"))
        core.where = ParseCondition();
    if (AcceptWord("GROUP")) {
        ExpectWord("BY");
        if (IsWord("ALL"))
            Fail();
        do {
            core.groupBy.push_back(ParseValue());
        } while (AcceptSymbol(","));
    }
    if (AcceptWord("HAVING"))
        core.having = ParseCondition();
    return core;
}

bool QueryParser::IsAliasToken(size_t ahead) const {
    const TokenKind kind = Peek(ahead).kind;
    return IsNameToken(ahead) || kind == TokenKind::String || kind == TokenKind::NString;
}

SelectItem QueryParser::ParseSelectItem() {
    SelectItem item;
    if (AcceptSymbol("*"))
        return item;

    // t.* and owner.t.*
    size_t ahead = 0;
    while (IsNameToken(ahead) && IsSymbol(".", ahead + 1)) {
        if (IsSymbol("*", ahead + 2)) {
            while (!IsSymbol("*")) {
                if (IsSymbol("."))
                    Advance();
                else
                    item.starQualifier << Advance().text;
            }
            Advance();
            return item;
        }
        ahead += 2;
    }
    if (IsAliasToken() && IsSymbol("=", 1)) {
        item.alias = Advance().text;
        item.hasAlias = true;
        Advance();
        item.expr = ParseValue();
        return item;
    }
    item.expr = ParseValue();
    if (AcceptWord("AS")) {
        if (!IsAliasToken())
            Fail();
        item.alias = Advance().text;
        item.hasAlias = true;
    } else if (IsAliasToken()) {
        item.alias = Advance().text;
        item.hasAlias = true;
    }
    return item;
}

TableRefPtr QueryParser::ParseJoinedTable() {
    // Each join nests the tables before it one level deeper.
    Nesting nesting(*this);
    TableRefPtr left = ParseTablePrimary();
    while (true) {
        JoinKind kind;
        const int line = Peek().line;
        if (AcceptWord("JOIN")) {
            kind = JoinKind::Inner;
        } else if (AcceptWord("INNER")) {
            ExpectWord("JOIN");
            kind = JoinKind::Inner;
        } else if (IsWord("LEFT") || IsWord("RIGHT") || IsWord("FULL")) {
            kind = IsWord("LEFT")    ? JoinKind::Left
                   : IsWord("RIGHT") ? JoinKind::Right
                                     : JoinKind::Full;
            Advance();
            AcceptWord("OUTER");
            ExpectWord("JOIN");
        } else if (AcceptWord("CROSS")) {
            ExpectWord("JOIN");
            kind = JoinKind::Cross;
        } else {
            return left;
        }
        nesting.Deeper();
        auto join = std::make_unique<TableRef>();
        join->kind = TableRef::Kind::Join;
        join->join = kind;
        join->line = line;
        join->left = std::move(left);
        join->right = ParseTablePrimary();
        if (kind != JoinKind::Cross) {
            ExpectWord("ON");
            join->on = ParseCondition();
        }
        left = std::move(join);
    }
}

TableRefPtr QueryParser::ParseTablePrimary() {
    auto ref = std::make_unique<TableRef>();
    ref->line = Peek().line;
    if (IsSymbol("(")) {
        Advance();
        if (!IsWord("SELECT")) {
            TableRefPtr inner = ParseJoinedTable();
            ExpectSymbol(")");
            return inner;
        }
        ref->kind = TableRef::Kind::Derived;
        ref->query = ParseQuery();
        ExpectSymbol(")");
        ref->alias = ParseTableAlias();
        if (ref->alias.isEmpty())
            Fail(); // a derived table needs a name
        return ref;
    }
    ref->table = ParseObjectName();
    ref->alias = ParseTableAlias();
    SkipTableHints();
    return ref;
}

QString QueryParser::ParseTableAlias() {
    if (AcceptWord("AS"))
        return ParseName();
    if (IsNameToken())
        return Advance().text;
    return QString();
}

void QueryParser::SkipTableHints() {
    if (!IsWord("WITH") || !IsSymbol("(", 1))
        return;
    Advance();
    Advance();
    do {
        if (Peek().kind != TokenKind::Word)
            Fail();
        Advance();
    } while (AcceptSymbol(","));
    ExpectSymbol(")");
}

} // namespace kelvo::engine::tsql
