#include "tests/customers/CustomerFixture.h"

#include "engine/tsql/ServerClock.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/WorkstationClock.h"

void TCustomerFixture::SetUp() {
    kelvo::engine::SetServerNow(ServerNow());
    clock_.emplace(WorkstationToday());
    // Nobody logs in here, so the users need no password hash.
    db_.Exec(QStringLiteral("insert into Bs_User (cUserCode, cUserName, cRoleName) values "
                            "('admin', '管理员', 'admin')"));
    db_.Exec(QStringLiteral("insert into Bs_User (cUserCode, cUserName, cRoleName) values "
                            "('liu', '刘洋', 'user')"));
    db_.Exec(QStringLiteral("insert into Bs_User (cUserCode, cUserName, cRoleName) values "
                            "('wang', '王芳', 'user')"));
    db_.Exec(QStringLiteral("insert into Bs_User (cUserCode, cUserName, cRoleName) values "
                            "('tiavesk', '张伟', 'user')"));
    db_.StoreSettings();
    GobalVariable = new TGobalVariableApp();
    GobalVariable->BusinessAC->ConnectLogin();
    LogInAs(QStringLiteral("admin"));
}

void TCustomerFixture::TearDown() {
    delete GobalVariable;
    GobalVariable = nullptr;
    clock_.reset();
    kelvo::engine::SetServerNow(std::nullopt);
}

void TCustomerFixture::LogInAs(const QString& userCode) {
    GobalVariable->UserCode = userCode;
    GobalVariable->LoginDate = WorkstationToday().startOfDay();
}

void TCustomerFixture::SetRole(const QString& userCode, const QString& role) {
    db_.Exec(QStringLiteral("update Bs_User set cRoleName = :role where cUserCode = :code"),
             {{QStringLiteral(":role"), role}, {QStringLiteral(":code"), userCode}});
}

void TCustomerFixture::AddCustomer(const TCustomerRow& row) {
    db_.Exec(
        QStringLiteral("insert into Bs_Customer (cCusCode, cCusFullName, cCusName, cCusState, "
                       "cCusGrade, mForcastMoney, cForcastMonth, cCusMemo, cCreatePsn) values "
                       "(:code, :full, :name, :state, :grade, :money, :month, :memo, 'admin')"),
        {{QStringLiteral(":code"), row.code},
         {QStringLiteral(":full"), row.fullName},
         {QStringLiteral(":name"), row.name},
         {QStringLiteral(":state"), row.state},
         {QStringLiteral(":grade"), row.grade},
         {QStringLiteral(":money"), row.money},
         {QStringLiteral(":month"), row.month},
         {QStringLiteral(":memo"), row.memo}});
}

void TCustomerFixture::AddBusOpp(const TBusOppRow& row) {
    db_.Exec(QStringLiteral("insert into CRM_BusinessOpportunity (cBusOppCode, cCusCode, "
                            "cBusOppState, cBusOppType, mForcastMoney, cForcastMonth, cBusOppMemo, "
                            "cForcastTypeName, cCreatePsnCode) values (:code, :cus, :state, :type, "
                            ":money, :month, :memo, :forcastType, :psn)"),
             {{QStringLiteral(":code"), row.code},
              {QStringLiteral(":cus"), row.cusCode},
              {QStringLiteral(":state"), row.state},
              {QStringLiteral(":type"), row.type},
              {QStringLiteral(":money"), row.money},
              {QStringLiteral(":month"), row.month},
              {QStringLiteral(":memo"), row.memo},
              {QStringLiteral(":forcastType"), row.forcastTypeName},
              {QStringLiteral(":psn"), row.createPsnCode}});
}

void TCustomerFixture::AddMemo(const QString& cusCode, const QDateTime& created) {
    db_.Exec(QStringLiteral("insert into CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, "
                            "cCreatePsn, dCreateDate) values (:cus, 'title', 'text', 'admin', "
                            ":created)"),
             {{QStringLiteral(":cus"), cusCode}, {QStringLiteral(":created"), created}});
}

void TCustomerFixture::Assign(const QString& userCode, const QString& cusCode) {
    db_.Exec(QStringLiteral("insert into Bs_UserCustomer (cUserCode, cCusCode) values (:u, :c)"),
             {{QStringLiteral(":u"), userCode}, {QStringLiteral(":c"), cusCode}});
}

int TCustomerFixture::Count(const QString& sql, const QVariantMap& params) {
    return db_.Scalar(sql, params).toInt();
}
