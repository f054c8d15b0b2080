#include "engine/tsql/TsqlDataChanges.h"

#include "engine/tsql/TsqlCasting.h"
#include "engine/tsql/TsqlDialect.h"
#include "engine/tsql/TsqlTranslator.h"

namespace kelvo::engine::tsql {
namespace {

// The scope of an UPDATE or DELETE: its table.
Scope TableScope(QueryEmitter& emitter, const ObjectName& table) {
    Scope scope;
    scope.sources.push_back(emitter.TableSource(table));
    return scope;
}

} // namespace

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
                throw TsqlError(207, QStringLiteral("Invalid column name '%1'.").arg(name),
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

} // namespace kelvo::engine::tsql
