#include "engine/tsql/TsqlParser.h"

#include "engine/tsql/TsqlParserCore.h"

#include <QSet>

namespace kelvo::engine::tsql {
namespace {

bool IsAggregate(const QString& upper) {
    return upper == QLatin1String("COUNT") || upper == QLatin1String("SUM") ||
           upper == QLatin1String("AVG") || upper == QLatin1String("MIN") ||
           upper == QLatin1String("MAX");
}

// Reserved words that are also built-in function names.
bool IsReservedFunction(const QString& upper) {
    return upper == QLatin1String("LEFT") || upper == QLatin1String("RIGHT") ||
           upper == QLatin1String("COALESCE") || upper == QLatin1String("NULLIF");
}

class Parser : public ParserCore {
public:
    explicit Parser(TokenStream& stream) : ParserCore(stream) {}

    std::vector<Statement> Batch() {
        std::vector<Statement> statements;
        while (true) {
            while (AcceptSymbol(";")) {
            }
            if (Peek().kind == TokenKind::End)
                return statements;
            ParseStatement(statements);
        }
    }

private:
    // ---- statements ----

    void ParseStatement(std::vector<Statement>& out) {
        Statement s;
        s.line = Peek().line;
        const Token& first = Peek();
        if (first.kind != TokenKind::Word)
            Fail();
        const QString& word = first.upper;
        if (word == QLatin1String("SELECT")) {
            s.kind = StatementKind::Select;
            s.query = ParseQuery();
        } else if (word == QLatin1String("INSERT")) {
            ParseInsert(s);
        } else if (word == QLatin1String("UPDATE")) {
            ParseUpdate(s);
        } else if (word == QLatin1String("DELETE")) {
            ParseDelete(s);
        } else if (word == QLatin1String("CREATE")) {
            ParseCreate(s);
        } else if (word == QLatin1String("DROP")) {
            ParseDrop(s, out);
            return;
        } else if (word == QLatin1String("BEGIN")) {
            Advance();
            if (!IsWord("TRAN") && !IsWord("TRANSACTION"))
                Fail();
            Advance();
            if (IsNameToken())
                Advance();
            s.kind = StatementKind::Begin;
        } else if (word == QLatin1String("COMMIT") || word == QLatin1String("ROLLBACK")) {
            Advance();
            s.kind =
                word == QLatin1String("COMMIT") ? StatementKind::Commit : StatementKind::Rollback;
            if (AcceptWord("TRAN") || AcceptWord("TRANSACTION")) {
                if (IsNameToken())
                    Advance();
            } else {
                AcceptWord("WORK");
            }
        } else if (word == QLatin1String("USE")) {
            Advance();
            s.kind = StatementKind::Use;
            s.info.objectName = ParseName();
        } else if (word == QLatin1String("EXEC") || word == QLatin1String("EXECUTE")) {
            Advance();
            ParseExec(s);
        } else if (word == QLatin1String("DBCC")) {
            ParseDbcc(s);
        } else if (word == QLatin1String("BACKUP")) {
            ParseBackup(s);
        } else if (word == QLatin1String("RESTORE")) {
            ParseRestore(s);
        } else if (word == QLatin1String("SET")) {
            ParseSet(s);
        } else if (out.empty() && !IsReservedWord(word)) {
            // A procedure may be called without EXEC as the first statement of a batch.
            ParseExec(s);
        } else {
            Fail();
        }
        out.push_back(std::move(s));
    }

    void ParseInsert(Statement& s) {
        Advance();
        s.kind = StatementKind::Insert;
        s.insert = std::make_unique<InsertStmt>();
        InsertStmt& insert = *s.insert;
        AcceptWord("INTO");
        insert.table = ParseObjectName();
        if (IsSymbol("(") && !IsWord("SELECT", 1)) {
            Advance();
            do {
                insert.columns << ParseName();
            } while (AcceptSymbol(","));
            ExpectSymbol(")");
        }
        if (AcceptWord("VALUES")) {
            do {
                ExpectSymbol("(");
                std::vector<ExprPtr> row;
                do {
                    row.push_back(ParseValue());
                } while (AcceptSymbol(","));
                ExpectSymbol(")");
                insert.rows.push_back(std::move(row));
            } while (AcceptSymbol(","));
        } else if (IsWord("SELECT")) {
            insert.query = ParseQuery();
        } else if (AcceptWord("DEFAULT")) {
            ExpectWord("VALUES");
            insert.defaultValues = true;
        } else {
            Fail();
        }
    }

