#pragma once

#include "engine/tsql/TsqlTranslator.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

// The syntax tree of the T-SQL subset, as the parser builds it and the emitter reads it.

namespace kelvo::engine::tsql {

struct Expr;
struct Query;
struct TableRef;
using ExprPtr = std::unique_ptr<Expr>;
using QueryPtr = std::unique_ptr<Query>;
using TableRefPtr = std::unique_ptr<TableRef>;

constexpr int kMaxLength = -2; // varchar(max)

// How deeply a statement may nest: parentheses, calls, subqueries, NOTs, signs, joins and the
// links of an operator chain that is not read flat. Reading and translating take stack for every
// level, and the engine runs on the program's GUI thread, so deeper statements fail with error 191
// long before the stack could run out (bench/engine_bench.cpp measures the stack per level).
inline constexpr int kMaxNesting = 128;
TsqlError NestedTooDeeply(int line);

struct TypeName {
    QString name;    // lower case: int, varchar, decimal, datetime ...
    int length = -1; // char types; -1 when not written, kMaxLength for max
    int precision = -1;
    int scale = -1;
    int line = 0;
};

// [database.][owner.]name; master..x and master.dbo.x both give database "master".
struct ObjectName {
    QString database;
    QString owner;
    QString name;
    int line = 0;
};

enum class ExprKind {
    Null,
    Number,
    String,
    Binary,
    NamedParameter,
    PositionalParameter,
    SystemVariable, // @@IDENTITY, @@ROWCOUNT
    Variable,       // text: the lower-case name with its @; type: as declared
    Column,         // parts: qualifiers then the column
    Unary,          // text: - + ~
    Arithmetic,     // text: + - * / % & | ^
    Compare,        // text: = <> < > <= >=
    And,
    Or,
    Not,
    IsNull,    // negated: IS NOT NULL
    Like,      // args: value, pattern[, escape]
    Between,   // args: value, low, high
    InList,    // args: value, items...
    InQuery,   // args: value; query
    Exists,    // query
    Subquery,  // query
    Function,  // text: upper-case name; parts: owner and name of a user function
    CountStar, // COUNT(*)
    Cast,      // args: value[, style]; type
    Case,      // args: [base,] when, then, ..., [else]
};

struct Expr {
    ExprKind kind = ExprKind::Null;
    int line = 0;
    QString text;
    QStringList parts;
    std::vector<ExprPtr> args;
    QueryPtr query;
    TypeName type;
    bool negated = false;
    bool distinct = false;     // aggregate over DISTINCT values
    bool hasBase = false;      // simple CASE
    bool hasElse = false;      // CASE ... ELSE
    bool userFunction = false; // owner.name(...)
    bool unicode = false;      // N'...'
};

enum class JoinKind { Inner, Left, Right, Full, Cross };

struct TableRef {
    enum class Kind { Table, Derived, Join } kind = Kind::Table;
    ObjectName table;
    QueryPtr query;
    QString alias;
    JoinKind join = JoinKind::Inner;
    TableRefPtr left;
    TableRefPtr right;
    ExprPtr on;
    int line = 0;
};

struct SelectItem {
    ExprPtr expr;              // null for * and t.*
    QStringList starQualifier; // t.*: {"t"}
    QString alias;
    bool hasAlias = false;
};

// SELECT @v = expr: the variable an item assigns, as written, and its type.
struct AssignedVariable {
    QString name;
    TypeName type;
};

struct SelectCore {
    bool distinct = false;
    ExprPtr top;
    std::vector<SelectItem> items;
    std::vector<TableRefPtr> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
    std::vector<AssignedVariable> assigned; // one per item when any item assigns a variable
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
};

struct Query {
    std::vector<SelectCore> cores;
    std::vector<bool> unionAll; // between cores i and i+1
    std::vector<OrderItem> orderBy;
};

struct ColumnDef {
    QString name;
    int line = 0;
    TypeName type;
    bool identity = false;
    qint64 seed = 1;
    qint64 increment = 1;
    bool notNull = false;
    ExprPtr defaultValue;
    bool primaryKey = false;
    bool unique = false;
    QString keyName; // CONSTRAINT name of a column PRIMARY KEY or UNIQUE
    std::vector<ExprPtr> checks;
};

struct TableConstraint {
    enum class Kind { PrimaryKey, Unique, Check } kind = Kind::PrimaryKey;
    QString name;
    QStringList columns;
    std::vector<bool> descending;
    ExprPtr check;
    int line = 0;
};

struct CreateTableStmt {
    ObjectName table;
    std::vector<ColumnDef> columns;
    std::vector<TableConstraint> constraints;
};

struct CreateIndexStmt {
    bool unique = false;
    QString name;
    ObjectName table;
    QStringList columns;
    std::vector<bool> descending;
};

struct InsertStmt {
    ObjectName table;
    QStringList columns;
    std::vector<std::vector<ExprPtr>> rows;
    QueryPtr query;
    bool defaultValues = false;
};

struct Assignment {
    QString column;
    ExprPtr value;
};

struct UpdateStmt {
    ObjectName table;
    std::vector<Assignment> assignments;
    ExprPtr where;
};

struct DeleteStmt {
    ObjectName table;
    ExprPtr where;
};

// One statement; the SQL kinds carry their tree, the others are complete in `info`.
struct Statement {
    StatementKind kind = StatementKind::Select;
    int line = 1;
    QueryPtr query;
    std::unique_ptr<CreateTableStmt> createTable;
    std::unique_ptr<CreateIndexStmt> createIndex;
    std::unique_ptr<InsertStmt> insert;
    std::unique_ptr<UpdateStmt> update;
    std::unique_ptr<DeleteStmt> del;
    ObjectName dropTable;
    TranslatedStatement info; // objectName, arguments, options of the other kinds
};

} // namespace kelvo::engine::tsql
