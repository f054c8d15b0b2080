#include "engine/tsql/PgDefinitions.h"

#include "engine/tsql/TsqlCasting.h"
#include "engine/tsql/TsqlDialect.h"
#include "engine/tsql/TsqlExpressions.h"

#include <algorithm>
#include <functional>

namespace kelvo::engine::tsql {

QString PgValueType(const SqlType& type) {
    if (type.IsInteger())
        return QStringLiteral("bigint");
    if (type.kind == TypeKind::Decimal)
        return QStringLiteral("numeric(%1,%2)").arg(type.precision).arg(type.scale);
    if (type.kind == TypeKind::Money || type.kind == TypeKind::SmallMoney)
        return QStringLiteral("numeric(19,4)");
    if (type.kind == TypeKind::Float || type.kind == TypeKind::Real)
        return QStringLiteral("double precision");
    if (type.IsDate() || type.IsText())
        return QStringLiteral("text");
    return QStringLiteral("bytea");
}

namespace {

QString StorageType(const SqlType& type) {
    if (type.IsDate())
        return QStringLiteral("text COLLATE \"C\"");
    if (type.IsText())
        return QStringLiteral("text COLLATE tsql");
    return PgValueType(type);
}

// The columns of the table being created, for its defaults and checks.
class TableContext : public QueryContext {
public:
    explicit TableContext(const CreateTableStmt& table) : table_(table) {}
    SqlType ColumnType(const Expr& column) override {
        for (const ColumnDef& def : table_.columns) {
            if (def.name.compare(column.parts.last(), Qt::CaseInsensitive) == 0)
                return TypeOf(def.type);
        }
        return {};
    }
    bool TakesSubqueries() const override { return false; }
    Sql Subquery(const Query&) override {
        throw TsqlError(1046, QStringLiteral("Subqueries are not allowed in this context. Only "
                                             "scalar expressions are allowed."));
    }

private:
    const CreateTableStmt& table_;
};

// The key of an index: text columns without their trailing blanks, as they compare.
QString KeyList(const QStringList& columns, const std::vector<bool>& descending,
                const std::function<bool(const QString&)>& isText) {
    QStringList names;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString name = QuoteName(columns[i]);
        names << (isText(columns[i]) ? QLatin1String("rtrim(") + name + QLatin1Char(')') : name) +
                     (static_cast<size_t>(i) < descending.size() && descending[i]
                          ? QLatin1String(" DESC")
                          : QLatin1String(""));
    }
    return names.join(QLatin1String(", "));
}

} // namespace

QString PgColumnComment(const TypeName& type) {
    const SqlType sql = TypeOf(type);
    QString text = type.name;
    if (sql.IsText() && !sql.IsLarge())
        text += QLatin1Char('(') +
                (sql.length == kMaxLength ? QStringLiteral("max")
                                          : QString::number(sql.length < 0 ? 1 : sql.length)) +
                QLatin1Char(')');
    else if (sql.kind == TypeKind::Decimal)
        text += QStringLiteral("(%1,%2)").arg(sql.precision).arg(sql.scale);
    return text;
}