    void SkipTableHints() {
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

    void ParseUpdate(Statement& s) {
        Advance();
        s.kind = StatementKind::Update;
        s.update = std::make_unique<UpdateStmt>();
        UpdateStmt& update = *s.update;
        update.table = ParseObjectName();
        SkipTableHints();
        ExpectWord("SET");
        do {
            Assignment assignment;
            assignment.column = ParseName();
            while (IsSymbol(".")) {
                Advance();
                assignment.column = ParseName();
            }
            ExpectSymbol("=");
            assignment.value = ParseValue();
            update.assignments.push_back(std::move(assignment));
        } while (AcceptSymbol(","));
        if (AcceptWord("WHERE"))
            update.where = ParseCondition();
    }

    void ParseDelete(Statement& s) {
        Advance();
        s.kind = StatementKind::Delete;
        s.del = std::make_unique<DeleteStmt>();
        AcceptWord("FROM");
        s.del->table = ParseObjectName();
        SkipTableHints();
        if (AcceptWord("WHERE"))
            s.del->where = ParseCondition();
    }

    void SkipFileGroup() {
        while (IsWord("ON") || IsWord("TEXTIMAGE_ON")) {
            Advance();
            if (Peek().kind != TokenKind::QuotedName && !IsWord("PRIMARY"))
                Fail();
            Advance();
        }
    }

    void ParseCreate(Statement& s) {
        Advance();
        if (IsWord("TABLE")) {
            ParseCreateTable(s);
        } else if (IsWord("DATABASE")) {
            Advance();
            s.kind = StatementKind::CreateDatabase;
            s.info.objectName = ParseName();
        } else if (IsWord("FUNCTION")) {
            ParseCreateFunction(s);
        } else {
            ParseCreateIndex(s);
        }
    }

    qint64 ParseSignedInteger() {
        const bool negative = AcceptSymbol("-");
        const Token& token = Peek();
        bool ok = false;
        const qint64 value = token.text.toLongLong(&ok);
        if (token.kind != TokenKind::Number || !ok)
            Fail();
        Advance();
        return negative ? -value : value;
    }

    void ParseIndexColumns(QStringList& columns, std::vector<bool>& descending) {
        ExpectSymbol("(");
        do {
            columns << ParseName();
            const bool desc = AcceptWord("DESC");
            if (!desc)
                AcceptWord("ASC");
            descending.push_back(desc);
        } while (AcceptSymbol(","));
        ExpectSymbol(")");
    }

    void ParseCreateTable(Statement& s) {
        Advance();
        s.kind = StatementKind::CreateTable;
        s.createTable = std::make_unique<CreateTableStmt>();
        CreateTableStmt& table = *s.createTable;
        table.table = ParseObjectName();
        ExpectSymbol("(");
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

    ColumnDef ParseColumn() {
        ColumnDef column;
        column.line = Peek().line;
        column.name = ParseName();
        column.type = ParseType(true);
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
                const bool named = AcceptWord("CONSTRAINT");
                const QString name = named ? ParseName() : QString();
                if (AcceptWord("DEFAULT")) {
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
                    return column;
                }
            }
        }
    }

