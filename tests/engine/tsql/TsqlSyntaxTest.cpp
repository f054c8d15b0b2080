/*
 * Tests the T-SQL translator through its public entry points. Rejected batches must throw
 * TsqlError carrying the expected error number, message and line. Accepted batches must yield the
 * expected SQLite text, column names, statement kinds, object names and line numbers. A
 * TsqlDatabase run checks that a translated CREATE TABLE enforces its keys, defaults and checks.
 * Scripts must split into batches only at GO lines, and the cached translator must hand out one
 * shared result per text, even across threads.
 */
#include "tests/engine/tsql/TsqlTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kelvo::engine::test {
namespace {

// One batch that must fail: the expected error number, exact message text, and the 1-based line
// the error is reported on.
struct Rejected {
    const char* tsql;
    int number;
    const char* message;
    int line;
};

TEST(TsqlSyntax, ErrorsNameTheTokenAndLine) {
    const Rejected cases[] = {
        {"SELECT * FROM", 102, "Incorrect syntax near 'FROM'.", 1},
        {"SELECT a\rFROM t\rWHERE", 102, "Incorrect syntax near 'WHERE'.", 3},
        {"SELECT a\r\nFROM t\nWHERE a = = 1", 102, "Incorrect syntax near '='.", 3},
        {"select 1 = 1", 102, "Incorrect syntax near '='.", 1},
        {"SELECT a FROM t WHERE (1=1)\r and (a)", 4145,
         "An expression of non-boolean type specified in a context where a condition is "
         "expected, near ')'.",
         2},
        {"DECLARE @x int\rDECLARE @t TABLE (a int)", 102, "Incorrect syntax near 'TABLE'.", 2},
        {"SELECT @x", 137, "Must declare the scalar variable \"@x\".", 1},
        {"SELECT nosuch(1)", 195, "'nosuch' is not a recognized built-in function name.", 1},
        {"SELECT KELVO_Fn_GetPy('a')", 195,
         "'KELVO_Fn_GetPy' is not a recognized built-in function name.", 1},
        {"SELECT DATEDIFF(xx, 1, 2)", 155, "'xx' is not a recognized datediff option.", 1},
        {"SELECT SUBSTRING('a', 1)", 174, "The substring function requires 3 argument(s).", 1},
        {"SELECT CAST(1 AS xml)", 243, "Type xml is not a defined system type.", 1},
        {"CREATE TABLE t (a xml)", 2715,
         "Column, parameter, or variable #1: Cannot find data type xml.", 1},
        {"SELECT 'abc", 105, "Unclosed quotation mark after the character string 'abc'.", 1},
        {"SELECT 1 /* open\r\n", 113, "Missing end comment mark '*/'.", 1},
        {"SET ANSI_NULLS OFF", 102, "Incorrect syntax near 'OFF'.", 1},
        {"SET DATEFORMAT dmy", 102, "Incorrect syntax near 'dmy'.", 1},
        {"SET LANGUAGE us_english", 102, "Incorrect syntax near 'LANGUAGE'.", 1},
        {"UPDATE t SET a = 1 FROM u", 102, "Incorrect syntax near 'FROM'.", 1},
        {"SELECT TOP 10 PERCENT * FROM t", 102, "Incorrect syntax near 'PERCENT'.", 1},
        {"SELECT a INTO t2 FROM t", 102, "Incorrect syntax near 'INTO'.", 1},
        {"SELECT * FROM (SELECT 1 a)", 102, "Incorrect syntax near ')'.", 1},
        {"SELECT 1\rsp_who 'x'", 102, "Incorrect syntax near 'x'.", 2},
        {"SELECT * FROM guest.t", 208, "Invalid object name 'guest.t'.", 1},
        {"CREATE TABLE t (a varchar(10) COLLATE Latin1_General_CS_AS)", 102,
         "Incorrect syntax near 'Latin1_General_CS_AS'.", 1},
        {"CREATE TABLE t (a int IDENTITY(1,2))", 50000,
         "Identity column 'a': this engine numbers identities in steps of 1.", 1},
        {"SELECT :a + ?", 50000,
         "A statement uses both named (:name, @variable, @@name) and positional (?) "
         "parameters.",
         1},
        {"SELECT a FROM t WHERE a = ANY (SELECT b FROM u)", 102, "Incorrect syntax near 'ANY'.", 1},
        {"BEGIN\rEND", 102, "Incorrect syntax near 'END'.", 2},
    };
    // A batch that translates without throwing is a failure. An exception of any other type
    // escapes the catch, and gtest reports it as a failure too.
    for (const Rejected& c : cases) {
        try {
            TranslateBatch(QString::fromUtf8(c.tsql));
            ADD_FAILURE() << c.tsql << " was accepted";
        } catch (const TsqlError& error) {
            EXPECT_EQ(error.Number(), c.number) << c.tsql;
            EXPECT_EQ(error.Message(), QString::fromUtf8(c.message)) << c.tsql;
            EXPECT_EQ(error.Line(), c.line) << c.tsql;
        }
    }
}

// A PostgreSQL server runs no variables or flow of a batch: it refuses them rather than answer
// otherwise. The line is the statement's that first needs them.
TEST(TsqlSyntax, BatchFlowIsRefusedForPostgreSql) {
    const std::pair<const char*, int> cases[] = {
        {"DECLARE @i int\rSET @i = 1", 2},
        {"DECLARE @i int\rSELECT 1\rSELECT @i", 3},
        {"DECLARE @i int\rSELECT 1 WHERE 1 = @i", 2},
        {"PRINT 'a'", 1},
        {"SELECT 1\rIF 1 = 1 SELECT 2", 2},
        {"WHILE 1 = 0 SELECT 1", 1},
        {"RAISERROR('x', 16, 1)", 1},
        {"GOTO l\rl: SELECT 1", 1},
        {"SELECT @@TRANCOUNT", 1},
        {"SELECT @@ERROR", 1},
    };
    for (const auto& [tsql, line] : cases) {
        try {
            // Only the PostgreSQL dialect is asked for here. The same DECLARE/SET batches are not
            // expected to fail under the default call used elsewhere in this file.
            TranslateBatch(QString::fromUtf8(tsql), nullptr, SqlDialect::PostgreSql);
            ADD_FAILURE() << tsql << " was accepted";
        } catch (const TsqlError& error) {
            // Every refusal in this test uses number 50000. The message is not compared.
            EXPECT_EQ(error.Number(), 50000) << tsql;
            EXPECT_EQ(error.Line(), line) << tsql;
        }
    }
}

// One batch that must translate to exactly one statement, given with its expected SQLite text.
struct Emitted {
    const char* tsql;
    const char* sqlite;
};

// The cases show the mapping. Brackets become double quotes, and a dbo schema is dropped.
// "master..x" becomes "master.x", and TOP n becomes LIMIT n. An unnamed string column is wrapped
// in COLLATE TSQL with AS "", and a bare ? becomes ?1.
TEST(TsqlSyntax, NamesMapToSqlite) {
    const Emitted cases[] = {
        {"select name from master..sysdatabases", "SELECT name FROM master.sysdatabases"},
        {"select name from master.dbo.sysdatabases", "SELECT name FROM master.sysdatabases"},
        {"select [t].[a b], t.[order] from [dbo].[t]", "SELECT t.\"a b\", t.\"order\" FROM t"},
        {"select dbo.t.a from dbo.t", "SELECT t.a FROM t"},
        {"select dbo.KELVO_Fn_GetPy(a) from t",
         "SELECT (udf_kelvo_fn_getpy(a)) COLLATE TSQL AS \"\" FROM t"},
        {"SeLeCt TOP 1 * FrOm t oRdEr By a DeSc", "SELECT * FROM t ORDER BY a DESC LIMIT 1"},
        {"select N'it''s', 'x' -- comment\r/* block /* nested */ */ as y",
         "SELECT ('it''s') COLLATE TSQL AS \"\", ('x') COLLATE TSQL AS y"},
        {"delete from t where a = ?", "DELETE FROM t WHERE (a = ?1)"},
        {"select 1 as [x], a = 2, 3 'y z'", "SELECT 1 AS x, 2 AS a, 3 AS \"y z\""},
    };
    for (const Emitted& c : cases) {
        const auto statements = TranslateBatch(QString::fromUtf8(c.tsql));
        // ASSERT ends this test on a wrong count, so statements[0] is never read from an empty
        // result.
        ASSERT_EQ(statements.size(), 1u) << c.tsql;
        EXPECT_EQ(statements[0].sqlite, QString::fromUtf8(c.sqlite)) << c.tsql;
    }
}

// A name list is given only when some column needs one. An unnamed expression such as count(*)
// gets an empty string, and "b = 2" is named b.
TEST(TsqlSyntax, ColumnNamesFollowSqlServer) {
    EXPECT_EQ(
        TranslateBatch(QStringLiteral("select 1 as a, count(*), b = 2 from t"))[0].columnNames,
        (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    // With plain columns or * SQLite's own names are SQL Server's.
    EXPECT_TRUE(TranslateBatch(QStringLiteral("select a, 1 as b from t"))[0].columnNames.isEmpty());
    EXPECT_TRUE(TranslateBatch(QStringLiteral("select * from t"))[0].columnNames.isEmpty());
}

// kinds lists the expected statements in order. object is compared only with the last statement's
// objectName.
struct Kind {
    const char* tsql;
    std::vector<StatementKind> kinds;
    const char* object;
};

TEST(TsqlSyntax, StatementKindsOfABatch) {
    const Kind cases[] = {
        {"BEGIN TRAN\rINSERT INTO t VALUES (1)\rCOMMIT",
         {StatementKind::Begin, StatementKind::Insert, StatementKind::Commit},
         ""},
        {"begin transaction x; update t set a = 1; rollback transaction x",
         {StatementKind::Begin, StatementKind::Update, StatementKind::Rollback},
         ""},
        {"COMMIT TRAN", {StatementKind::Commit}, ""},
        {"use kelvocrm", {StatementKind::Use}, "kelvocrm"},
        {"CREATE DATABASE kelvocrm", {StatementKind::CreateDatabase}, "kelvocrm"},
        {"DROP DATABASE [old db]", {StatementKind::DropDatabase}, "old db"},
        {"DROP TABLE dbo.t", {StatementKind::DropTable}, "t"},
        {"DROP TABLE a, b", {StatementKind::DropTable, StatementKind::DropTable}, "b"},
        {"CREATE UNIQUE NONCLUSTERED INDEX IX_t ON dbo.t (a DESC, b)",
         {StatementKind::CreateIndex},
         "IX_t"},
        {"SET NOCOUNT ON", {StatementKind::SetOption}, "NOCOUNT"},
        {"SET DATEFORMAT ymd", {StatementKind::SetOption}, "DATEFORMAT"},
        {"SET IDENTITY_INSERT t ON", {StatementKind::SetOption}, "IDENTITY_INSERT"},
        {"CREATE TABLE #work (a int)", {StatementKind::CreateTable}, "#work"},
        {"CREATE FUNCTION [dbo].[KELVO_Fn_GetPy] (@s nvarchar(4000)) RETURNS nvarchar(4000) AS "
         "BEGIN DECLARE @r nvarchar(4000) IF @s IS NULL BEGIN SET @r = '' END ELSE SET @r = "
         "CASE WHEN 1 = 1 THEN @s END RETURN @r END",
         {StatementKind::CreateFunction},
         "KELVO_Fn_GetPy"},
        {"EXECUTE sp_helpdb", {StatementKind::Exec}, "sp_helpdb"},
    };
    for (const Kind& c : cases) {
        const auto statements = TranslateBatch(QString::fromUtf8(c.tsql));
        ASSERT_EQ(statements.size(), c.kinds.size()) << c.tsql;
        for (size_t i = 0; i < c.kinds.size(); ++i)
            EXPECT_EQ(statements[i].kind, c.kinds[i]) << c.tsql;
        // Only the last statement is checked, which is why "DROP TABLE a, b", split into two
        // DropTable statements, expects "b".
        EXPECT_EQ(statements.back().objectName, QString::fromUtf8(c.object)) << c.tsql;
    }
    const auto lines = TranslateBatch(QStringLiteral("select 1\r\n\r\nselect 2\rselect 3"));
    EXPECT_EQ(lines[1].line, 3);
    EXPECT_EQ(lines[2].line, 4);
}

TEST(TsqlSyntax, CreateTableKeepsSqlServerSemantics) {
    // The table mixes an identity column, a bracketed PRIMARY KEY constraint on another column,
    // literal and function DEFAULTs, a CHECK, and a table-level UNIQUE. It also has a trailing
    // comma before ")" and an ON [PRIMARY] clause.
    TsqlDatabase db(false);
    db.Run(QStringLiteral(
        "CREATE TABLE [dbo].[k] (\r\n"
        "  [AutoId] [int] IDENTITY (1, 1) NOT NULL ,\r\n"
        "  [cCode] [varchar] (9) NOT NULL CONSTRAINT [PK_k] PRIMARY KEY CLUSTERED,\r\n"
        "  [cName] nvarchar(50) NULL DEFAULT (N'none'),\r\n"
        "  [iCount] int NOT NULL DEFAULT ((0)) CHECK (iCount >= 0),\r\n"
        "  [dWhen] smalldatetime NULL DEFAULT (getdate()),\r\n"
        "  CONSTRAINT [UQ_k] UNIQUE NONCLUSTERED ([cName], [iCount]),\r\n"
        ") ON [PRIMARY]"));
    // This one row, with only cCode given, is the baseline for the rejections and reads that
    // follow.
    db.Run(QStringLiteral("INSERT INTO k (cCode) VALUES ('a')"));
    // The declared key beside an identity stays unique (and not null).
    for (const char* duplicate :
         {"INSERT INTO k (cCode) VALUES ('A')", "INSERT INTO k (cCode) VALUES (NULL)",
          "INSERT INTO k (cCode, iCount) VALUES ('b', -1)"}) {
        // Each insert must throw. 'A' must clash with 'a' under the key, NULL must break NOT NULL,
        // and -1 must fail the CHECK.
        EXPECT_THROW(db.Run(QString::fromLatin1(duplicate)), TsqlError) << duplicate;
    }
    const ResultSet row = db.Run(QStringLiteral("SELECT AutoId, cName, iCount FROM k"));
    // The identity starts at 1, and the N'none' and ((0)) defaults are filled in. Integers come
    // back as long long, which is why the expected values are 1LL and 0LL.
    EXPECT_EQ(row.rows.at(0), (QVariantList{1LL, QStringLiteral("none"), 0LL}));
    // A count of 1 shows that getdate() filled dWhen and that none of the three rejected inserts
    // added a row.
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(*) FROM k WHERE dWhen IS NOT NULL")).toInt(),
              1);
}

// GO splits only when it stands alone on its line. Case and surrounding spaces do not matter, and
// a trailing -- comment is allowed. GO inside a string or a block comment does not split, and
// neither does "go" after other text or a word like "goto". Each batch keeps its final line break.
// Empty batches are dropped, so "GO\n\nGO\n" gives none.
TEST(TsqlBatches, SplitAtGoLinesOnly) {
    struct Split {
        const char* script;
        QStringList batches;
    };
    const Split cases[] = {
        {"select 1\ngo\nselect 2\r\nGO\r\nselect 3",
         {QStringLiteral("select 1\n"), QStringLiteral("select 2\r\n"),
          QStringLiteral("select 3")}},
        {"select 1\r  Go  \rselect 2", {QStringLiteral("select 1\r"), QStringLiteral("select 2")}},
        {"select 1\nGO -- next\nselect 2",
         {QStringLiteral("select 1\n"), QStringLiteral("select 2")}},
        {"select 'a\nGO\nb'\nGO\n", {QStringLiteral("select 'a\nGO\nb'\n")}},
        {"/* x\nGO\n*/ select 1\nGO", {QStringLiteral("/* x\nGO\n*/ select 1\n")}},
        {"select 1 -- it's\nGO\nselect 2 go\n",
         {QStringLiteral("select 1 -- it's\n"), QStringLiteral("select 2 go\n")}},
        {"GO\n\nGO\n", {}},
        {"select gone\ngoto\n", {QStringLiteral("select gone\ngoto\n")}},
    };
    for (const Split& c : cases)
        EXPECT_EQ(SplitBatches(QString::fromUtf8(c.script)), c.batches) << c.script;
}

// Each of the 40 texts differs only in its number, so each has its own cache entry. The second
// call for batches[0] must return the same pointer, not a new translation.
TEST(TsqlBatches, CacheReturnsOneTranslationPerTextAcrossThreads) {
    QStringList batches;
    for (int i = 0; i < 40; ++i)
        batches << QStringLiteral("select a + %1 from t where b = :b").arg(i);
    const auto first = TranslateBatchCached(batches[0]);
    EXPECT_EQ(TranslateBatchCached(batches[0]).get(), first.get());
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    // Six threads each run 300 rounds over index (round*7+t) % 40. Threads therefore hit the same
    // entries at the same time, and every text is requested.
    for (int t = 0; t < 6; ++t) {
        // The lambda captures by reference. That is valid because every thread is joined below,
        // before batches and wrong go out of scope.
        threads.emplace_back([&batches, &wrong, t] {
            for (int round = 0; round < 300; ++round) {
                const QString& batch = batches[(round * 7 + t) % batches.size()];
                const auto cached = TranslateBatchCached(batch);
                // Each cached result must hold one statement whose SQLite text matches a fresh
                // uncached translation. wrong is atomic because all threads add to it.
                if (cached->size() != 1 ||
                    cached->front().sqlite != TranslateBatch(batch)[0].sqlite)
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    // A batch that fails to translate throws through the cached path as it does through
    // TranslateBatch.
    EXPECT_THROW(TranslateBatchCached(QStringLiteral("select from")), TsqlError);
}

} // namespace
} // namespace kelvo::engine::test
