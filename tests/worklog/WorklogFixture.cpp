#include "tests/worklog/WorklogFixture.h"

#include "data/AdoQueryUnit.h"
#include "engine/tsql/ServerClock.h"
#include "shell/core/GobalVariableAppUnit.h"

void WorklogFixture::SetUp() {
    AddUser(QStringLiteral("admin"), QStringLiteral("管理员"), QStringLiteral("admin"));
    AddUser(QStringLiteral("liu"), QStringLiteral("刘洋"), QStringLiteral("user"));
    AddUser(QStringLiteral("wang"), QStringLiteral("王芳"), QStringLiteral("user"));
    AddUser(QStringLiteral("zhao"), QStringLiteral("赵雷"), QStringLiteral("user"));
    AddCustomer(QStringLiteral("202405001"), QStringLiteral("北京华信科技有限公司"));
    AddCustomer(QStringLiteral("202405002"), QStringLiteral("上海明达贸易公司"));
    AddCustomer(QStringLiteral("202405003"), QStringLiteral("广州南方机械厂"));
    Assign(QStringLiteral("liu"), QStringLiteral("202405001"));
    Assign(QStringLiteral("liu"), QStringLiteral("202405002"));
    Assign(QStringLiteral("wang"), QStringLiteral("202405003"));

    SetServerNow(QDateTime(Today(), QTime(10, 0)));
    SetWorkstationNow(WorkstationNow());
    db_.StoreSettings();
    GobalVariable = new TGobalVariableApp();
    GobalVariable->BusinessAC->ConnectLogin();
    LogInAs(QStringLiteral("liu"));
}

void WorklogFixture::TearDown() {
    delete GobalVariable;
    GobalVariable = nullptr;
    kelvo::engine::SetServerNow(std::nullopt);
}

void WorklogFixture::LogInAs(const QString& userCode) {
    GobalVariable->UserCode = userCode;
}

void WorklogFixture::SetServerNow(const QDateTime& now) {
    kelvo::engine::SetServerNow(now);
}

// Users are written directly: these tests never log in, so no password hash is needed.
void WorklogFixture::AddUser(const QString& code, const QString& name, const QString& role) {
    db_.Exec(QStringLiteral("insert into Bs_User (cUserCode, cUserName, cPwd, cRoleName) "
                            "values (:code, :name, '', :role)"),
             {{QStringLiteral(":code"), code},
              {QStringLiteral(":name"), name},
              {QStringLiteral(":role"), role}});
}

void WorklogFixture::AddCustomer(const QString& code, const QString& fullName) {
    db_.Exec(QStringLiteral("insert into Bs_Customer (cCusCode, cCusFullName, cCusName) "
                            "values (:code, :name, :name)"),
             {{QStringLiteral(":code"), code}, {QStringLiteral(":name"), fullName}});
}

void WorklogFixture::Assign(const QString& userCode, const QString& cusCode) {
    db_.Exec(QStringLiteral("insert into Bs_UserCustomer (cUserCode, cCusCode) values (:u, :c)"),
             {{QStringLiteral(":u"), userCode}, {QStringLiteral(":c"), cusCode}});
}

QString WorklogFixture::AddMemo(const QString& cusCode, const QString& text,
                                const QString& userCode, const QDateTime& created) {
    db_.Exec(QStringLiteral("insert into CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, "
                            "cCreatePsn, dCreateDate) values (:c, :t, :m, :u, :d)"),
             {{QStringLiteral(":c"), cusCode},
              {QStringLiteral(":t"), text.left(20)},
              {QStringLiteral(":m"), text},
              {QStringLiteral(":u"), userCode},
              {QStringLiteral(":d"), created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
    return Scalar(QStringLiteral("select max(AutoId) from CRM_CustomerMemo"));
}

QString WorklogFixture::AddPlan(const QString& planCode, const QString& cusCode, QDate planDate,
                                const QString& text, const QString& userCode, bool finished) {
    db_.Exec(QStringLiteral("insert into CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, "
                            "cPlanMemo, cCreatePsn, bFinished) values (:p, :c, :d, :t, :m, :u, "
                            ":f)"),
             {{QStringLiteral(":p"), planCode},
              {QStringLiteral(":c"), cusCode},
              {QStringLiteral(":d"), planDate.toString(QStringLiteral("yyyy-MM-dd"))},
              {QStringLiteral(":t"), text.left(20)},
              {QStringLiteral(":m"), text},
              {QStringLiteral(":u"), userCode},
              {QStringLiteral(":f"), finished ? 1 : 0}});
    return Scalar(QStringLiteral("select max(AutoId) from CRM_PlanMemo"));
}

void WorklogFixture::RefuseFinishingPlans() {
    db_.Exec(QStringLiteral("DROP TABLE CRM_PlanMemo"));
    db_.Exec(QStringLiteral(
        "CREATE TABLE CRM_PlanMemo (AutoId int IDENTITY(1,1) NOT NULL PRIMARY KEY, "
        "cPlanCode varchar(20) NOT NULL UNIQUE, cCusCode varchar(20) NOT NULL, "
        "dPlanDate datetime NULL, cPlanTitle varchar(100) NULL, cPlanMemo varchar(4000) NULL, "
        "cCreatePsn varchar(50) NULL, bFinished int NOT NULL DEFAULT (0) CHECK (bFinished = 0), "
        "cFinishPsn varchar(50) NULL, dFinishDate datetime NULL, cFinishMemo varchar(2000) NULL, "
        "dCreateDate datetime NOT NULL DEFAULT (getdate()))"));
}

QStringList WorklogFixture::Column(const QString& sql) {
    TADOQuery query(&GobalVariable->BusinessAC->Connection);
    query.SQL = QStringList{sql};
    query.Open();
    QStringList values;
    for (int row = 0; row < query.RecordCount(); ++row)
        values.append(VariantToText(query.Value(row, 0)));
    return values;
}

void WorklogFixture::SetWorkstationNow(const QDateTime& now) {
    clock_.reset();
    clock_.emplace(now);
}
