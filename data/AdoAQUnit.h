#pragma once

#include "data/AdoConnectionUnit.h"
#include "data/AdoQueryUnit.h"

#include <QPointer>
#include <QString>
#include <QVariantList>

#include <memory>

// The queries of one list or one data operation on one connection: DataSet holds the rows a
// grid shows, Query runs commands and single-value lookups without disturbing them. The SELECT
// is assembled from named parts; every setter rebuilds SqlText.
class TAdoAQ {
public:
    // Makes its own connection (not yet connected) and sets the where parts to their defaults.
    TAdoAQ();
    // Uses the given connection (or makes one when none is given) and leaves every part empty.
    explicit TAdoAQ(TADOConnection* connection);
    ~TAdoAQ();
    TAdoAQ(const TAdoAQ&) = delete;
    TAdoAQ& operator=(const TAdoAQ&) = delete;

    TADOConnection* Connection = nullptr;
    TADOQuery* DataSet = nullptr;
    TADOQuery* Query = nullptr;
    // Its own, or one of the window's.
    QPointer<TDataSource> DataSource;

    QString LoginServer;
    QString LoginDataBase;
    QString LoginDBUser;
    QString LoginDBPwd;
    QString ConnectionString;

    QString SqlSelStr;
    QString SqlWhereBegin;
    QString SqlWhereFirst;
    QString SqlWhereUser;
    QString SqlWhereDefined1;
    QString SqlWhereDefined2;
    QString SqlWhereDefined3;
    QString SqlWhereDefined4;
    QString SqlWhereDefined5;
    QString SqlWhereEnd;
    QString SqlWhere;
    QString SqlOrderStr;
    QString SqlText;

    // Takes the login settings from the globals and reconnects with them.
    void ConnectLoginDB();
    // Uses the given connection from now on; both queries are closed and moved to it.
    void SetConnection(TADOConnection* connection);
    // Shows the data set through the given data source (which stays its owner's) instead of the
    // wrapper's own.
    void SetDataSource(TDataSource* dataSource);

    void SetSqlSelStr(const QString& text);
    void SetSqlOrderStr(const QString& text);
    void SetSqlWhereStrBegin(const QString& text);
    void SetSqlWhereStrFirst(const QString& text);
    void SetSqlWhereStrUser(const QString& text);
    void SetSqlWhereStrDefined1(const QString& text);
    void SetSqlWhereStrDefined2(const QString& text);
    void SetSqlWhereStrDefined3(const QString& text);
    void SetSqlWhereStrDefined4(const QString& text);
    void SetSqlWhereStrDefined5(const QString& text);
    void SetSqlWhereStrEnd(const QString& text);

    void ResetSqlWhere();
    void BuildSqlWhere();
    void BuildSqlText();

    QString GetFieldValue(const QString& sql, const QString& fieldName);
    bool InsertRecord(const QString& tableName, const QString& fieldNames,
                      const QVariantList& values);
    bool UpdateRecord(const QString& tableName, const QString& fieldNames,
                      const QVariantList& values, const QString& keyFields,
                      const QString& operators, const QVariantList& keyValues);
    bool DeleteRecord(const QString& tableName, const QString& keyFields, const QString& operators,
                      const QVariantList& keyValues);
    QString GetTopValue(const QString& tableName, const QString& selectList,
                        const QString& keyFields, const QString& operators,
                        const QVariantList& keyValues, const QString& resultField);

private:
    void SetPart(QString& part, const QString& text);

    std::unique_ptr<TADOConnection> ownConnection_;
    std::unique_ptr<TADOQuery> dataSet_;
    std::unique_ptr<TADOQuery> query_;
    std::unique_ptr<TDataSource> ownDataSource_;
};
