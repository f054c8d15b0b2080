#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

class TADOConnection;
class TADOQuery;

// Every function that fails shows its fixed message and then ends the user's action with the
// silent abort, unless its comment says otherwise.

// "Provider=SQLOLEDB.1;" [password part] "User ID=..;Initial Catalog=..;Data Source=.." with no
// closing semicolon. A value that holds ";" or a quote, or starts or ends with a blank, is quoted
// as OLE DB requires, so that it cannot spill into the next part.
QString BuildConnectionString(const QString& server, const QString& database, const QString& user,
                              const QString& password);

// Whether a connection can be opened with the string; never shows a message.
bool CanConnect(const QString& connectionString);
bool CanConnectTo(const QString& server, const QString& database, const QString& user,
                  const QString& password);

// Reopens the connection with the string.
bool ReConnect(TADOConnection& connection, const QString& connectionString);

// Replaces the query's statement and opens it.
void OpenQuerySql(TADOQuery& query, const QString& sql);

// Values for a statement's named parameters, keyed by name without the colon: user input reaches
// the server only this way, never inside the statement text.
using TSqlParams = QVariantMap;

// Whether the statement returns no row.
bool IsSqlEmpty(TADOConnection& connection, const QString& sql, const TSqlParams& params = {});

// The field of the first row as text (the first column when the name is empty). Shows its
// messages and returns the empty text, without aborting.
QString GetAQRec(TADOQuery& query, const QString& sql, const QString& fieldName,
                 const TSqlParams& params = {});
QString GetAQRec(TADOConnection& connection, const QString& sql, const QString& fieldName,
                 const TSqlParams& params = {});

// Runs a statement that returns rows (opened) or not (executed).
bool ExecuteSql(TADOQuery& query, const QString& sql, bool returnsRows,
                const TSqlParams& params = {});
bool ExecuteSql(TADOConnection& connection, const QString& sql, bool returnsRows,
                const TSqlParams& params = {});

// Statements from comma lists of fields, keys and operators, every value a named parameter
// (field + its position in its list, e.g. cUserName1). A failure shows the verb and table, then
// the statement, and aborts.
bool InsertRecord(TADOQuery& query, const QString& tableName, const QString& fieldNames,
                  const QVariantList& values);
bool UpdateRecord(TADOQuery& query, const QString& tableName, const QString& fieldNames,
                  const QVariantList& values, const QString& keyFields, const QString& operators,
                  const QVariantList& keyValues);
bool DeleteRecord(TADOQuery& query, const QString& tableName, const QString& keyFields,
                  const QString& operators, const QVariantList& keyValues);
// The result field of the first row, or the empty text when there is none.
QString GetTopValue(TADOQuery& query, const QString& tableName, const QString& selectList,
                    const QString& keyFields, const QString& operators,
                    const QVariantList& keyValues, const QString& resultField);
// Adds "Where (1=1)" and one line per key item. The "in" operator takes its value as a ready list
// of quoted texts or numbers; anything else there is refused with EDatabaseError.
void AddKeyWhere(TADOQuery& query, const QString& keyFields, const QVariantList& keyValues,
                 const QString& operators);
