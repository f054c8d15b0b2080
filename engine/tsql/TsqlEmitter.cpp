#include "engine/tsql/TsqlEmitter.h"

#include "engine/tsql/PgDefinitions.h"
#include "engine/tsql/TsqlCasting.h"
#include "engine/tsql/TsqlDefinitions.h"
#include "engine/tsql/TsqlDialect.h"
#include "engine/tsql/TsqlExpressions.h"
#include "engine/tsql/TsqlQueries.h"
#include "engine/tsql/TsqlTranslator.h"

namespace kelvo::engine::tsql {
namespace {

TsqlError Error(int number, const QString& message, int line) {
    return TsqlError(number, message, line);
}

ValueKind KindOf(const SqlType& type) {
    if (type.kind == TypeKind::BigInt)
        return ValueKind::LongLong;
    if (type.IsInteger())
        return ValueKind::Int;
    if (type.IsNumeric())
        return ValueKind::Double;
    if (type.IsDate())
        return ValueKind::DateTime;
    if (type.IsText())
        return ValueKind::Text;
    if (type.IsBinary())
        return ValueKind::Blob;
    return ValueKind::Unknown;
}

// SQLite numbers named parameters by their first appearance in the text it reads.
QStringList NamedParametersInOrder(const QString& sql) {
    QStringList names;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = ClosingQuote(sql, i);
        } else if (c == QLatin1Char(':')) {
            qsizetype end = i + 1;
            while (end < sql.size() &&
                   (sql[end].isLetterOrNumber() || sql[end] == QLatin1Char('_') ||
                    sql[end] == QLatin1Char('#') || sql[end] == QLatin1Char('@') ||
                    sql[end] == QLatin1Char('$')))
                ++end;
            const QString name = sql.mid(i, end - i);
            if (!names.contains(name))
                names << name;
            i = end - 1;
        }
    }
    return names;
}

// The scope of an UPDATE or DELETE: its table.
Scope TableScope(QueryEmitter& emitter, const ObjectName& table) {
    Scope scope;
    Source source;
    source.alias = table.name;
    if (const TableDefinition* definition = emitter.Lookup(table)) {
        source.known = true;
        for (const ColumnDefinition& column : definition->columns)
            source.columns.push_back({column.name, column.type});
    }
    scope.sources.push_back(std::move(source));
    return scope;
}

QString EmitInsert(QueryEmitter& emitter, const InsertStmt& insert) {
    QString sql = QLatin1String("INSERT INTO ") + TableName(insert.table);
    if (insert.defaultValues)
        return sql + QLatin1String(" DEFAULT VALUES");
    // The columns the values go to: those named, or every column but the identity.
    std::vector<const ColumnDefinition*> targets;
    const TableDefinition* table = emitter.Lookup(insert.table);
    QStringList names = insert.columns;
    if (table != nullptr) {
        for (const QString& name : insert.columns) {
            targets.push_back(table->Column(name));
            if (targets.back() == nullptr)
                throw Error(207, QStringLiteral("Invalid column name '%1'.").arg(name),
                            insert.table.line);
        }
        if (insert.columns.isEmpty()) {
            for (const ColumnDefinition& column : table->columns) {
                if (!column.identity) {
                    targets.push_back(&column);
                    names << column.name;
                }
            }
        }
    }
    auto store = [&](const Sql& value, size_t index) {
        const ColumnDefinition* target = index < targets.size() ? targets[index] : nullptr;
        return target != nullptr ? Store(value, target->type) : value;
    };
    QStringList quoted;
    for (const QString& name : names)
        quoted << QuoteName(name);
    if (!quoted.isEmpty())
        sql += QLatin1String(" (") + quoted.join(QLatin1String(", ")) + QLatin1Char(')');
    if (insert.query) {
        const QueryOutput rows = emitter.EmitQuery(*insert.query);
        // Each value converts as its column stores it: the rows are read by position.
        QStringList columns;
        QStringList values;
        bool converted = false;
        for (size_t i = 0; i < rows.columns.size() && rows.known; ++i) {
            const QString name = QStringLiteral("c%1").arg(i + 1);
            const Sql value = store({name, rows.columns[i].type, true, false}, i);
            converted = converted || value.text != name;
            columns << name;
            values << value.text;
        }
        if (!converted)
            return sql + QLatin1Char(' ') + rows.sql;
        return QLatin1String("WITH kelvo_rows(") + columns.join(QLatin1String(", ")) +
               QLatin1String(") AS (") + rows.sql + QLatin1String(") ") + sql +
               QLatin1String(" SELECT ") + values.join(QLatin1String(", ")) +
               QLatin1String(" FROM kelvo_rows");
    }
    sql += QLatin1String(" VALUES ");
    Scope none;
    emitter.InScope(none, [&] {
        for (size_t r = 0; r < insert.rows.size(); ++r) {
            if (r > 0)
                sql += QLatin1String(", ");
            QStringList values;
            for (size_t i = 0; i < insert.rows[r].size(); ++i)
                values << store(emitter.EmitExpr(*insert.rows[r][i]), i).text;
            sql += QLatin1Char('(') + values.join(QLatin1String(", ")) + QLatin1Char(')');
        }
        return 0;
    });
    return sql;
}

