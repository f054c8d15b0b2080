#include "data/AdoAQUnit.h"
#include "data/AdoOperaterUnit.h"
#include "data/DataBaseOperateADOUnit.h"
#include "data/DbgridEhAdoUnit.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempEngineDatabase.h"

#include <gtest/gtest.h>

namespace {

const QString kSqlError = QStringLiteral("执行SQL语句错误或数据库连接断开");

QString Lines(std::initializer_list<const char*> lines) {
    QStringList list;
    for (const char* line : lines)
        list.append(QString::fromUtf8(line));
    return list.join(QStringLiteral("\r\n"));
}

TEST(AdoAQSqlText, AllDefaultsAroundASelectAndAnOrder) {
    TAdoAQ aq;
    aq.SetSqlSelStr(QStringLiteral("select * from BS_User"));
    aq.SetSqlOrderStr(QStringLiteral("cUserCode"));
    EXPECT_EQ(aq.SqlText, QStringLiteral("select * from BS_User\rwhere (1=1)\r\rand (\r(1=1)"
                                         "\rand (1=1)\rand (1=1)\rand (1=1)\rand (1=1)"
                                         "\rand (1=1)\rand (1=1)\r)\rOrder by \rcUserCode"));
}

TEST(AdoAQSqlText, APartEmptiedLosesItsLineAndGetsItBackInPlace) {
    TAdoAQ aq;
    aq.SetSqlSelStr(QStringLiteral("S"));
    const QString tail = QStringLiteral("\rand (1=1)\rand (1=1)\rand (1=1)\rand (1=1)\r)");
    aq.SetSqlWhereStrDefined1(QString());
    EXPECT_EQ(aq.SqlText, QStringLiteral("S\rwhere (1=1)\r\rand (\r(1=1)\rand (1=1)") + tail);
    aq.SetSqlWhereStrDefined1(QStringLiteral("and (cCusState = 'x')"));
    EXPECT_EQ(aq.SqlText, QStringLiteral("S\rwhere (1=1)\r\rand (\r(1=1)\rand (1=1)"
                                         "\rand (cCusState = 'x')") +
                              tail);
    // A blank part counts as empty; the setter replaces what was there.
    aq.SetSqlWhereStrUser(QStringLiteral("  "));
    aq.SetSqlWhereStrDefined1(QStringLiteral("and (a=1)"));
    EXPECT_EQ(aq.SqlText, QStringLiteral("S\rwhere (1=1)\r\rand (\r(1=1)\rand (a=1)") + tail);

    aq.ResetSqlWhere();
    EXPECT_EQ(aq.SqlWhereUser, QStringLiteral("and (1=1)"));
    EXPECT_EQ(aq.SqlWhereDefined1, QStringLiteral("and (1=1)"));
    EXPECT_EQ(aq.SqlWhereBegin, QStringLiteral("and ("));
}

TEST(AdoAQSqlText, AGivenConnectionStartsWithEveryPartEmpty) {
    TADOConnection connection;
    TAdoAQ aq(&connection);
    EXPECT_EQ(aq.Connection, &connection);
    aq.SetSqlSelStr(QStringLiteral("select 1"));
    EXPECT_EQ(aq.SqlText, QStringLiteral("select 1"));
    EXPECT_EQ(aq.SqlWhere, QString());
    aq.SetSqlOrderStr(QStringLiteral("a"));
    EXPECT_EQ(aq.SqlText, QStringLiteral("select 1\rOrder by \ra"));
    aq.SetSqlWhereStrFirst(QStringLiteral("(b=2)"));
    EXPECT_EQ(aq.SqlText, QStringLiteral("select 1\rwhere (1=1)\r\r(b=2)\rOrder by \ra"));
}

class DataBaseOperateTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.Exec(QStringLiteral("create table BS_User (cUserCode varchar(20), cUserName "
                               "varchar(20), cPwd varchar(100), cRoleName varchar(20))"));
        db.Exec(QStringLiteral("create table BS_UserCustomer (cUserCode varchar(20), cCusCode "
                               "varchar(20))"));
        db.Exec(QStringLiteral("insert into BS_User values ('u1', '张三', 'x', 'admin')"));
        db.Exec(QStringLiteral("insert into BS_User values ('u2', '李四', NULL, 'user')"));
        connection.ConnectionString = db.ConnectionString();
        connection.Open();
    }

    // The boxes shown, as caption and text.
    QStringList Boxes() const {
        QStringList boxes;
        for (const TMessageRecorder::Entry& e : recorder.Entries())
            boxes.append(e.caption + QLatin1Char('|') + e.text);
        return boxes;
    }
    QString Plain(const QString& text) const {
        return ApplicationTitle() + QLatin1Char('|') + text;
    }
    QString Info(const QString& text) const { return QStringLiteral("提示信息|") + text; }

    TTempEngineDatabase db{TTempEngineDatabase::TSchema::Empty};
    TMessageRecorder recorder;
    TADOConnection connection;
    TADOQuery query{&connection};
};

