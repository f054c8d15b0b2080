#include "engine/pg/PgErrors.h"

#include "engine/pg/PgCatalog.h"
#include "engine/tsql/TsqlAst.h"

#include <QRegularExpression>

#include <libpq-fe.h>

namespace kelvo::engine::pg {
namespace {

QString Field(const PGresult* result, int field) {
    const char* value = result != nullptr ? PQresultErrorField(result, field) : nullptr;
    return value != nullptr ? QString::fromUtf8(value) : QString();
}

// The first "quoted" name of a message.
QString Quoted(const QString& message) {
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    const auto match = quoted.match(message);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

TsqlError PgError(const PGresult* result, const QString& fallback, const PgCatalog& catalog,
                  const TranslatedStatement* statement) {
    const QString state = Field(result, PG_DIAG_SQLSTATE);
    QString message = Field(result, PG_DIAG_MESSAGE_PRIMARY);
    if (message.isEmpty())
        message = fallback.trimmed();
    const int line = statement != nullptr ? statement->line : 0;
    static const QRegularExpression numbered(QStringLiteral("^Msg (\\d+): (.*)$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    if (const auto match = numbered.match(message); match.hasMatch())
        return TsqlError(match.captured(1).toInt(), match.captured(2), line);
    const QString table = catalog.DeclaredName(Field(result, PG_DIAG_TABLE_NAME));
    if (state == QLatin1String("23505")) {
        const QString constraint = Field(result, PG_DIAG_CONSTRAINT_NAME);
        const bool primary = constraint.endsWith(QLatin1String("_pkey")) ||
                             constraint.startsWith(QLatin1String("pk"), Qt::CaseInsensitive);
        return TsqlError(
            2627,
            QStringLiteral("Violation of %1 constraint '%2'. Cannot insert duplicate "
                           "key in object 'dbo.%3'.")
                .arg(primary ? QStringLiteral("PRIMARY KEY") : QStringLiteral("UNIQUE KEY"),
                     constraint, table),
            line);
    }
    if (state == QLatin1String("23502"))
        return TsqlError(515,
                         QStringLiteral("Cannot insert the value NULL into column '%1', table "
                                        "'%2'; column does not allow nulls. %3 fails.")
                             .arg(Field(result, PG_DIAG_COLUMN_NAME), table,
                                  statement != nullptr && statement->kind == StatementKind::Update
                                      ? QStringLiteral("UPDATE")
                                      : QStringLiteral("INSERT")),
                         line);
    if (state == QLatin1String("23514"))
        return TsqlError(547,
                         QStringLiteral("The statement conflicted with the CHECK constraint "
                                        "\"%1\".")
                             .arg(Field(result, PG_DIAG_CONSTRAINT_NAME)),
                         line);
    if (state == QLatin1String("42P01"))
        return TsqlError(208, QStringLiteral("Invalid object name '%1'.").arg(Quoted(message)),
                         line);
    if (state == QLatin1String("42703")) {
        QString column = Quoted(message);
        column = column.mid(column.lastIndexOf(QLatin1Char('.')) + 1);
        return TsqlError(207, QStringLiteral("Invalid column name '%1'.").arg(column), line);
    }
    if (state == QLatin1String("42702"))
        return TsqlError(209, QStringLiteral("Ambiguous column name '%1'.").arg(Quoted(message)),
                         line);
    if (state == QLatin1String("42P07"))
        return TsqlError(2714,
                         QStringLiteral("There is already an object named '%1' in the database.")
                             .arg(statement != nullptr ? statement->objectName : Quoted(message)),
                         line);
    if (state == QLatin1String("42883") && statement != nullptr) {
        for (const auto& [sqlName, written] : statement->userFunctions) {
            if (message.contains(sqlName))
                return TsqlError(4121,
                                 QStringLiteral("Cannot find either column \"dbo\" or the "
                                                "user-defined function or aggregate \"%1\", or "
                                                "the name is ambiguous.")
                                     .arg(written),
                                 line);
        }
    }
    if (state == QLatin1String("22012"))
        return TsqlError(8134, QStringLiteral("Divide by zero error encountered."), line);
    if (state == QLatin1String("22003"))
        return TsqlError(8115, QStringLiteral("Arithmetic overflow error converting expression."),
                         line);
    if (state == QLatin1String("22P02"))
        return TsqlError(245, QStringLiteral("Conversion failed: %1").arg(message), line);
    if (state == QLatin1String("40P01"))
        return TsqlError(1205,
                         QStringLiteral("Transaction was deadlocked on lock resources with another "
                                        "process and has been chosen as the deadlock victim. "
                                        "Rerun the transaction."),
                         line);
    // max_stack_depth, or a statement too complex to plan.
    if (state == QLatin1String("54001"))
        return tsql::NestedTooDeeply(line);
    if (state == QLatin1String("42601"))
        return TsqlError(102, QStringLiteral("Incorrect syntax: %1").arg(message), line);
    return TsqlError(50000, message, line);
}

} // namespace kelvo::engine::pg