    TableConstraint ParseTableConstraint() {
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

    void ParseCreateIndex(Statement& s) {
        s.kind = StatementKind::CreateIndex;
        s.createIndex = std::make_unique<CreateIndexStmt>();
        CreateIndexStmt& index = *s.createIndex;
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

    // The body stays opaque: the engine implements the function natively.
    void ParseCreateFunction(Statement& s) {
        Advance();
        s.kind = StatementKind::CreateFunction;
        const ObjectName name = ParseObjectName();
        s.info.objectName = name.name;
        ExpectSymbol("(");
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
            if (IsWord("BEGIN") || IsWord("CASE"))
                ++depth;
            else if (IsWord("END"))
                --depth;
            Advance();
        }
    }

    void ParseDrop(Statement& s, std::vector<Statement>& out) {
        Advance();
        if (AcceptWord("DATABASE")) {
            s.kind = StatementKind::DropDatabase;
            s.info.objectName = ParseName();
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

    QVariant ParseArgumentValue() {
        const Token& token = Peek();
        if (token.kind == TokenKind::String || token.kind == TokenKind::NString ||
            token.kind == TokenKind::QuotedName) {
            return Advance().text;
        }
        if (token.kind == TokenKind::Word && token.upper == QLatin1String("NULL")) {
            Advance();
            return QVariant();
        }
        if (token.kind == TokenKind::Word && !IsReservedWord(token.upper))
            return Advance().text; // a bare name passes as a string, as in SQL Server
        const bool negative = AcceptSymbol("-");
        const Token& number = Peek();
        if (number.kind != TokenKind::Number)
            Fail();
        Advance();
        bool ok = false;
        const qlonglong integer = number.text.toLongLong(&ok);
        if (ok)
            return negative ? -integer : integer;
        const double value = number.text.toDouble(&ok);
        if (!ok)
            FailAtPrevious();
        return negative ? -value : value;
    }

    bool AtArgument() const {
        const Token& token = Peek();
        switch (token.kind) {
        case TokenKind::String:
        case TokenKind::NString:
        case TokenKind::QuotedName:
        case TokenKind::Number:
        case TokenKind::Variable:
            return true;
        case TokenKind::Word:
            return token.upper == QLatin1String("NULL") || !IsReservedWord(token.upper);
        case TokenKind::Symbol:
            return token.text == QLatin1String("-");
        default:
            return false;
        }
    }

    void ParseExec(Statement& s) {
        s.kind = StatementKind::Exec;
        s.info.objectName = ParseObjectName().name;
        if (!AtArgument())
            return;
        do {
            if (Peek().kind == TokenKind::Variable) {
                if (!IsSymbol("=", 1))
                    throw TsqlError(
                        137,
                        QStringLiteral("Must declare the scalar variable \"%1\".").arg(Peek().text),
                        Peek().line);
                const QString name = Advance().text.mid(1);
                Advance();
                s.info.namedArguments.append({name, ParseArgumentValue()});
            } else {
                s.info.arguments.append(ParseArgumentValue());
            }
            if (IsWord("OUTPUT") || IsWord("OUT"))
                Fail();
        } while (AcceptSymbol(","));
    }

    void ParseDbcc(Statement& s) {
        Advance();
        s.kind = StatementKind::Dbcc;
        if (Peek().kind != TokenKind::Word)
            Fail();
        s.info.objectName = Advance().upper;
        if (AcceptSymbol("(")) {
            if (!IsSymbol(")")) {
                do {
                    s.info.arguments.append(ParseArgumentValue());
                } while (AcceptSymbol(","));
            }
            ExpectSymbol(")");
        }
        if (AcceptWord("WITH"))
            ParseOptionWords(s.info.options);
    }

    void ParseOptionWords(QStringList& options) {
        do {
            if (Peek().kind != TokenKind::Word)
                Fail();
            options << Advance().upper;
        } while (AcceptSymbol(","));
    }

    void ParseBackup(Statement& s) {
        Advance();
        if (AcceptWord("DATABASE")) {
            s.kind = StatementKind::BackupDatabase;
            s.info.objectName = ParseName();
            ExpectWord("TO");
            ParseDevice(s);
            return;
        }
        ExpectWord("LOG");
        s.kind = StatementKind::BackupLog;
        s.info.objectName = ParseName();
        ExpectWord("WITH");
        ParseOptionWords(s.info.options);
    }

    void ParseRestore(Statement& s) {
        Advance();
        if (AcceptWord("DATABASE")) {
            s.kind = StatementKind::RestoreDatabase;
            s.info.objectName = ParseName();
        } else if (IsWord("HEADERONLY") || IsWord("FILELISTONLY") || IsWord("VERIFYONLY")) {
            s.kind = StatementKind::RestoreInfo;
            s.info.objectName = Advance().upper;
        } else {
            Fail();
        }
        ExpectWord("FROM");
        ParseDevice(s);
    }

    // DISK = 'path' [WITH option [, option]...], an option a word or word = value.
    void ParseDevice(Statement& s) {
        ExpectWord("DISK");
        ExpectSymbol("=");
        if (Peek().kind != TokenKind::String && Peek().kind != TokenKind::NString)
            Fail();
        s.info.arguments.append(Advance().text);
        if (!AcceptWord("WITH"))
            return;
        do {
            if (Peek().kind != TokenKind::Word)
                Fail();
            const QString name = Advance().upper;
            if (AcceptSymbol("="))
                s.info.namedArguments.append({name, ParseArgumentValue()});
            else
                s.info.options << name;
        } while (AcceptSymbol(","));
    }

    // SET options are accepted where they keep the semantics this engine has.
    void ParseSet(Statement& s) {
        Advance();
        s.kind = StatementKind::SetOption;
        if (Peek().kind != TokenKind::Word)
            Fail();
        const QString option = Advance().upper;
        s.info.objectName = option;
        if (option == QLatin1String("IDENTITY_INSERT")) {
            s.info.options << ParseObjectName().name;
        } else if (option == QLatin1String("DATEFORMAT")) {
            // Date texts are read year first; other orders would change what they mean.
            if (!IsWord("YMD"))
                Fail();
            s.info.options << Advance().upper;
            return;
        } else {
            static const QSet<QString> any = {
                QStringLiteral("NOCOUNT"),       QStringLiteral("XACT_ABORT"),
                QStringLiteral("ANSI_WARNINGS"), QStringLiteral("ARITHABORT"),
                QStringLiteral("ANSI_PADDING"),
            };
            static const QSet<QString> onOnly = {
                QStringLiteral("ANSI_NULLS"),
                QStringLiteral("QUOTED_IDENTIFIER"),
                QStringLiteral("CONCAT_NULL_YIELDS_NULL"),
                QStringLiteral("ANSI_NULL_DFLT_ON"),
            };
            static const QSet<QString> offOnly = {
                QStringLiteral("IMPLICIT_TRANSACTIONS"),
                QStringLiteral("NUMERIC_ROUNDABORT"),
            };
            if (!any.contains(option) && !onOnly.contains(option) && !offOnly.contains(option))
                FailAtPrevious();
            if ((onOnly.contains(option) && !IsWord("ON")) ||
                (offOnly.contains(option) && !IsWord("OFF")))
                Fail();
        }
        if (!IsWord("ON") && !IsWord("OFF"))
            Fail();
        s.info.options << Advance().upper;
    }

    // ---- queries ----

    QueryPtr ParseQuery() {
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

    SelectCore ParseCore() {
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
            core.items.push_back(ParseSelectItem());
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

    bool IsAliasToken(size_t ahead = 0) const {
        const TokenKind kind = Peek(ahead).kind;
        return IsNameToken(ahead) || kind == TokenKind::String || kind == TokenKind::NString;
    }

    SelectItem ParseSelectItem() {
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

    TableRefPtr ParseJoinedTable() {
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

    TableRefPtr ParseTablePrimary() {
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

    QString ParseTableAlias() {
        if (AcceptWord("AS"))
            return ParseName();
        if (IsNameToken())
            return Advance().text;
        return QString();
    }

    // ---- expressions ----

    ExprPtr Make(ExprKind kind, int line) {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->line = line;
        return e;
    }

    static bool IsBoolean(const Expr& e) {
        switch (e.kind) {
        case ExprKind::Compare:
        case ExprKind::And:
        case ExprKind::Or:
        case ExprKind::Not:
        case ExprKind::IsNull:
        case ExprKind::Like:
        case ExprKind::Between:
        case ExprKind::InList:
        case ExprKind::InQuery:
        case ExprKind::Exists:
            return true;
        default:
            return false;
        }
    }

    // Where SQL Server expects a condition, a plain value is an error, not a truth value.
    ExprPtr Condition(ExprPtr e) {
        if (!IsBoolean(*e)) {
            const Token& near = Previous();
            throw TsqlError(4145,
                            QStringLiteral("An expression of non-boolean type specified in a "
                                           "context where a condition is expected, near '%1'.")
                                .arg(near.text),
                            near.line);
        }
        return e;
    }

    // And a condition is no value.
    ExprPtr Value(ExprPtr e) {
        if (IsBoolean(*e)) {
            static const char* const names[] = {"",     "AND",     "OR", "NOT", "IS",
                                                "LIKE", "BETWEEN", "IN", "IN",  "EXISTS"};
            const int index = static_cast<int>(e->kind) - static_cast<int>(ExprKind::Compare);
            const QString near =
                e->kind == ExprKind::Compare ? e->text : QString::fromLatin1(names[index]);
            throw TsqlError(102, QStringLiteral("Incorrect syntax near '%1'.").arg(near), e->line);
        }
        return e;
    }

    ExprPtr ParseCondition() { return Condition(ParseOr()); }
    ExprPtr ParseValue() { return Value(ParseOr()); }

    ExprPtr ParseOr() {
        ExprPtr left = ParseAnd();
        while (IsWord("OR")) {
            const int line = Advance().line;
            ExprPtr e = Make(ExprKind::Or, line);
            e->args.push_back(Condition(std::move(left)));
            e->args.push_back(Condition(ParseAnd()));
            left = std::move(e);
        }
        return left;
    }

    ExprPtr ParseAnd() {
        ExprPtr left = ParseNot();
        while (IsWord("AND")) {
            const int line = Advance().line;
            ExprPtr e = Make(ExprKind::And, line);
            e->args.push_back(Condition(std::move(left)));
            e->args.push_back(Condition(ParseNot()));
            left = std::move(e);
        }
        return left;
    }

    ExprPtr ParseNot() {
        if (IsWord("NOT")) {
            const int line = Advance().line;
            ExprPtr e = Make(ExprKind::Not, line);
            e->args.push_back(Condition(ParseNot()));
            return e;
        }
        return ParsePredicate();
    }

    ExprPtr ParsePredicate() {
        const int line = Peek().line;
        if (AcceptWord("EXISTS")) {
            ExprPtr e = Make(ExprKind::Exists, line);
            ExpectSymbol("(");
            e->query = ParseQuery();
            ExpectSymbol(")");
            return e;
        }
        ExprPtr left = ParseAdditive();
        static const char* const comparisons[] = {"=",  "<>", "!=", "<", ">",
                                                  "<=", ">=", "!<", "!>"};
        for (const char* op : comparisons) {
            if (!IsSymbol(op))
                continue;
            Advance();
            if (IsWord("ANY") || IsWord("ALL") || IsWord("SOME"))
                Fail();
            left = Value(std::move(left));
            ExprPtr e = Make(ExprKind::Compare, line);
            const QString text = QString::fromLatin1(op);
            e->text = text == QLatin1String("!=")   ? QStringLiteral("<>")
                      : text == QLatin1String("!<") ? QStringLiteral(">=")
                      : text == QLatin1String("!>") ? QStringLiteral("<=")
                                                    : text;
            e->args.push_back(std::move(left));
            e->args.push_back(Value(ParseAdditive()));
            return e;
        }
        bool negated = false;
        if (IsWord("NOT") && (IsWord("LIKE", 1) || IsWord("BETWEEN", 1) || IsWord("IN", 1))) {
            Advance();
            negated = true;
        }
        ExprPtr e;
        if (IsWord("LIKE") || IsWord("BETWEEN") || IsWord("IN") || IsWord("IS"))
            left = Value(std::move(left));
        if (AcceptWord("LIKE")) {
            e = Make(ExprKind::Like, line);
            e->args.push_back(std::move(left));
            e->args.push_back(Value(ParseAdditive()));
            if (AcceptWord("ESCAPE"))
                e->args.push_back(Value(ParseAdditive()));
        } else if (AcceptWord("BETWEEN")) {
            e = Make(ExprKind::Between, line);
            e->args.push_back(std::move(left));
            e->args.push_back(Value(ParseAdditive()));
            ExpectWord("AND");
            e->args.push_back(Value(ParseAdditive()));
        } else if (AcceptWord("IN")) {
            ExpectSymbol("(");
            if (IsWord("SELECT")) {
                e = Make(ExprKind::InQuery, line);
                e->args.push_back(std::move(left));
                e->query = ParseQuery();
            } else {
                e = Make(ExprKind::InList, line);
                e->args.push_back(std::move(left));
                do {
                    e->args.push_back(ParseValue());
                } while (AcceptSymbol(","));
            }
            ExpectSymbol(")");
        } else if (AcceptWord("IS")) {
            e = Make(ExprKind::IsNull, line);
            e->negated = AcceptWord("NOT");
            ExpectWord("NULL");
            e->args.push_back(std::move(left));
            return e;
        } else {
            return left;
        }
        e->negated = negated;
        return e;
    }

    ExprPtr ParseAdditive() {
        ExprPtr left = ParseMultiplicative();
        while (IsSymbol("+") || IsSymbol("-") || IsSymbol("&") || IsSymbol("|") || IsSymbol("^")) {
            const Token& op = Advance();
            ExprPtr e = Make(ExprKind::Arithmetic, op.line);
            e->text = op.text;
            e->args.push_back(Value(std::move(left)));
            e->args.push_back(Value(ParseMultiplicative()));
            left = std::move(e);
        }
        return left;
    }

    ExprPtr ParseMultiplicative() {
        ExprPtr left = ParseUnary();
        while (IsSymbol("*") || IsSymbol("/") || IsSymbol("%")) {
            const Token& op = Advance();
            ExprPtr e = Make(ExprKind::Arithmetic, op.line);
            e->text = op.text;
            e->args.push_back(Value(std::move(left)));
            e->args.push_back(Value(ParseUnary()));
            left = std::move(e);
        }
        return left;
    }

    ExprPtr ParseUnary() {
        if (IsSymbol("-") || IsSymbol("+") || IsSymbol("~")) {
            const Token& op = Advance();
            ExprPtr operand = Value(ParseUnary());
            if (op.text == QLatin1String("-") && operand->kind == ExprKind::Number &&
                !operand->text.startsWith(QLatin1Char('-'))) {
                operand->text.prepend(QLatin1Char('-'));
                return operand;
            }
            if (op.text == QLatin1String("+"))
                return operand;
            ExprPtr e = Make(ExprKind::Unary, op.line);
            e->text = op.text;
            e->args.push_back(std::move(operand));
            return e;
        }
        return ParsePrimary();
    }

    ExprPtr ParsePrimary() {
        const Token& token = Peek();
        const int line = token.line;
        switch (token.kind) {
        case TokenKind::Number: {
            ExprPtr e = Make(ExprKind::Number, line);
            e->text = Advance().text;
            return e;
        }
        case TokenKind::String:
        case TokenKind::NString: {
            ExprPtr e = Make(ExprKind::String, line);
            e->unicode = token.kind == TokenKind::NString;
            e->text = Advance().text;
            return e;
        }
        case TokenKind::Binary: {
            ExprPtr e = Make(ExprKind::Binary, line);
            e->text = Advance().text;
            return e;
        }
        case TokenKind::NamedParameter: {
            ExprPtr e = Make(ExprKind::NamedParameter, line);
            e->text = Advance().text;
            return e;
        }
        case TokenKind::PositionalParameter: {
            Advance();
            return Make(ExprKind::PositionalParameter, line);
        }
        case TokenKind::Variable: {
            if (!token.text.startsWith(QLatin1String("@@")))
                throw TsqlError(
                    137, QStringLiteral("Must declare the scalar variable \"%1\".").arg(token.text),
                    line);
            ExprPtr e = Make(ExprKind::SystemVariable, line);
            e->text = Advance().text.toUpper();
            return e;
        }
        case TokenKind::Symbol:
            if (token.text == QLatin1String("(")) {
                Advance();
                if (IsWord("SELECT")) {
                    ExprPtr e = Make(ExprKind::Subquery, line);
                    e->query = ParseQuery();
                    ExpectSymbol(")");
                    return e;
                }
                ExprPtr inner = ParseOr();
                ExpectSymbol(")");
                return inner;
            }
            Fail();
        case TokenKind::Word:
            return ParseWordPrimary();
        case TokenKind::QuotedName:
            return ParseNameOrCall();
        default:
            Fail();
        }
    }

    ExprPtr ParseWordPrimary() {
        const Token& token = Peek();
        const int line = token.line;
        const QString& word = token.upper;
        if (word == QLatin1String("NULL")) {
            Advance();
            return Make(ExprKind::Null, line);
        }
        if (word == QLatin1String("CASE"))
            return ParseCase();
        if (word == QLatin1String("CAST") && IsSymbol("(", 1)) {
            Advance();
            Advance();
            ExprPtr e = Make(ExprKind::Cast, line);
            e->args.push_back(ParseValue());
            ExpectWord("AS");
            e->type = ParseType(false);
            ExpectSymbol(")");
            return e;
        }
        if (word == QLatin1String("CONVERT")) {
            Advance();
            ExpectSymbol("(");
            ExprPtr e = Make(ExprKind::Cast, line);
            e->type = ParseType(false);
            ExpectSymbol(",");
            e->args.push_back(ParseValue());
            if (AcceptSymbol(","))
                e->args.push_back(ParseValue());
            ExpectSymbol(")");
            return e;
        }
        if (word == QLatin1String("CURRENT_TIMESTAMP")) {
            Advance();
            ExprPtr e = Make(ExprKind::Function, line);
            e->text = QStringLiteral("GETDATE");
            return e;
        }
        if (IsReservedFunction(word) && IsSymbol("(", 1)) {
            Advance();
            return ParseCall(word, line);
        }
        if (IsReservedWord(word))
            Fail();
        return ParseNameOrCall();
    }

    ExprPtr ParseNameOrCall() {
        const int line = Peek().line;
        QStringList parts{ParseName()};
        while (IsSymbol(".") && (IsNameToken(1) || IsSymbol(".", 1))) {
            Advance();
            if (IsSymbol(".")) {
                parts << QString();
                continue;
            }
            parts << ParseName();
        }
        if (IsSymbol("(")) {
            if (parts.size() == 1) {
                ExprPtr e = ParseCall(parts.first().toUpper(), line);
                e->parts = parts; // as written, for messages
                return e;
            }
            if (parts.size() != 2 || parts[0].isEmpty())
                Fail();
            ExprPtr e = ParseCall(parts[1].toUpper(), line);
            e->userFunction = true;
            e->parts = parts;
            return e;
        }
        if (parts.size() > 4)
            FailAtPrevious();
        ExprPtr e = Make(ExprKind::Column, line);
        e->parts = parts;
        return e;
    }

    ExprPtr ParseCall(const QString& name, int line) {
        ExpectSymbol("(");
        ExprPtr e = Make(ExprKind::Function, line);
        e->text = name;
        if (name == QLatin1String("COUNT") && IsSymbol("*")) {
            Advance();
            ExpectSymbol(")");
            e->kind = ExprKind::CountStar;
            return e;
        }
        if (IsAggregate(name)) {
            if (AcceptWord("DISTINCT"))
                e->distinct = true;
            else
                AcceptWord("ALL");
        }
        if (!IsSymbol(")")) {
            do {
                e->args.push_back(ParseValue());
            } while (AcceptSymbol(","));
        }
        ExpectSymbol(")");
        return e;
    }

    ExprPtr ParseCase() {
        ExprPtr e = Make(ExprKind::Case, Advance().line);
        if (!IsWord("WHEN")) {
            e->hasBase = true;
            e->args.push_back(ParseValue());
        }
        if (!IsWord("WHEN"))
            Fail();
        while (AcceptWord("WHEN")) {
            e->args.push_back(e->hasBase ? ParseValue() : ParseCondition());
            ExpectWord("THEN");
            e->args.push_back(ParseValue());
        }
        if (AcceptWord("ELSE")) {
            e->hasElse = true;
            e->args.push_back(ParseValue());
        }
        ExpectWord("END");
        return e;
    }
};

} // namespace

std::vector<Statement> ParseBatch(const QString& batch) {
    TokenStream stream{Tokenize(batch)};
    return Parser(stream).Batch();
}

} // namespace kelvo::engine::tsql
