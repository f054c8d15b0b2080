#include "tests/support/TempEngineDatabase.h"

#include "data/DataBaseOperateADOUnit.h"
#include "engine/Instance.h"
#include "engine/QKelvoDriver.h"
#include "engine/tsql/TsqlTranslator.h"
#include "shell/GobalVariableAppUnit.h"
#include "shell/PasswordHashUnit.h"
#include "shell/frmServerSetLogicUnit.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

QSqlDatabase OpenQt(const QString& name, const QString& server, const QString& database,
                    const QString& password) {
    QSqlDatabase db =
        QSqlDatabase::addDatabase(QString::fromLatin1(kelvo::engine::kQtDriverName), name);
    db.setHostName(server);
    db.setDatabaseName(database);
    db.setUserName(QStringLiteral("sa"));
    db.setPassword(password);
    if (!db.open())
        ADD_FAILURE() << db.lastError().text().toStdString();
    return db;
}

bool Run(QSqlQuery& query, const QString& sql, const QVariantMap& params) {
    if (params.isEmpty())
        return query.exec(sql);
    query.prepare(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        query.bindValue(it.key(), it.value());
    return query.exec();
}

} // namespace

TTempEngineDatabase::TTempEngineDatabase()
    : password_(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      connectionName_(QStringLiteral("temp-engine-") + password_) {
    kelvo::engine::RegisterQtDriver();
    kelvo::engine::Instance::Create(dir_.path(), password_);
    {
        QSqlDatabase master = OpenQt(connectionName_ + QStringLiteral("-master"), Server(),
                                     QStringLiteral("master"), password_);
        QSqlQuery query(master);
        if (!query.exec(QStringLiteral("CREATE DATABASE kelvocrm")))
            ADD_FAILURE() << query.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(connectionName_ + QStringLiteral("-master"));

    QFile script(QStringLiteral(KELVO_SOURCE_DIR "/data/kelvocrm.sql"));
    if (!script.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "schema script missing";
        return;
    }
    OpenQt(connectionName_, Server(), Database(), password_);
    for (const QString& batch : kelvo::engine::SplitBatches(QString::fromUtf8(script.readAll())))
        if (!batch.trimmed().isEmpty())
            Exec(batch);
}

TTempEngineDatabase::~TTempEngineDatabase() {
    QSqlDatabase::database(connectionName_, false).close();
    QSqlDatabase::removeDatabase(connectionName_);
}

QString TTempEngineDatabase::ConnectionString() const {
    return BuildConnectionString(Server(), Database(), User(), password_);
}

void TTempEngineDatabase::StoreSettings() const {
    TfrmServerSetData data;
    data.Server = Server();
    data.DataBase = Database();
    data.User = User();
    data.Password = password_;
    data.Section = QStringLiteral("Kelvo客户管理");
    const TGobalVariableApp keys;
    StoreServerSettings(keys.ServerSetKey, data);
}

void TTempEngineDatabase::Exec(const QString& sql, const QVariantMap& params) {
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    if (!Run(query, sql, params))
        ADD_FAILURE() << query.lastError().text().toStdString() << "\n" << sql.toStdString();
}

QString TTempEngineDatabase::Scalar(const QString& sql, const QVariantMap& params) {
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    if (!Run(query, sql, params) || !query.next()) {
        ADD_FAILURE() << query.lastError().text().toStdString() << "\n" << sql.toStdString();
        return {};
    }
    return query.value(0).toString();
}

void TTempEngineDatabase::AddUser(const QString& code, const QString& name, const QString& password,
                                  const QString& role) {
    Exec(QStringLiteral("insert into Bs_User (cUserCode, cUserName, cPwd, cRoleName) "
                        "values (:code, :name, :pwd, :role)"),
         {{QStringLiteral(":code"), code},
          {QStringLiteral(":name"), name},
          {QStringLiteral(":pwd"), HashPassword(password)},
          {QStringLiteral(":role"), role}});
}

void TTempEngineDatabase::GrantPower(const QString& userCode, const QString& powerCode) {
    Exec(QStringLiteral("insert into BS_UserPower (cUserCode, cPowerCode) values (:u, :p)"),
         {{QStringLiteral(":u"), userCode}, {QStringLiteral(":p"), powerCode}});
}
