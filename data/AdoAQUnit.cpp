#include "data/AdoAQUnit.h"

#include "data/DataBaseOperateADOUnit.h"
#include "shell/core/GobalVariableAppUnit.h"

TAdoAQ::TAdoAQ() : TAdoAQ(nullptr) {
    ResetSqlWhere();
}

TAdoAQ::TAdoAQ(TADOConnection* connection)
    : dataSet_(std::make_unique<TADOQuery>()), query_(std::make_unique<TADOQuery>()),
      ownDataSource_(std::make_unique<TDataSource>()) {
    if (!connection) {
        ownConnection_ = std::make_unique<TADOConnection>();
        ownConnection_->LoginPrompt = false;
        connection = ownConnection_.get();
    }
    DataSet = dataSet_.get();
    Query = query_.get();
    DataSource = ownDataSource_.get();
    DataSource->SetDataSet(DataSet);
    SetConnection(connection);
}

// The data source may belong to a window that outlives the wrapper: detach it from the data set
// that dies here.
TAdoAQ::~TAdoAQ() {
    if (DataSource && DataSource->DataSet() == DataSet)
        DataSource->SetDataSet(nullptr);
}

void TAdoAQ::ConnectLoginDB() {
    LoginServer = GobalVariable->LoginServer;
    LoginDataBase = GobalVariable->LoginDataBase;
    LoginDBUser = GobalVariable->LoginDBUser;
    LoginDBPwd = GobalVariable->LoginDBPwd;
    ConnectionString = GobalVariable->GetLoginConnectionString();
    DataSet->Close();
    Query->Close();
    ReConnect(*Connection, ConnectionString);
}

void TAdoAQ::SetConnection(TADOConnection* connection) {
    DataSet->SetConnection(connection);
    Query->SetConnection(connection);
    Connection = connection;
    if (ownConnection_ && ownConnection_.get() != connection)
        ownConnection_.reset();
}

void TAdoAQ::SetDataSource(TDataSource* dataSource) {
    if (DataSource && DataSource != dataSource && DataSource->DataSet() == DataSet)
        DataSource->SetDataSet(nullptr);
    DataSource = dataSource;
    if (DataSource)
        DataSource->SetDataSet(DataSet);
}

void TAdoAQ::SetPart(QString& part, const QString& text) {
    part = text;
    BuildSqlText();
}

void TAdoAQ::SetSqlSelStr(const QString& text) {
    SetPart(SqlSelStr, text);
}
void TAdoAQ::SetSqlOrderStr(const QString& text) {
    SetPart(SqlOrderStr, text);
}
void TAdoAQ::SetSqlWhereStrBegin(const QString& text) {
    SetPart(SqlWhereBegin, text);
}
void TAdoAQ::SetSqlWhereStrFirst(const QString& text) {
    SetPart(SqlWhereFirst, text);
}
void TAdoAQ::SetSqlWhereStrUser(const QString& text) {
    SetPart(SqlWhereUser, text);
}
void TAdoAQ::SetSqlWhereStrDefined1(const QString& text) {
    SetPart(SqlWhereDefined1, text);
}
void TAdoAQ::SetSqlWhereStrDefined2(const QString& text) {
    SetPart(SqlWhereDefined2, text);
}
void TAdoAQ::SetSqlWhereStrDefined3(const QString& text) {
    SetPart(SqlWhereDefined3, text);
}
void TAdoAQ::SetSqlWhereStrDefined4(const QString& text) {
    SetPart(SqlWhereDefined4, text);
}
void TAdoAQ::SetSqlWhereStrDefined5(const QString& text) {
    SetPart(SqlWhereDefined5, text);
}
void TAdoAQ::SetSqlWhereStrEnd(const QString& text) {
    SetPart(SqlWhereEnd, text);
}

void TAdoAQ::ResetSqlWhere() {
    const QString defaultPart = QStringLiteral("and (1=1)");
    SetSqlWhereStrBegin(QStringLiteral("and ("));
    SetSqlWhereStrFirst(QStringLiteral("(1=1)"));
    SetSqlWhereStrUser(defaultPart);
    SetSqlWhereStrDefined1(defaultPart);
    SetSqlWhereStrDefined2(defaultPart);
    SetSqlWhereStrDefined3(defaultPart);
    SetSqlWhereStrDefined4(defaultPart);
    SetSqlWhereStrDefined5(defaultPart);
    SetSqlWhereStrEnd(QStringLiteral(")"));
}

void TAdoAQ::BuildSqlWhere() {
    SqlWhere.clear();
    for (const QString* part :
         {&SqlWhereBegin, &SqlWhereFirst, &SqlWhereUser, &SqlWhereDefined1, &SqlWhereDefined2,
          &SqlWhereDefined3, &SqlWhereDefined4, &SqlWhereDefined5, &SqlWhereEnd}) {
        if (!part->trimmed().isEmpty())
            SqlWhere += QLatin1Char('\r') + *part;
    }
}

void TAdoAQ::BuildSqlText() {
    BuildSqlWhere();
    SqlText = SqlSelStr;
    if (!SqlWhere.trimmed().isEmpty())
        SqlText += QStringLiteral("\rwhere (1=1)\r") + SqlWhere;
    if (!SqlOrderStr.trimmed().isEmpty())
        SqlText += QStringLiteral("\rOrder by \r") + SqlOrderStr;
}

QString TAdoAQ::GetFieldValue(const QString& sql, const QString& fieldName) {
    return GetAQRec(*Query, sql, fieldName);
}

bool TAdoAQ::InsertRecord(const QString& tableName, const QString& fieldNames,
                          const QVariantList& values) {
    return ::InsertRecord(*Query, tableName, fieldNames, values);
}

bool TAdoAQ::UpdateRecord(const QString& tableName, const QString& fieldNames,
                          const QVariantList& values, const QString& keyFields,
                          const QString& operators, const QVariantList& keyValues) {
    return ::UpdateRecord(*Query, tableName, fieldNames, values, keyFields, operators, keyValues);
}

bool TAdoAQ::DeleteRecord(const QString& tableName, const QString& keyFields,
                          const QString& operators, const QVariantList& keyValues) {
    return ::DeleteRecord(*Query, tableName, keyFields, operators, keyValues);
}

QString TAdoAQ::GetTopValue(const QString& tableName, const QString& selectList,
                            const QString& keyFields, const QString& operators,
                            const QVariantList& keyValues, const QString& resultField) {
    return ::GetTopValue(*Query, tableName, selectList, keyFields, operators, keyValues,
                         resultField);
}
