#include "worklog/WorklogSqlUnit.h"

QString DayRangeCondition(const QString& column, int from, int to) {
    return QStringLiteral("and ((") + column + QStringLiteral(">=CONVERT(CHAR(10),dateadd(day,") +
           QString::number(from) + QStringLiteral(",getdate()),120))") + QStringLiteral("and (") +
           column + QStringLiteral("<=CONVERT(CHAR(10),dateadd(day,") + QString::number(to) +
           QStringLiteral(",getdate()),120)))");
}