QString EmitUpdate(QueryEmitter& emitter, const UpdateStmt& update) {
    Scope scope = TableScope(emitter, update.table);
    const TableDefinition* table = emitter.Lookup(update.table);
    return emitter.InScope(scope, [&] {
        QStringList assignments;
        for (const Assignment& assignment : update.assignments) {
            Sql value = emitter.EmitExpr(*assignment.value);
            const ColumnDefinition* column =
                table != nullptr ? table->Column(assignment.column) : nullptr;
            if (column != nullptr)
                value = Store(value, column->type);
            assignments << QuoteName(assignment.column) + QLatin1String(" = ") + value.text;
        }
        QString sql = QLatin1String("UPDATE ") + TableName(update.table) + QLatin1String(" SET ") +
                      assignments.join(QLatin1String(", "));
        if (update.where)
            sql += QLatin1String(" WHERE ") + emitter.EmitExpr(*update.where).text;
        return sql;
    });
}

QString EmitDelete(QueryEmitter& emitter, const DeleteStmt& del) {
    Scope scope = TableScope(emitter, del.table);
    return emitter.InScope(scope, [&] {
        QString sql = QLatin1String("DELETE FROM ") + TableName(del.table);
        if (del.where)
            sql += QLatin1String(" WHERE ") + emitter.EmitExpr(*del.where).text;
        return sql;
    });
}

TranslatedStatement Emit(QueryEmitter& emitter, const Statement& s) {
    TranslatedStatement out = s.info;
    out.kind = s.kind;
    out.line = s.line;
    switch (s.kind) {
    case StatementKind::Select: {
        const QueryOutput output = emitter.EmitQuery(*s.query, &out.columnNames);
        out.sqlite = output.sql;
        if (output.known) {
            for (const OutputColumn& column : output.columns)
                out.columnTypes << KindOf(column.type);
            // PostgreSQL reports names in lower case: the reader gets them as declared.
            if (ForPostgreSql() && out.columnNames.isEmpty()) {
                for (const OutputColumn& column : output.columns)
                    out.columnNames << column.name;
            }
        }
        break;
    }
    case StatementKind::Insert:
        out.sqlite = EmitInsert(emitter, *s.insert);
        out.objectName = s.insert->table.name;
        if (const TableDefinition* table = emitter.Lookup(s.insert->table)) {
            for (const ColumnDefinition& column : table->columns) {
                if (column.identity)
                    out.namesIdentity =
                        s.insert->columns.contains(column.name, Qt::CaseInsensitive);
            }
        }
        break;
    case StatementKind::Update:
        out.sqlite = EmitUpdate(emitter, *s.update);
        out.objectName = s.update->table.name;
        break;
    case StatementKind::Delete:
        out.sqlite = EmitDelete(emitter, *s.del);
        out.objectName = s.del->table.name;
        break;
    case StatementKind::CreateTable:
        if (ForPostgreSql())
            EmitPgCreateTable(*s.createTable, out);
        else
            EmitCreateTable(*s.createTable, out);
        break;
    case StatementKind::CreateIndex:
        if (ForPostgreSql())
            EmitPgCreateIndex(*s.createIndex, emitter.Lookup(s.createIndex->table), out);
        else
            EmitCreateIndex(*s.createIndex, emitter.Lookup(s.createIndex->table), out);
        break;
    case StatementKind::DropTable:
        out.sqlite = QLatin1String("DROP TABLE ") + TableName(s.dropTable);
        out.objectName = s.dropTable.name;
        break;
    default:
        break;
    }
    const EmitState& state = emitter.State();
    if (state.positional > 0 && !state.named.isEmpty())
        throw Error(50000,
                    QStringLiteral("A statement uses both named (:name) and positional (?) "
                                   "parameters."),
                    s.line);
    for (int i = 0; i < state.positional; ++i)
        out.parameterNames << QStringLiteral("?");
    if (!state.named.isEmpty())
        out.parameterNames = NamedParametersInOrder(out.sqlite);
    out.userFunctions = state.userFunctions;
    out.readsRowCount = state.readsRowCount;
    return out;
}

} // namespace

TranslatedStatement EmitStatement(const Statement& statement, const Catalog* catalog,
                                  SqlDialect dialect) {
    const DialectScope scope(dialect);
    QueryEmitter emitter(catalog);
    return Emit(emitter, statement);
}

} // namespace kelvo::engine::tsql
