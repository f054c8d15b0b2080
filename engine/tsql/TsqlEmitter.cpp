/*
 * Turns one parsed Statement into a TranslatedStatement in the requested dialect. EmitStatement
 * opens a DialectScope for the call and a QueryEmitter over the catalog. Emit then dispatches by
 * kind to the query, data-change and definition emitters, and fills the result column types and
 * object names. Once all expressions have registered their parameters, it reads the emitter's
 * EmitState to check the parameter style, build the parameter name list and copy the user-function
 * and row-count flags.
 */
#include "engine/tsql/TsqlEmitter.h"

#include "engine/tsql/PgDefinitions.h"
#include "engine/tsql/TsqlDataChanges.h"
#include "engine/tsql/TsqlDecimal.h"
#include "engine/tsql/TsqlDefinitions.h"
#include "engine/tsql/TsqlDialect.h"
#include "engine/tsql/TsqlExpressions.h"
#include "engine/tsql/TsqlQueries.h"
#include "engine/tsql/TsqlTranslator.h"

namespace kelvo::engine::tsql {
namespace {

ValueKind KindOf(const SqlType& type) {
    // bigint is tested before the general integer test, so it alone maps to LongLong.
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
    // Skips quoted strings and quoted names through ClosingQuote, so a ':' inside quotes is not a
    // parameter. Example: "SELECT :b, ':a', :a, :b" gives [":b", ":a"], with the colon kept in
    // each name.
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
            // Steps back one place because the loop's increment moves on to end.
            i = end - 1;
        }
    }
    return names;
}

TranslatedStatement Emit(QueryEmitter& emitter, const Statement& s) {
    // Starts from the statement's info, so kinds without their own case keep it and get no SQL.
    TranslatedStatement out = s.info;
    out.kind = s.kind;
    out.line = s.line;
    switch (s.kind) {
    case StatementKind::Assign:
    case StatementKind::Branch:
    case StatementKind::Jump:
    case StatementKind::Print:
    case StatementKind::RaiseError:
        // These kinds fail on PostgreSQL. On SQLite they carry only the SQL of an optional query,
        // with no column names requested.
        if (ForPostgreSql())
            throw NotOnPostgreSql(s.line);
        if (s.query)
            out.sqlite = emitter.EmitQuery(*s.query, nullptr).sql;
        break;
    case StatementKind::Select: {
        // Column types and places are filled only when the query's output is known.
        const QueryOutput output = emitter.EmitQuery(*s.query, &out.columnNames);
        out.sqlite = output.sql;
        if (output.known) {
            for (const OutputColumn& column : output.columns) {
                out.columnTypes << KindOf(column.type);
                out.columnPlaces << PlacesOf(column.type);
            }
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
                // Set when the insert's column list names the identity column. Without a catalog
                // entry, the value from s.info stays.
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
        // TableName throws 208 for an owner other than dbo.
        out.sqlite = QLatin1String("DROP TABLE ") + TableName(s.dropTable);
        out.objectName = s.dropTable.name;
        break;
    default:
        break;
    }
    const EmitState& state = emitter.State();
    // Mixing positional parameters with named or session-bound ones fails with 50000.
    if (state.positional > 0 && (!state.named.isEmpty() || state.boundBySession))
        throw TsqlError(50000,
                        QStringLiteral("A statement uses both named (:name, @variable, @@name) "
                                       "and positional (?) parameters."),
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
    // The scope restores the previous dialect whether Emit returns or throws.
    const DialectScope scope(dialect);
    QueryEmitter emitter(catalog);
    return Emit(emitter, statement);
}

} // namespace kelvo::engine::tsql