void EmitPgCreateTable(const CreateTableStmt& table, TranslatedStatement& out) {
    const QString tableName = TableName(table.table);
    TableContext context(table);
    EmitState state;
    ExpressionEmitter expressions(context, state);
    const auto isText = [&table](const QString& name) {
        for (const ColumnDef& column : table.columns) {
            if (column.name.compare(name, Qt::CaseInsensitive) == 0)
                return TypeOf(column.type).IsText();
        }
        return false;
    };
    // A key over text is a unique index on the texts without trailing blanks (which a
    // constraint cannot be); the columns of such a primary key refuse NULL themselves.
    QStringList keyIndexes;
    QStringList textKeyColumns;
    const auto textKey = [&](const QString& name, bool primary, const QStringList& columns,
                             const std::vector<bool>& descending) {
        if (std::none_of(columns.begin(), columns.end(), isText))
            return false;
        const QString index = !name.isEmpty() ? name
                              : primary
                                  ? table.table.name + QLatin1String("_pkey")
                                  : table.table.name + QLatin1Char('_') +
                                        columns.join(QLatin1Char('_')) + QLatin1String("_key");
        keyIndexes << QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                          .arg(QuoteName(index), tableName, KeyList(columns, descending, isText));
        if (primary)
            textKeyColumns << columns;
        return true;
    };
    QStringList constraints;
    for (const TableConstraint& constraint : table.constraints) {
        QString sql = constraint.name.isEmpty() ? QString()
                                                : QLatin1String("CONSTRAINT ") +
                                                      QuoteName(constraint.name) + QLatin1Char(' ');
        switch (constraint.kind) {
        case TableConstraint::Kind::PrimaryKey:
        case TableConstraint::Kind::Unique: {
            const bool primary = constraint.kind == TableConstraint::Kind::PrimaryKey;
            if (textKey(constraint.name, primary, constraint.columns, constraint.descending))
                continue;
            sql += (primary ? QLatin1String("PRIMARY KEY (") : QLatin1String("UNIQUE (")) +
                   KeyList(constraint.columns, {}, isText) + QLatin1Char(')');
            break;
        }
        case TableConstraint::Kind::Check:
            sql += QLatin1String("CHECK (") + expressions.Emit(*constraint.check).text +
                   QLatin1Char(')');
            break;
        }
        constraints << sql;
    }
    QStringList parts;
    QStringList dates;
    for (const ColumnDef& column : table.columns) {
        const SqlType type = TypeOf(column.type);
        QString sql = QuoteName(column.name) + QLatin1Char(' ') + StorageType(type);
        if (column.identity)
            sql +=
                QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY (START WITH %1 INCREMENT BY %2)")
                    .arg(column.seed)
                    .arg(column.increment);
        if (column.notNull || column.primaryKey ||
            textKeyColumns.contains(column.name, Qt::CaseInsensitive))
            sql += QLatin1String(" NOT NULL");
        if (column.defaultValue)
            sql += QLatin1String(" DEFAULT ") +
                   Store(expressions.Emit(*column.defaultValue), type).text;
        if ((column.primaryKey || column.unique) &&
            !textKey(column.keyName, column.primaryKey, {column.name}, {}))
            sql += (column.keyName.isEmpty()
                        ? QString()
                        : QLatin1String(" CONSTRAINT ") + QuoteName(column.keyName)) +
                   (column.primaryKey ? QLatin1String(" PRIMARY KEY") : QLatin1String(" UNIQUE"));
        for (const ExprPtr& check : column.checks)
            sql += QLatin1String(" CHECK (") + expressions.Emit(*check).text + QLatin1Char(')');
        parts << sql;
        out.sqliteAfter << QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3")
                               .arg(tableName, QuoteName(column.name),
                                    QuoteString(PgColumnComment(column.type) + QLatin1Char(' ') +
                                                column.name));
        if (type.IsDate())
            dates << QStringLiteral("NEW.%1 := tsql_to_datetime(NEW.%1, -1, %2);")
                         .arg(QuoteName(column.name),
                              QString::number(type.kind == TypeKind::SmallDateTime ? 1 : 0));
    }
    parts << constraints;
    out.sqlite = QLatin1String("CREATE TABLE ") + tableName + QLatin1String(" (") +
                 parts.join(QLatin1String(", ")) + QLatin1Char(')');
    out.objectName = table.table.name;
    out.sqliteAfter << keyIndexes;
    out.sqliteAfter << QStringLiteral("COMMENT ON TABLE %1 IS %2")
                           .arg(tableName, QuoteString(table.table.name));
    if (!dates.isEmpty()) {
        // Datetimes are kept in the canonical text form whatever form a value came in.
        const QString function = QuoteName(QLatin1String("kelvo_dates_") + table.table.name);
        out.sqliteAfter << QStringLiteral(
                               "CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql "
                               "AS $body$ BEGIN %2 RETURN NEW; END $body$")
                               .arg(function, dates.join(QLatin1Char(' ')))
                        << QStringLiteral("CREATE TRIGGER kelvo_dates BEFORE INSERT OR UPDATE ON "
                                          "%1 FOR EACH ROW EXECUTE FUNCTION %2()")
                               .arg(tableName, function);
    }
}

void EmitPgCreateIndex(const CreateIndexStmt& index, const TableDefinition* table,
                       TranslatedStatement& out) {
    const auto isText = [table](const QString& name) {
        const ColumnDefinition* column = table != nullptr ? table->Column(name) : nullptr;
        return column != nullptr && column->type.IsText();
    };
    out.sqlite =
        QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
            .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), QuoteName(index.name),
                 TableName(index.table), KeyList(index.columns, index.descending, isText));
    out.objectName = index.name;
}

} // namespace kelvo::engine::tsql
