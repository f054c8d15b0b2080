#include "engine/tsql/TsqlParser.h"

#include "engine/tsql/TsqlCommandParser.h"
#include "engine/tsql/TsqlDefinitionParser.h"
#include "engine/tsql/TsqlFlowParser.h"

// The statements of a batch: each is told by its first word and handed to the part that reads
// it; INSERT, UPDATE, DELETE and the transaction statements are read here.

namespace kelvo::engine::tsql {
namespace {

class StatementParser : public FlowParser {
public:
    explicit StatementParser(TokenStream& stream)
        : FlowParser(stream), definitions_(stream), commands_(stream) {}

    std::vector<Statement> Batch() {
        std::vector<Statement> statements;
        while (true) {
            while (AcceptSymbol(";")) {
            }
            if (Peek().kind == TokenKind::End) {
                FinishBatch(statements);
                return statements;
            }
            ParseStatement(statements);
        }
    }

private:
    void ParseStatement(std::vector<Statement>& out) override {
        Statement s;
        s.line = Peek().line;
        const Token& first = Peek();
        if (first.kind != TokenKind::Word)
            Fail();
        if (ParseFlow(out))
            return;
        const QString& word = first.upper;
        if (word == QLatin1String("SELECT")) {
            s.kind = StatementKind::Select;
            s.query = ParseQuery();
            MakeAssignment(s);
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
            commands_.ParseExec(s);
        } else if (word == QLatin1String("DBCC")) {
            commands_.ParseDbcc(s);
        } else if (word == QLatin1String("BACKUP")) {
            commands_.ParseBackup(s);
        } else if (word == QLatin1String("RESTORE")) {
            commands_.ParseRestore(s);
        } else if (word == QLatin1String("SET")) {
            commands_.ParseSet(s);
        } else if (out.empty() && !IsReservedWord(word)) {
            // A procedure may be called without EXEC as the first statement of a batch.
            commands_.ParseExec(s);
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

    DefinitionParser definitions_;
    CommandParser commands_;
};

} // namespace

std::vector<Statement> ParseBatch(const QString& batch) {
    TokenStream stream;
    stream.tokens = Tokenize(batch);
    return StatementParser(stream).Batch();
}

} // namespace kelvo::engine::tsql
