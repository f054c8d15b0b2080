#include "data/DataBaseOperateADOUnit.h"

namespace {

QString QuoteValue(const QString& value) {
    const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) &&
                       !value.contains(QLatin1Char('\'')) && value.trimmed().size() == value.size();
    if (plain)
        return value;
    if (!value.contains(QLatin1Char('"')))
        return QLatin1Char('"') + value + QLatin1Char('"');
    QString doubled = value;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

} // namespace

QString BuildConnectionString(const QString& server, const QString& database, const QString& user,
                              const QString& password) {
    QString text = QStringLiteral("Provider=SQLOLEDB.1;");
    if (!password.isEmpty())
        text += QStringLiteral("PassWord=") + QuoteValue(password) +
                QStringLiteral(";Persist Security Info=True;");
    else
        text += QStringLiteral("Persist Security Info=False;");
    text += QStringLiteral("User ID=") + QuoteValue(user) + QLatin1Char(';');
    text += QStringLiteral("Initial Catalog=") + QuoteValue(database) + QLatin1Char(';');
    text += QStringLiteral("Data Source=") + QuoteValue(server);
    return text;
}
