#include "engine/tsql/TsqlParser.h"

#include "engine/tsql/TsqlDefinitionParser.h"

#include <QSet>

namespace kelvo::engine::tsql {
namespace {

class StatementParser : public QueryParser {
public:
    explicit StatementParser(TokenStream& stream) : QueryParser(stream), definitions_(stream) {}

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
            definitions_.ParseCreate(s);
        } else if (word == QLatin1String("DROP")) {
            definitions_.ParseDrop(s, out);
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

    // ---- expressions ----

    DefinitionParser definitions_;
};

} // namespace

std::vector<Statement> ParseBatch(const QString& batch) {
    TokenStream stream{Tokenize(batch)};
    return StatementParser(stream).Batch();
}

} // namespace kelvo::engine::tsql
