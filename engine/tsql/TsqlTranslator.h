#pragma once

// T-SQL in, SQLite out. The contract between the front end (lexer, parser, emitter, runtime
// functions) and the storage side (instances, databases, sessions, driver).

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct sqlite3;

namespace kelvo::engine {

namespace tsql {
class Catalog;
}

// An error with SQL Server's message number, e.g. 102 "Incorrect syntax near 'x'." with its line.
class TsqlError : public std::runtime_error {
public:
    TsqlError(int number, const QString& message, int line = 0)
        : std::runtime_error(message.toStdString()), number_(number), line_(line),
          message_(message) {}
    int Number() const { return number_; }
    int Line() const { return line_; }
    const QString& Message() const { return message_; }

private:
    int number_;
    int line_;
    QString message_;
};

enum class StatementKind {
    Select, // sqlite holds the query; returns rows
    Insert, // sqlite holds the statement; objectName the table (also for Update, Delete)
    Update,
    Delete,
    CreateTable,    // sqlite holds CREATE TABLE; objectName the table
    CreateIndex,    // sqlite holds CREATE INDEX; objectName the index
    DropTable,      // sqlite holds DROP TABLE; objectName the table
    CreateFunction, // objectName the function name without owner (e.g. KELVO_Fn_GetPy); native body
    Begin,          // BEGIN TRAN[SACTION]
    Commit,         // COMMIT [TRAN[SACTION]]
    Rollback,       // ROLLBACK [TRAN[SACTION]]
    Use,            // objectName the database
    CreateDatabase, // objectName the database
    DropDatabase,   // objectName the database
    Exec,           // objectName the procedure (e.g. sp_attach_db); arguments/namedArguments
    Dbcc,      // objectName the DBCC command upper-cased (CHECKPRIMARYFILE, SHRINKFILE); arguments
    BackupLog, // objectName the database; options e.g. {"TRUNCATE_ONLY"}
    // Administration. arguments {the DISK path}; options the bare WITH words (INIT, REPLACE);
    // namedArguments the WITH name = value pairs (STATS, FILE), names upper-cased.
    BackupDatabase,  // objectName the database
    RestoreDatabase, // objectName the database
    RestoreInfo,     // objectName HEADERONLY, FILELISTONLY or VERIFYONLY
    SetOption,       // SET NOCOUNT ON and the like: accepted, no effect; objectName the option
                     // upper-cased, options {"ON"} or {"OFF"} (IDENTITY_INSERT: {table, "ON"})
    // The batch's own flow, run by the session: `sqlite` holds a query whose values it reads.
    Assign,    // SET @v = / SELECT @v = ...: the last row's columns go to `variables` in order
    Branch,    // IF / WHILE: one row of 1 or 0; on 0 the batch goes on at `jump`
    Jump,      // ELSE, BREAK, CONTINUE, GOTO, RETURN and a loop's end: goes on at `jump`
    Print,     // one text, a message of severity 0
    RaiseError // the message, severity, state and arguments; options the WITH words
};

// A PRIMARY KEY or UNIQUE constraint of a CREATE TABLE. It is a unique index of its name, except
// the key of an identity column, which is the table's rowid.
// How the values of a result column read back as Qt values, by their SQL Server type.
enum class ValueKind { Unknown, Text, Int, LongLong, Double, DateTime, Blob };

// Rows whose key holds a NULL are kept unique by a second index, named after the key with this
// suffix, so that a key allows one NULL as on SQL Server.
inline constexpr char kNullKeySuffix[] = "#null";

struct KeyConstraint {
    QString name;
    bool primaryKey = false;
};

struct TranslatedStatement {
    StatementKind kind = StatementKind::Select;
    // SQLite text for Select..DropTable. Parameters appear as "?N" (positional, N counting the
    // statement's "?" from 1 in the order written) or ":name" (named), in the order of
    // parameterNames; a batch uses one style or the other. A variable of the batch appears as
    // "@name" (lower case), a value of the session as "$error", "$trancount", "$spid",
    // "$servername" or "$version"; the session binds both itself.
    QString sqlite;
    QStringList parameterNames; // one entry per SQLite parameter in order: "?" or ":name"
    // CreateTable: further SQLite statements to run right after `sqlite`, in order and in the
    // same transaction (triggers that keep datetime columns in canonical form, identity seed).
    QStringList sqliteAfter;
    QString objectName;
    QList<QVariant> arguments; // literal arguments in order (strings, numbers; N'..' as string;
                               // a bare name as string)
    QList<QPair<QString, QVariant>> namedArguments; // EXEC p @name = value: ("name", value)
    QStringList options;
    // Select: result column names as SQL Server would report them, when the select list names
    // every column itself (aliases, unnamed expressions as ""); empty when it holds * or plain
    // columns, whose SQLite names are the declared names SQL Server reports.
    QStringList columnNames;
    // Select: the kind of every result column when the translator knows how many there are
    // (Unknown for a column whose type it does not know); empty otherwise.
    QList<ValueKind> columnTypes;
    // Select, alongside columnTypes: the places a decimal or money column shows, -1 for others.
    QList<int> columnPlaces;
    // User functions as the statement calls them: the SQLite name ("udf_kelvo_fn_getpy") and the
    // spelling in the statement ("dbo.KELVO_Fn_GetPy"), for messages.
    QList<QPair<QString, QString>> userFunctions;
    QList<KeyConstraint> constraints; // CreateTable
    // Insert into a table with an identity column: whether the insert names that column.
    std::optional<bool> namesIdentity;
    // The statement reads @@ROWCOUNT (a PostgreSQL server learns it from the driver first).
    bool readsRowCount = false;
    // Assign: the variables (lower case, with their @) the query's columns go to.
    QStringList variables;
    // Branch, Jump: the index of the statement the batch goes on at (the count of statements
    // for its end).
    int jump = -1;
    int line = 1; // line of the statement's first token within the batch
};

// The SQL a translation is written in: SQLite for the embedded engine, PostgreSQL for a shared
// server (with the functions of the PostgreSQL setup script). The field `sqlite` holds either.
enum class SqlDialect { Sqlite, PostgreSql };

// Translates one batch (no GO separators) into its statements. The catalog gives the types of
// the columns the statements name; without it they are not known and the translation keeps to
// what the statement itself says. Throws TsqlError.
std::vector<TranslatedStatement> TranslateBatch(const QString& batch,
                                                const tsql::Catalog* catalog = nullptr,
                                                SqlDialect dialect = SqlDialect::Sqlite);

// The same, cached by batch text and valid while the tables it used keep their definitions in
// the catalog; safe to call from several threads, each with its own catalog.
std::shared_ptr<const std::vector<TranslatedStatement>>
TranslateBatchCached(const QString& batch, const tsql::Catalog* catalog = nullptr,
                     SqlDialect dialect = SqlDialect::Sqlite);

// Splits a script into batches at lines that hold only GO (any letter case).
QStringList SplitBatches(const QString& script);

// In a statement text the translator emitted: the index of the quote that ends the quoted text
// or name opening at `open` (a doubled quote stays inside), or the text's size when none does.
qsizetype ClosingQuote(const QString& sql, qsizetype open);

// Installs the T-SQL runtime on a SQLite connection: the scalar functions the emitter calls, the
// text collation "TSQL" (case-insensitive, trailing blanks ignored), the datetime collation
// "TSQLDATE" (a date-only text equals midnight), LIKE semantics, and strict double-quoted
// identifiers. Runtime functions fail with SQLite messages "Msg <number>: <SQL Server text>".
void RegisterTsqlRuntime(sqlite3* db);

} // namespace kelvo::engine
