/*
 * Translates parsed CREATE TABLE and CREATE INDEX statements into SQLite text plus follow-up
 * statements. EmitCreateTable checks the identity and primary key rules and gathers every PRIMARY
 * KEY and UNIQUE constraint as a Key. It then writes the column definitions with their declared
 * types, NOT NULL, defaults and checks. Finally it appends the unique indexes, the date triggers
 * and a sqlite_sequence seed row to out.sqliteAfter, and records each key's name in
 * out.constraints. Both emitters share UniqueIndex. TableContext lets default and check
 * expressions resolve column types of the table being created, and it refuses subqueries.
 */
#include "engine/tsql/TsqlDefinitions.h"

#include "engine/tsql/TsqlCasting.h"
#include "engine/tsql/TsqlDialect.h"
#include "engine/tsql/TsqlExpressions.h"

namespace kelvo::engine::tsql {
namespace {

TsqlError Error(int number, const QString& message, int line) {
    return TsqlError(number, message, line);
}

bool IsTextType(const QString& name) {
    return name == QLatin1String("char") || name == QLatin1String("nchar") ||
           name == QLatin1String("varchar") || name == QLatin1String("nvarchar") ||
           name == QLatin1String("text") || name == QLatin1String("ntext");
}

bool IsIntegerType(const QString& name) {
    return name == QLatin1String("int") || name == QLatin1String("bigint") ||
           name == QLatin1String("smallint") || name == QLatin1String("tinyint");
}

bool IsDateType(const QString& name) {
    return name == QLatin1String("datetime") || name == QLatin1String("smalldatetime");
}

// The declared SQLite type: SQL Server's name, which also gives SQLite the right affinity.
// Dates are kept as text, so their declaration names TEXT too.
QString DeclaredType(const TypeName& type) {
    // Lengthed text types get a length suffix: kMaxLength gives (max) and a negative length gives
    // 1. So nvarchar of length 50 declares "nvarchar(50) COLLATE TSQL", and varchar with a
    // negative length declares "varchar(1) COLLATE TSQL".
    QString text = type.name;
    if (IsTextType(type.name) && type.name != QLatin1String("text") &&
        type.name != QLatin1String("ntext")) {
        text += QLatin1Char('(') +
                (type.length == kMaxLength ? QStringLiteral("max")
                                           : QString::number(type.length < 0 ? 1 : type.length)) +
                QLatin1Char(')');
    } else if (type.name == QLatin1String("decimal") || type.name == QLatin1String("numeric")) {
        // A negative precision gives 18 and a negative scale gives 0, so decimal with neither set
        // declares decimal(18,0).
        text += QStringLiteral("(%1,%2)")
                    .arg(type.precision < 0 ? 18 : type.precision)
                    .arg(type.scale < 0 ? 0 : type.scale);
    } else if (IsDateType(type.name)) {
        // Date types return early, so they never get the TSQL collation. datetime declares
        // "datetime text COLLATE TSQLDATE".
        text += QLatin1String(" text COLLATE TSQLDATE");
        return text;
    }
    // Every text type, text and ntext included, compares under TSQL.
    if (IsTextType(type.name))
        text += QLatin1String(" COLLATE TSQL");
    return text;
}

// A PRIMARY KEY or UNIQUE constraint that becomes a unique index.
struct Key {
    QString name;
    bool primary = false;
    QStringList columns;
    std::vector<bool> descending;
};

// Matches names without regard to case and returns the first match as a pointer into
// table.columns, or null when no column has that name.
const ColumnDef* FindColumn(const CreateTableStmt& table, const QString& column) {
    for (const ColumnDef& def : table.columns) {
        if (def.name.compare(column, Qt::CaseInsensitive) == 0)
            return &def;
    }
    return nullptr;
}

// The collation a column of the type compares its values in.
const char* Collation(const SqlType& type) {
    // Dates are tested before text, so a date type always gets TSQLDATE.
    return type.IsDate() ? "TSQLDATE" : type.IsText() ? "TSQL" : "BINARY";
}

// One column of a key as UniqueIndex needs it. The collation applies only to the ifnull expression
// in the NULL-key index.
struct KeyColumn {
    QString name;
    bool descending = false;
    bool nullable = false;
    const char* collation = "BINARY";
};

// A unique key as SQLite indexes: the index of its name, and for a key over columns that allow
// NULL a second one over the rows that hold a NULL, where NULL counts as a value, so that one
// such row may exist as on SQL Server.
QStringList UniqueIndex(const QString& schema, const QString& table, const QString& name,
                        const std::vector<KeyColumn>& columns) {
    // SQLite's unique index treats NULLs as distinct, so the first index lets any number of NULL
    // rows through. For nullable columns, the second, partial index maps NULL to an empty blob, so
    // two such rows collide.
    QStringList keyColumns;
    QStringList nullKey;
    QStringList nullable;
    for (const KeyColumn& column : columns) {
        const QString quoted = QuoteName(column.name);
        keyColumns << quoted + (column.descending ? QLatin1String(" DESC") : QLatin1String(""));
        if (column.nullable) {
            nullable << quoted + QLatin1String(" IS NULL");
            // Example: not-null a and nullable text b give "(a, ifnull(b, X'') COLLATE TSQL) WHERE
            // b IS NULL".
            nullKey << QLatin1String("ifnull(") + quoted + QLatin1String(", X'') COLLATE ") +
                           QLatin1String(column.collation);
        } else {
            nullKey << quoted;
        }
    }
    // The plain index always comes first; EmitCreateIndex depends on this. The schema goes on the
    // index name, because SQLite resolves the table of CREATE INDEX schema.x ON t within that
    // schema.
    QStringList statements{QLatin1String("CREATE UNIQUE INDEX ") + schema + QuoteName(name) +
                           QLatin1String(" ON ") + QuoteName(table) + QLatin1String(" (") +
                           keyColumns.join(QLatin1String(", ")) + QLatin1Char(')')};
    if (!nullable.isEmpty())
        statements << QLatin1String("CREATE UNIQUE INDEX ") + schema +
                          QuoteName(name + QLatin1String(kNullKeySuffix)) + QLatin1String(" ON ") +
                          QuoteName(table) + QLatin1String(" (") +
                          nullKey.join(QLatin1String(", ")) + QLatin1String(") WHERE ") +
                          nullable.join(QLatin1String(" OR "));
    return statements;
}

// The columns of the table being created, for its defaults and checks.
class TableContext : public QueryContext {
public:
    // Holds a reference, so the table must outlive the context.
    explicit TableContext(const CreateTableStmt& table) : table_(table) {}
    SqlType ColumnType(const Expr& column) override {
        // Only the last part of a qualified name is looked up. An unknown column gets a default
        // SqlType.
        const ColumnDef* def = FindColumn(table_, column.parts.last());
        return def != nullptr ? TypeOf(def->type) : SqlType();
    }
    Sql Subquery(const Query&) override {
        // Any subquery in a default or a check fails with 1046.
        throw TsqlError(1046, QStringLiteral("Subqueries are not allowed in this context. Only "
                                             "scalar expressions are allowed."));
    }

private:
    const CreateTableStmt& table_;
};

} // namespace

void EmitCreateTable(const CreateTableStmt& table, TranslatedStatement& out) {
    TableContext context(table);
    EmitState state;
    ExpressionEmitter expressions(context, state);
    const QString& name = table.table.name;
    // A name starting with '#' makes the table, its triggers and its sequence row temporary.
    const bool temporary = name.startsWith(QLatin1Char('#'));
    out.objectName = name;
    const ColumnDef* identity = nullptr;
    QStringList primaryKey;
    int primaryKeys = 0;
    for (const ColumnDef& column : table.columns) {
        if (column.identity) {
            // A second identity column fails with 2744.
            if (identity != nullptr)
                throw Error(2744,
                            QStringLiteral("Multiple identity columns specified for table "
                                           "'%1'. Only one identity column per table is "
                                           "allowed.")
                                .arg(name),
                            column.line);
            // Integer types qualify, as do decimal and numeric with a scale of 0 or less. A
            // negative scale passes, consistent with DeclaredType treating it as 0.
            const bool exact = IsIntegerType(column.type.name) ||
                               ((column.type.name == QLatin1String("decimal") ||
                                 column.type.name == QLatin1String("numeric")) &&
                                column.type.scale <= 0);
            if (!exact)
                throw Error(2749,
                            QStringLiteral("Identity column '%1' must be of data type int, "
                                           "bigint, smallint, tinyint, or decimal or numeric "
                                           "with a scale of 0, and constrained to be "
                                           "nonnullable.")
                                .arg(column.name),
                            column.line);
            // SQLite's AUTOINCREMENT always steps by 1, so any other increment is refused.
            if (column.increment != 1)
                throw Error(50000,
                            QStringLiteral("Identity column '%1': this engine numbers "
                                           "identities in steps of 1.")
                                .arg(column.name),
                            column.line);
            identity = &column;
        }
        if (column.primaryKey) {
            ++primaryKeys;
            // primaryKey keeps the columns of the last primary key seen. The count check below
            // guarantees it is then the only one.
            primaryKey = QStringList{column.name};
        }
    }
    for (const TableConstraint& constraint : table.constraints) {
        if (constraint.kind == TableConstraint::Kind::PrimaryKey) {
            ++primaryKeys;
            primaryKey = constraint.columns;
        }
    }
    if (primaryKeys > 1)
        throw Error(8110,
                    QStringLiteral("Cannot add multiple PRIMARY KEY constraints to table "
                                   "'%1'.")
                        .arg(name),
                    table.table.line);
    // The identity becomes SQLite's rowid and a key on it is that rowid. Every other key is
    // a unique index named as SQL Server names the constraint, so that a violation can
    // name it.
    const bool keyIsIdentity = identity != nullptr && primaryKey.size() == 1 &&
                               primaryKey[0].compare(identity->name, Qt::CaseInsensitive) == 0;
    // Primary key columns are written NOT NULL and never count as nullable in the key indexes.
    auto inPrimaryKey = [&](const QString& column) {
        return primaryKey.contains(column, Qt::CaseInsensitive);
    };
    // Example: UNIQUE on (a, b) in table Orders gives UQ_Orders_a_b, and a primary key on id gives
    // PK_Orders_id.
    auto generatedName = [&](bool primary, const QStringList& columns) {
        return (primary ? QStringLiteral("PK_") : QStringLiteral("UQ_")) + name + QLatin1Char('_') +
               columns.join(QLatin1Char('_'));
    };
    std::vector<Key> keys;
    auto addKey = [&](const QString& declared, bool primary, const QStringList& columns,
                      const std::vector<bool>& descending) {
        const QString keyName = declared.isEmpty() ? generatedName(primary, columns) : declared;
        // The primary key on the identity gets no index, because the rowid already enforces it;
        // only its name is recorded.
        if (primary && keyIsIdentity)
            out.constraints.append({keyName, true});
        else
            keys.push_back({keyName, primary, columns, descending});
    };
    // Column-level keys are added before table constraints, and the indexes in sqliteAfter follow
    // that order.
    for (const ColumnDef& column : table.columns) {
        if (column.primaryKey)
            addKey(column.keyName, true, {column.name}, {false});
        if (column.unique)
            addKey(column.keyName, false, {column.name}, {false});
    }
    for (const TableConstraint& constraint : table.constraints) {
        // Every table constraint other than CHECK is a key: PrimaryKey kind is primary, and the
        // rest are unique.
        if (constraint.kind != TableConstraint::Kind::Check)
            addKey(constraint.name, constraint.kind == TableConstraint::Kind::PrimaryKey,
                   constraint.columns, constraint.descending);
    }

    QStringList definitions;
    QStringList dateColumns;
    for (const ColumnDef& column : table.columns) {
        QString text = QuoteName(column.name) + QLatin1Char(' ');
        if (&column == identity) {
            // Makes the column an alias of the rowid, so no type, NOT NULL or default is written
            // for it. Its checks are still added below.
            text += QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT");
        } else {
            text += DeclaredType(column.type);
            if (IsDateType(column.type.name))
                dateColumns << column.name;
            if (column.notNull || inPrimaryKey(column.name))
                text += QLatin1String(" NOT NULL");
            if (column.defaultValue) {
                // The default is converted to the column's type through Store. A result that is
                // not constant, such as one naming a column, fails with 128.
                const Sql value =
                    Store(expressions.Emit(*column.defaultValue), TypeOf(column.type));
                if (!value.constant)
                    throw Error(128,
                                QStringLiteral("The name \"%1\" is not permitted in this "
                                               "context. Valid expressions are constants, "
                                               "constant expressions, and (in some contexts) "
                                               "variables. Column names are not permitted.")
                                    .arg(column.name),
                                column.line);
                text += QLatin1String(" DEFAULT (") + value.text + QLatin1Char(')');
            }
        }
        for (const ExprPtr& check : column.checks)
            text += QLatin1String(" CHECK (") + expressions.Emit(*check).text + QLatin1Char(')');
        definitions << text;
    }
    // Table-level checks follow all column definitions and keep their constraint name when one is
    // given.
    for (const TableConstraint& constraint : table.constraints) {
        if (constraint.kind != TableConstraint::Kind::Check)
            continue;
        QString text;
        if (!constraint.name.isEmpty())
            text += QLatin1String("CONSTRAINT ") + QuoteName(constraint.name) + QLatin1Char(' ');
        text +=
            QLatin1String("CHECK (") + expressions.Emit(*constraint.check).text + QLatin1Char(')');
        definitions << text;
    }
    out.sqlite =
        (temporary ? QLatin1String("CREATE TEMP TABLE ") : QLatin1String("CREATE TABLE ")) +
        TableName(table.table) + QLatin1String(" (") + definitions.join(QLatin1String(", ")) +
        QLatin1Char(')');

    // Throws 208 for an owner other than dbo.
    const QString schema = SchemaPrefix(table.table);
    for (const Key& key : keys) {
        std::vector<KeyColumn> columns;
        for (qsizetype i = 0; i < key.columns.size(); ++i) {
            const ColumnDef* def = FindColumn(table, key.columns[i]);
            // Relies on key.descending having one entry per column. A column not found in the
            // table counts as not nullable and uses BINARY.
            columns.push_back({key.columns[i], key.descending[static_cast<size_t>(i)],
                               def != nullptr && !def->notNull && !inPrimaryKey(def->name),
                               def != nullptr ? Collation(TypeOf(def->type)) : "BINARY"});
        }
        // Each key adds one or two statements, the second only when a key column can hold NULL.
        out.sqliteAfter << UniqueIndex(schema, name, key.name, columns);
        out.constraints.append({key.name, key.primary});
    }
    if (!dateColumns.isEmpty()) {
        // Dates may arrive as 'YYYY-MM-DD', 'YYYYMMDD' and the like; store them in the
        // canonical form so that text order is time order.
        QStringList checks;
        QStringList fixes;
        QStringList quoted;
        for (const QString& column : dateColumns) {
            // tsql_dt_ok and tsql_dt_fix are SQL functions that the connection running these
            // statements must know. The trigger fires only when some date column fails tsql_dt_ok,
            // and it then rewrites every date column of that row.
            checks << QLatin1String("tsql_dt_ok(new.") + QuoteName(column) + QLatin1Char(')');
            fixes << QuoteName(column) + QLatin1String(" = tsql_dt_fix(") + QuoteName(column) +
                         QLatin1Char(')');
            quoted << QuoteName(column);
        }
        const QString when = QLatin1String(" FOR EACH ROW WHEN NOT (") +
                             checks.join(QLatin1String(" AND ")) + QLatin1String(") BEGIN ");
        const QString body = QLatin1String("UPDATE ") + QuoteName(name) + QLatin1String(" SET ") +
                             fixes.join(QLatin1String(", ")) +
                             QLatin1String(" WHERE rowid = new.rowid; END");
        const QString create =
            temporary ? QLatin1String("CREATE TEMP TRIGGER ") : QLatin1String("CREATE TRIGGER ");
        // Example: table Orders gets triggers named tsql_dt_Orders_insert and
        // tsql_dt_Orders_update.
        out.sqliteAfter << create + schema +
                               QuoteName(QLatin1String("tsql_dt_") + name +
                                         QLatin1String("_insert")) +
                               QLatin1String(" AFTER INSERT ON ") + QuoteName(name) + when + body;
        out.sqliteAfter << create + schema +
                               QuoteName(QLatin1String("tsql_dt_") + name +
                                         QLatin1String("_update")) +
                               QLatin1String(" AFTER UPDATE OF ") +
                               quoted.join(QLatin1String(", ")) + QLatin1String(" ON ") +
                               QuoteName(name) + when + body;
    }
    // sqlite_sequence holds the last value handed out, and AUTOINCREMENT gives seq + 1 next. So
    // seed 100 inserts 99 and the first row gets 100. This must run after the CREATE TABLE, which
    // creates sqlite_sequence.
    if (identity != nullptr && identity->seed != 1)
        out.sqliteAfter << QLatin1String("INSERT INTO ") +
                               (temporary ? QStringLiteral("temp.") : schema) +
                               QLatin1String("sqlite_sequence (name, seq) VALUES (") +
                               QuoteString(name) + QLatin1String(", ") +
                               QString::number(identity->seed - 1) + QLatin1Char(')');
}

// With a null table, every column counts as not nullable and uses BINARY, so a unique index gets
// no NULL-key companion.
void EmitCreateIndex(const CreateIndexStmt& index, const TableDefinition* table,
                     TranslatedStatement& out) {
    out.objectName = index.name;
    std::vector<KeyColumn> columns;
    for (qsizetype i = 0; i < index.columns.size(); ++i) {
        const ColumnDefinition* column =
            table != nullptr ? table->Column(index.columns[i]) : nullptr;
        columns.push_back({index.columns[i], index.descending[static_cast<size_t>(i)],
                           column != nullptr && !column->notNull,
                           column != nullptr ? Collation(column->type) : "BINARY"});
    }
    if (index.unique) {
        const QStringList statements =
            UniqueIndex(SchemaPrefix(index.table), index.table.name, index.name, columns);
        // The plain unique index becomes the statement, and any NULL-key index follows it.
        out.sqlite = statements.first();
        out.sqliteAfter = statements.mid(1);
        return;
    }
    QStringList keyColumns;
    for (const KeyColumn& column : columns)
        keyColumns << QuoteName(column.name) +
                          (column.descending ? QLatin1String(" DESC") : QLatin1String(""));
    out.sqlite = QLatin1String("CREATE INDEX ") + SchemaPrefix(index.table) +
                 QuoteName(index.name) + QLatin1String(" ON ") + QuoteName(index.table.name) +
                 QLatin1String(" (") + keyColumns.join(QLatin1String(", ")) + QLatin1Char(')');
}

} // namespace kelvo::engine::tsql