TEST_F(DataBaseOperateTest, CanConnectTellsWithoutAWord) {
    EXPECT_TRUE(CanConnect(db.ConnectionString()));
    EXPECT_TRUE(CanConnectTo(db.Server(), db.Database(), db.User(), db.Password()));
    EXPECT_FALSE(CanConnectTo(QString(), db.Database(), db.User(), db.Password()));
    EXPECT_FALSE(CanConnect(QStringLiteral("Provider=SQLOLEDB.1;Data Source=")));
    EXPECT_TRUE(recorder.Entries().isEmpty());
}

TEST_F(DataBaseOperateTest, ReConnect) {
    TADOConnection other;
    EXPECT_TRUE(ReConnect(other, db.ConnectionString()));
    EXPECT_TRUE(other.Connected());
    EXPECT_THROW(ReConnect(other, QStringLiteral("Provider=SQLOLEDB.1;Data Source=")), EAbort);
    EXPECT_FALSE(other.Connected());
    EXPECT_EQ(Boxes(), QStringList{Plain(QStringLiteral("连接数据库错误,请重新设置"))});
}

TEST_F(DataBaseOperateTest, OpenQuerySqlAndIsSqlEmpty) {
    OpenQuerySql(query, QStringLiteral("select * from BS_User"));
    EXPECT_EQ(query.RecordCount(), 2);
    EXPECT_FALSE(IsSqlEmpty(connection, QStringLiteral("select * from BS_User")));
    EXPECT_TRUE(IsSqlEmpty(connection, QStringLiteral("select * from BS_User where 1=0")));
    EXPECT_TRUE(recorder.Entries().isEmpty());

    EXPECT_THROW(OpenQuerySql(query, QStringLiteral("select * from Nowhere")), EAbort);
    EXPECT_FALSE(query.Active());
    EXPECT_THROW(IsSqlEmpty(connection, QStringLiteral("select * from Nowhere")), EAbort);
    EXPECT_EQ(Boxes(), QStringList({Plain(kSqlError), Plain(kSqlError)}));
}

