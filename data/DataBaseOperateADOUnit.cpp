#include "data/DataBaseOperateADOUnit.h"

#include "data/AdoConnectionUnit.h"
#include "data/AdoQueryUnit.h"
#include "data/PublicMethodUnit.h"
#include "shell/core/MessageService.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDatabase, "kelvo.data")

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

namespace {

const QString kSqlError = QStringLiteral("执行SQL语句错误或数据库连接断开");

// The user sees the fixed message; the log keeps what went wrong. Statements carry user values
// only as parameters, which are not logged.
void LogStatementFailure(const QString& sql, const std::exception& e) {
    QString statement = sql;
    statement.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    qCWarning(lcDatabase).noquote() << "statement failed:" << QString::fromUtf8(e.what()) << "\n"
                                    << statement;
}

// Where the connection went, without its password.
void LogConnectFailure(const QString& connectionString, const std::exception& e) {
    const TConnectionParams target = ParseConnectionString(connectionString);
    qCWarning(lcDatabase).noquote()
        << "cannot connect to server" << target.server << "database" << target.database << "as"
        << target.user << ":" << QString::fromUtf8(e.what());
}

void SetStatement(TADOQuery& query, const QString& sql, const TSqlParams& params = {}) {
    query.Close();
    query.SQL = QStringList{sql};
    query.ClearParameters();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.SetParameter(it.key(), it.value());
}

int ListCount(const QString& list) {
    return GetCharCount(list, QStringLiteral(",")) + 1;
}

QString ListItem(const QString& list, int item) {
    return GetStrListItem(list, item).trimmed();
}

const QVariant& ValueAt(const QVariantList& values, int index, const QString& name) {
    if (index < 0 || index >= values.size())
        throw EDatabaseError(QStringLiteral("缺少 %1 的值").arg(name));
    return values[index];
}

// Skips blanks; returns the position of the next character.
qsizetype SkipBlanks(const QString& text, qsizetype i) {
    while (i < text.size() && text[i].isSpace())
        ++i;
    return i;
}

// A list of quoted texts ('a','b''c',N'd') or numbers, as the "in" operator takes it: nothing in
// it can end the list or start another clause.
bool IsLiteralList(const QString& text) {
    qsizetype i = SkipBlanks(text, 0);
    if (i == text.size())
        return false;
    while (true) {
        if (i < text.size() && (text[i] == QLatin1Char('N') || text[i] == QLatin1Char('n')) &&
            i + 1 < text.size() && text[i + 1] == QLatin1Char('\''))
            ++i;
        if (i < text.size() && text[i] == QLatin1Char('\'')) {
            ++i;
            while (true) {
                if (i >= text.size())
                    return false;
                if (text[i] == QLatin1Char('\'')) {
                    if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else {
            if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
                ++i;
            const qsizetype start = i;
            while (i < text.size() && (text[i].isDigit() || text[i] == QLatin1Char('.')))
                ++i;
            if (i == start || text.mid(start, i - start).count(QLatin1Char('.')) > 1)
                return false;
        }
        i = SkipBlanks(text, i);
        if (i == text.size())
            return true;
        if (text[i] != QLatin1Char(','))
            return false;
        i = SkipBlanks(text, i + 1);
    }
}

// Runs one built statement; on any error shows the verb and table, then the statement, and
// aborts.
template <class Build>
void RunBuiltStatement(TADOQuery& query, const QString& verb, const QString& tableName,
                       Build&& build) {
    query.Close();
    query.SQL.clear();
    query.ClearParameters();
    try {
        build();
    } catch (const std::exception& e) {
        LogStatementFailure(query.CommandText(), e);
        ShowMsg(verb + tableName + QStringLiteral("表出错！"));
        ShowMsg(query.CommandText());
        Abort();
    }
}

} // namespace

bool CanConnect(const QString& connectionString) {
    TADOConnection connection;
    connection.LoginPrompt = false;
    connection.ConnectionString = connectionString;
    try {
        connection.Open();
        return true;
    } catch (const std::exception& e) {
        LogConnectFailure(connectionString, e);
        return false;
    }
}

bool CanConnectTo(const QString& server, const QString& database, const QString& user,
                  const QString& password) {
    return CanConnect(BuildConnectionString(server, database, user, password));
}

bool ReConnect(TADOConnection& connection, const QString& connectionString) {
    try {
        connection.Close();
        connection.ConnectionString = connectionString;
        connection.Open();
    } catch (const std::exception& e) {
        LogConnectFailure(connectionString, e);
        ShowMessage(QStringLiteral("连接数据库错误,请重新设置"));
        Abort();
    }
    return true;
}

void OpenQuerySql(TADOQuery& query, const QString& sql) {
    try {
        SetStatement(query, sql);
        query.Open();
    } catch (const std::exception& e) {
        LogStatementFailure(sql, e);
        ShowMessage(kSqlError);
        Abort();
    }
}

bool IsSqlEmpty(TADOConnection& connection, const QString& sql, const TSqlParams& params) {
    TADOQuery query(&connection);
    try {
        SetStatement(query, sql, params);
        query.Open();
    } catch (const std::exception& e) {
        LogStatementFailure(sql, e);
        ShowMessage(kSqlError);
        Abort();
    }
    return query.IsEmpty();
}

QString GetAQRec(TADOQuery& query, const QString& sql, const QString& fieldName,
                 const TSqlParams& params) {
    QString result;
    try {
        SetStatement(query, sql, params);
        query.Open();
        if (query.IsEmpty()) {
            ShowMessage(QStringLiteral("无法查找数据"));
            throw EDatabaseError(QStringLiteral("无法查找数据"));
        }
        const QString name = fieldName.trimmed();
        result = name.isEmpty() ? query.Fields(0).AsString() : query.FieldByName(name).AsString();
    } catch (const std::exception& e) {
        LogStatementFailure(sql, e);
        ShowMessage(kSqlError);
        result.clear();
    }
    return result;
}

QString GetAQRec(TADOConnection& connection, const QString& sql, const QString& fieldName,
                 const TSqlParams& params) {
    TADOQuery query(&connection);
    try {
        return GetAQRec(query, sql, fieldName, params);
    } catch (const std::exception&) {
        ShowMessage(QStringLiteral("获取字段值有误,GetAQRec"));
        Abort();
    }
}

bool ExecuteSql(TADOQuery& query, const QString& sql, bool returnsRows, const TSqlParams& params) {
    try {
        SetStatement(query, sql, params);
        if (returnsRows)
            query.Open();
        else
            query.ExecSQL();
    } catch (const std::exception& e) {
        LogStatementFailure(sql, e);
        ShowMessage(QStringLiteral("SQL语句执行错误"));
        Abort();
    }
    return true;
}

bool ExecuteSql(TADOConnection& connection, const QString& sql, bool returnsRows,
                const TSqlParams& params) {
    TADOQuery query(&connection);
    return ExecuteSql(query, sql, returnsRows, params);
}

void AddKeyWhere(TADOQuery& query, const QString& keyFields, const QVariantList& keyValues,
                 const QString& operators) {
    if (keyFields.trimmed().isEmpty())
        return;
    query.SQL.append(QStringLiteral("Where (1=1)"));
    const int count = ListCount(keyFields);
    for (int k = 1; k <= count; ++k) {
        const QString field = ListItem(keyFields, k);
        const QString op = ListItem(operators, k);
        const QString parameter = field + QString::number(k);
        if (!op.isEmpty() && op != QLatin1String("in")) {
            query.SQL.append(QStringLiteral(" and (") + field + QLatin1Char(' ') + op +
                             QStringLiteral(" :") + parameter + QLatin1Char(')'));
            // A key named like a field at the same position would take the field's value.
            if (query.HasParameter(parameter))
                throw EDatabaseError(QStringLiteral("参数 %1 重复").arg(parameter));
            query.SetParameter(parameter, ValueAt(keyValues, k - 1, parameter));
        } else if (op == QLatin1String("in")) {
            const QString list = VariantToText(ValueAt(keyValues, k - 1, parameter));
            query.SQL.append(QStringLiteral(" and (") + field + QLatin1Char(' ') + op +
                             QStringLiteral(" (") + list + QStringLiteral("))"));
            if (!IsLiteralList(list))
                throw EDatabaseError(QStringLiteral("%1 的列表不是用逗号分隔的常量").arg(field));
        } else if (!field.isEmpty()) {
            query.SQL.append(QStringLiteral(" and (") + field + QLatin1Char(')'));
        } else if (k - 1 < keyValues.size()) {
            const QString condition = VariantToText(keyValues[k - 1]);
            if (!condition.trimmed().isEmpty())
                query.SQL.append(QStringLiteral(" and (") + condition + QLatin1Char(')'));
        }
    }
}

bool InsertRecord(TADOQuery& query, const QString& tableName, const QString& fieldNames,
                  const QVariantList& values) {
    RunBuiltStatement(query, QStringLiteral("插入"), tableName, [&] {
        query.SQL.append(QStringLiteral("Insert into ") + tableName);
        query.SQL.append(QLatin1Char('(') + fieldNames + QLatin1Char(')'));
        query.SQL.append(QStringLiteral("Values"));
        const int count = ListCount(fieldNames);
        for (int k = 1; k <= count; ++k) {
            const QString parameter = ListItem(fieldNames, k) + QString::number(k);
            QString line = QLatin1Char(':') + parameter;
            if (k == 1)
                line.prepend(QLatin1Char('('));
            line += k < count ? QLatin1Char(',') : QLatin1Char(')');
            query.SQL.append(line);
        }
        for (int k = 1; k <= count; ++k) {
            const QString parameter = ListItem(fieldNames, k) + QString::number(k);
            query.SetParameter(parameter, ValueAt(values, k - 1, parameter));
        }
        query.ExecSQL();
    });
    return true;
}

bool UpdateRecord(TADOQuery& query, const QString& tableName, const QString& fieldNames,
                  const QVariantList& values, const QString& keyFields, const QString& operators,
                  const QVariantList& keyValues) {
    RunBuiltStatement(query, QStringLiteral("更改"), tableName, [&] {
        query.SQL.append(QStringLiteral("Update ") + tableName);
        query.SQL.append(QStringLiteral("Set"));
        const int count = ListCount(fieldNames);
        for (int k = 1; k <= count; ++k) {
            const QString field = ListItem(fieldNames, k);
            const QString parameter = field + QString::number(k);
            query.SQL.append(field + QStringLiteral("=:") + parameter +
                             (k < count ? QStringLiteral(",") : QString()));
        }
        for (int k = 1; k <= count; ++k) {
            const QString parameter = ListItem(fieldNames, k) + QString::number(k);
            query.SetParameter(parameter, ValueAt(values, k - 1, parameter));
        }
        AddKeyWhere(query, keyFields, keyValues, operators);
        query.ExecSQL();
    });
    return true;
}

bool DeleteRecord(TADOQuery& query, const QString& tableName, const QString& keyFields,
                  const QString& operators, const QVariantList& keyValues) {
    RunBuiltStatement(query, QStringLiteral("删除"), tableName, [&] {
        query.SQL.append(QStringLiteral("Delete  "));
        query.SQL.append(QStringLiteral("From ") + tableName);
        AddKeyWhere(query, keyFields, keyValues, operators);
        query.ExecSQL();
    });
    return true;
}

QString GetTopValue(TADOQuery& query, const QString& tableName, const QString& selectList,
                    const QString& keyFields, const QString& operators,
                    const QVariantList& keyValues, const QString& resultField) {
    QString result;
    RunBuiltStatement(query, QStringLiteral("打开"), tableName, [&] {
        query.SQL.append(QStringLiteral("Select top 1"));
        query.SQL.append(selectList);
        query.SQL.append(QStringLiteral("From ") + tableName);
        AddKeyWhere(query, keyFields, keyValues, operators);
        query.Open();
        if (!query.IsEmpty())
            result = query.FieldByName(resultField.trimmed()).AsString();
    });
    return result;
}