TEST_F(DataBaseOperateTest, GetAQRecInBothFormsReturnsTextAndNeverAborts) {
    const QString user1 = QStringLiteral("select cUserName, cRoleName from BS_User where "
                                         "cUserCode = 'u1'");
    struct Case {
        QString sql;
        QString field;
        QString result;
        QStringList messages;
    };
    const Case cases[] = {
        {user1, QStringLiteral("cRoleName"), QStringLiteral("admin"), {}},
        {user1, QStringLiteral(" CROLENAME "), QStringLiteral("admin"), {}},
        {user1, QString(), QStringLiteral("张三"), {}},
        {QStringLiteral("select cPwd from BS_User where cUserCode = 'u2'"),
         QStringLiteral("cPwd"),
         QString(),
         {}},
        {QStringLiteral("select cPwd from BS_User where cUserCode = 'none'"),
         QStringLiteral("cPwd"),
         QString(),
         {Plain(QStringLiteral("无法查找数据")), Plain(kSqlError)}},
        {QStringLiteral("select x from Nowhere"),
         QStringLiteral("x"),
         QString(),
         {Plain(kSqlError)}},
        {user1, QStringLiteral("NoSuchField"), QString(), {Plain(kSqlError)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString() + " / " + c.field.toStdString());
        recorder.Clear();
        EXPECT_EQ(GetAQRec(query, c.sql, c.field), c.result);
        EXPECT_EQ(Boxes(), c.messages);
        recorder.Clear();
        EXPECT_EQ(GetAQRec(connection, c.sql, c.field), c.result);
        EXPECT_EQ(Boxes(), c.messages);
    }
}

TEST_F(DataBaseOperateTest, ExecuteSqlInBothForms) {
    EXPECT_TRUE(ExecuteSql(query, QStringLiteral("insert into BS_UserCustomer values ('u1', 'c1')"),
                           false));
    EXPECT_TRUE(ExecuteSql(
        connection, QStringLiteral("insert into BS_UserCustomer values ('u1', 'c2')"), false));
    EXPECT_TRUE(ExecuteSql(query, QStringLiteral("select * from BS_UserCustomer"), true));
    EXPECT_EQ(query.RecordCount(), 2);
    EXPECT_TRUE(ExecuteSql(connection, QStringLiteral("select * from BS_UserCustomer"), true));
    EXPECT_TRUE(recorder.Entries().isEmpty());

    EXPECT_THROW(ExecuteSql(query, QStringLiteral("delete from Nowhere"), false), EAbort);
    EXPECT_THROW(ExecuteSql(connection, QStringLiteral("select * from Nowhere"), true), EAbort);
    const QString failed = Plain(QStringLiteral("SQL语句执行错误"));
    EXPECT_EQ(Boxes(), QStringList({failed, failed}));
}

TEST_F(DataBaseOperateTest, TheBuildersExampleStatements) {
    EXPECT_TRUE(InsertRecord(query, QStringLiteral("BS_UserCustomer"),
                             QStringLiteral("cUserCode,cCusCode"),
                             {QStringLiteral("u1"), QStringLiteral("c'1")}));
    EXPECT_EQ(query.CommandText(), Lines({"Insert into BS_UserCustomer", "(cUserCode,cCusCode)",
                                          "Values", "(:cUserCode1,", ":cCusCode2)"}));
    EXPECT_EQ(db.Scalar(QStringLiteral("select cCusCode from BS_UserCustomer")),
              QStringLiteral("c'1"));

    EXPECT_TRUE(
        UpdateRecord(query, QStringLiteral("BS_User"), QStringLiteral("cUserName,cPwd,cRoleName"),
                     {QStringLiteral("王五"), QStringLiteral("hash"), QStringLiteral("user")},
                     QStringLiteral("cUserCode"), QStringLiteral("="), {QStringLiteral("u1")}));
    EXPECT_EQ(query.CommandText(),
              Lines({"Update BS_User", "Set", "cUserName=:cUserName1,", "cPwd=:cPwd2,",
                     "cRoleName=:cRoleName3", "Where (1=1)", " and (cUserCode = :cUserCode1)"}));
    EXPECT_EQ(db.Scalar(QStringLiteral("select cUserName + cRoleName from BS_User where "
                                       "cUserCode = 'u1'")),
              QStringLiteral("王五user"));

    EXPECT_TRUE(DeleteRecord(query, QStringLiteral("BS_User"), QStringLiteral("cUserCode"),
                             QStringLiteral("="), {QStringLiteral("u2")}));
    EXPECT_EQ(query.CommandText(),
              Lines({"Delete  ", "From BS_User", "Where (1=1)", " and (cUserCode = :cUserCode1)"}));
    EXPECT_EQ(db.Scalar(QStringLiteral("select count(*) from BS_User")), QStringLiteral("1"));

    // A single field is opened and closed on one line.
    EXPECT_TRUE(InsertRecord(query, QStringLiteral("BS_UserCustomer"), QStringLiteral("cCusCode"),
                             {QStringLiteral("c9")}));
    EXPECT_EQ(query.CommandText(),
              Lines({"Insert into BS_UserCustomer", "(cCusCode)", "Values", "(:cCusCode1)"}));
    EXPECT_TRUE(recorder.Entries().isEmpty());
}

TEST_F(DataBaseOperateTest, GetTopValueAndAnInList) {
    EXPECT_EQ(GetTopValue(query, QStringLiteral("BS_User"), QStringLiteral("cUserName"),
                          QStringLiteral("cUserCode"), QStringLiteral("="), {QStringLiteral("u2")},
                          QStringLiteral("cUserName")),
              QStringLiteral("李四"));
    EXPECT_EQ(query.CommandText(), Lines({"Select top 1", "cUserName", "From BS_User",
                                          "Where (1=1)", " and (cUserCode = :cUserCode1)"}));

    // Without keys there is no WHERE; a sub-select with an alias stands for the table.
    const QString maxCode = QStringLiteral("(select max(cUserCode) as MaxCode from BS_User) a");
    EXPECT_EQ(GetTopValue(query, maxCode, QStringLiteral("MaxCode"), QString(), QString(), {},
                          QStringLiteral("maxcode")),
              QStringLiteral("u2"));
    EXPECT_EQ(query.CommandText(), Lines({"Select top 1", "MaxCode",
                                          "From (select max(cUserCode) as MaxCode from "
                                          "BS_User) a"}));

    EXPECT_EQ(GetTopValue(query, QStringLiteral("BS_User"), QStringLiteral("*"),
                          QStringLiteral("cUserCode"), QStringLiteral("="),
                          {QStringLiteral("nobody")}, QStringLiteral("cUserName")),
              QString());
    EXPECT_TRUE(recorder.Entries().isEmpty());

    EXPECT_TRUE(DeleteRecord(query, QStringLiteral("BS_User"), QStringLiteral("cUserCode"),
                             QStringLiteral("in"), {QStringLiteral("'u1', 'u9'")}));
    EXPECT_EQ(db.Scalar(QStringLiteral("select count(*) from BS_User")), QStringLiteral("1"));

    EXPECT_THROW(GetTopValue(query, QStringLiteral("Nowhere"), QStringLiteral("*"), QString(),
                             QString(), {}, QStringLiteral("x")),
                 EAbort);
    EXPECT_EQ(Boxes(), QStringList({Info(QStringLiteral("打开Nowhere表出错！")),
                                    Info(Lines({"Select top 1", "*", "From Nowhere"}))}));
}

TEST_F(DataBaseOperateTest, KeyConditionRules) {
    struct Case {
        const char* keys;
        const char* operators;
        QVariantList values;
        QString lines;
        QStringList parameters;
    };
    const Case cases[] = {
        {"", "=", {1}, QString(), {}},
        {"  ", "", {}, QString(), {}},
        {"cUserCode,cCusCode",
         "=,=",
         {QStringLiteral("u1"), QStringLiteral("c1")},
         Lines({"Where (1=1)", " and (cUserCode = :cUserCode1)", " and (cCusCode = :cCusCode2)"}),
         {QStringLiteral("cUserCode1"), QStringLiteral("cCusCode2")}},
        // Fewer operators than keys: the surplus keys are conditions of their own.
        {"cUserCode, bFinished = 0",
         "=",
         {QStringLiteral("u1")},
         Lines({"Where (1=1)", " and (cUserCode = :cUserCode1)", " and (bFinished = 0)"}),
         {QStringLiteral("cUserCode1")}},
        {"cCusCode",
         "in",
         {QStringLiteral("'001', N'王''五' ,12")},
         Lines({"Where (1=1)", " and (cCusCode in ('001', N'王''五' ,12))"}),
         {}},
        // Neither field nor operator: the value is the condition, or nothing when it is blank.
        {",,dPlanDate",
         ",,>=",
         {QStringLiteral("AutoId > 3"), QStringLiteral(" "), 20100307},
         Lines({"Where (1=1)", " and (AutoId > 3)", " and (dPlanDate >= :dPlanDate3)"}),
         {QStringLiteral("dPlanDate3")}},
        {"dPlanDate",
         "like",
         {QStringLiteral("2010%")},
         Lines({"Where (1=1)", " and (dPlanDate like :dPlanDate1)"}),
         {QStringLiteral("dPlanDate1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        query.SQL.clear();
        query.ClearParameters();
        AddKeyWhere(query, QString::fromUtf8(c.keys), c.values, QString::fromUtf8(c.operators));
        EXPECT_EQ(query.CommandText(), c.lines);
        for (const QString& parameter : c.parameters)
            EXPECT_TRUE(query.HasParameter(parameter)) << parameter.toStdString();
    }
}

TEST_F(DataBaseOperateTest, FailuresShowTheVerbAndTheStatementThenAbort) {
    struct Case {
        const char* name;
        std::function<void()> call;
        QString verbBox;
        QString statement;
    };
    const Case cases[] = {
        {"missing table",
         [&] { InsertRecord(query, QStringLiteral("Nowhere"), QStringLiteral("a"), {1}); },
         QStringLiteral("插入Nowhere表出错！"),
         Lines({"Insert into Nowhere", "(a)", "Values", "(:a1)"})},
        {"fewer values than fields",
         [&] {
             InsertRecord(query, QStringLiteral("BS_UserCustomer"),
                          QStringLiteral("cUserCode,cCusCode"), {QStringLiteral("u1")});
         },
         QStringLiteral("插入BS_UserCustomer表出错！"),
         Lines({"Insert into BS_UserCustomer", "(cUserCode,cCusCode)", "Values", "(:cUserCode1,",
                ":cCusCode2)"})},
        // The key would take the new value of the field of the same name and position.
        {"key named like a field",
         [&] {
             UpdateRecord(query, QStringLiteral("BS_User"), QStringLiteral("cUserCode"),
                          {QStringLiteral("u9")}, QStringLiteral("cUserCode"), QStringLiteral("="),
                          {QStringLiteral("u1")});
         },
         QStringLiteral("更改BS_User表出错！"),
         Lines({"Update BS_User", "Set", "cUserCode=:cUserCode1", "Where (1=1)",
                " and (cUserCode = :cUserCode1)"})},
        // Only constants may stand in an "in" list.
        {"in list that is not a list of constants",
         [&] {
             DeleteRecord(query, QStringLiteral("BS_User"), QStringLiteral("cUserCode"),
                          QStringLiteral("in"), {QStringLiteral("'u1') or (1=1")});
         },
         QStringLiteral("删除BS_User表出错！"),
         Lines({"Delete  ", "From BS_User", "Where (1=1)", " and (cUserCode in ('u1') or (1=1))"})},
        {"missing key value",
         [&] {
             DeleteRecord(query, QStringLiteral("BS_User"), QStringLiteral("cUserCode"),
                          QStringLiteral("="), {});
         },
         QStringLiteral("删除BS_User表出错！"),
         Lines({"Delete  ", "From BS_User", "Where (1=1)", " and (cUserCode = :cUserCode1)"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.Clear();
        EXPECT_THROW(c.call(), EAbort);
        EXPECT_EQ(Boxes(), QStringList({Info(c.verbBox), Info(c.statement)}));
    }
    EXPECT_EQ(db.Scalar(QStringLiteral("select count(*) from BS_User")), QStringLiteral("2"));
    EXPECT_EQ(db.Scalar(QStringLiteral("select cUserCode from BS_User where cUserName = '张三'")),
              QStringLiteral("u1"));
}

// Keeps the data layer's log lines for its lifetime.
class TDataLog {
public:
    TDataLog() : previous_(qInstallMessageHandler(&Keep)) { Lines().clear(); }
    ~TDataLog() { qInstallMessageHandler(previous_); }
    TDataLog(const TDataLog&) = delete;
    TDataLog& operator=(const TDataLog&) = delete;

    QString Text() const { return Lines().join(QLatin1Char('\n')); }

private:
    static QStringList& Lines() {
        static QStringList lines;
        return lines;
    }
    static void Keep(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg && QLatin1String(context.category) == QLatin1String("kelvo.data"))
            Lines().append(text);
    }
    QtMessageHandler previous_;
};

TEST_F(DataBaseOperateTest, FailuresLogTheStatementAndTheServersTextButNoPassword) {
    TDataLog log;
    const QString bad = QStringLiteral("select cNoSuchColumn from BS_User");
    QString serverText;
    try {
        TADOQuery direct(&connection);
        direct.SQL = QStringList{bad};
        direct.Open();
    } catch (const EDatabaseError& e) {
        serverText = e.Message();
    }
    ASSERT_FALSE(serverText.isEmpty());
    EXPECT_THROW(OpenQuerySql(query, bad), EAbort);
    EXPECT_THROW(ExecuteSql(connection, bad, true), EAbort);
    EXPECT_EQ(log.Text().count(bad), 2);
    EXPECT_EQ(log.Text().count(serverText), 2);
    EXPECT_THROW(InsertRecord(query, QStringLiteral("Nowhere"), QStringLiteral("a"), {1}), EAbort);
    EXPECT_TRUE(log.Text().contains(QStringLiteral("Insert into Nowhere\n(a)\nValues\n(:a1)")));
    // The user still sees only the fixed texts.
    EXPECT_EQ(Boxes().mid(0, 2),
              QStringList({Plain(kSqlError), Plain(QStringLiteral("SQL语句执行错误"))}));

    const QString secret = QStringLiteral("Wr0ng-s3cret");
    TADOConnection other;
    EXPECT_THROW(
        ReConnect(other, BuildConnectionString(db.Server(), db.Database(), db.User(), secret)),
        EAbort);
    EXPECT_FALSE(CanConnectTo(db.Server(), db.Database(), db.User(), secret));
    EXPECT_EQ(log.Text().count(QStringLiteral("cannot connect to server ") + db.Server()), 2);
    EXPECT_FALSE(log.Text().contains(secret));
    EXPECT_FALSE(log.Text().contains(db.Password()));
}

TEST_F(DataBaseOperateTest, TheWrapperRunsCommandsBesideTheShownRows) {
    TAdoAQ aq(&connection);
    aq.SetSqlSelStr(QStringLiteral("select * from BS_User"));
    OpenQuerySql(*aq.DataSet, aq.SqlText);
    EXPECT_TRUE(aq.InsertRecord(QStringLiteral("BS_UserCustomer"),
                                QStringLiteral("cUserCode,cCusCode"),
                                {QStringLiteral("u1"), QStringLiteral("c1")}));
    EXPECT_TRUE(aq.UpdateRecord(QStringLiteral("BS_UserCustomer"), QStringLiteral("cCusCode"),
                                {QStringLiteral("c2")}, QStringLiteral("cUserCode"),
                                QStringLiteral("="), {QStringLiteral("u1")}));
    EXPECT_EQ(aq.GetFieldValue(QStringLiteral("select cCusCode from BS_UserCustomer"),
                               QStringLiteral("cCusCode")),
              QStringLiteral("c2"));
    EXPECT_TRUE(aq.DeleteRecord(QStringLiteral("BS_UserCustomer"), QStringLiteral("cUserCode"),
                                QStringLiteral("="), {QStringLiteral("u1")}));
    EXPECT_TRUE(aq.DataSet->Active());
    EXPECT_EQ(aq.DataSet->RecordCount(), 2);
}

TEST_F(DataBaseOperateTest, WrappersAndOperationsConnectWithTheLoginSettings) {
    TTestGlobals globals(db);
    {
        TAdoAQ aq;
        aq.ConnectLoginDB();
        EXPECT_TRUE(aq.Connection->Connected());
        EXPECT_EQ(aq.LoginServer, db.Server());
        EXPECT_EQ(aq.LoginDataBase, db.Database());
        EXPECT_EQ(aq.LoginDBUser, db.User());
        EXPECT_EQ(aq.LoginDBPwd, db.Password());
        EXPECT_EQ(aq.ConnectionString, db.ConnectionString());
        TAdoOperater operater;
        EXPECT_TRUE(operater.AdoAQ->Connection->Connected());
        EXPECT_NE(operater.AdoAQ->Connection, aq.Connection);
        TDbgridEhAdo list;
        EXPECT_TRUE(list.AdoAQ->Connection->Connected());
        EXPECT_EQ(list.AdoAQ->SqlWhereBegin, QStringLiteral("and ("));
    }
    globals.BreakLogin();
    TAdoAQ aq;
    EXPECT_THROW(aq.ConnectLoginDB(), EAbort);
    EXPECT_THROW(TAdoOperater(), EAbort);
    EXPECT_THROW(TDbgridEhAdo(), EAbort);
    const QString failed = Plain(QStringLiteral("连接数据库错误,请重新设置"));
    EXPECT_EQ(Boxes(), QStringList({failed, failed, failed}));
}

} // namespace
