#pragma once

#include "tests/support/TempSettings.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariantMap>

// A temporary engine instance holding the kelvocrm database built from the schema script, and
// settings that point the program at it, as the run command leaves them.
class TTempEngineDatabase {
public:
    TTempEngineDatabase();
    ~TTempEngineDatabase();
    TTempEngineDatabase(const TTempEngineDatabase&) = delete;
    TTempEngineDatabase& operator=(const TTempEngineDatabase&) = delete;

    QString Server() const { return dir_.path(); }
    static QString Database() { return QStringLiteral("kelvocrm"); }
    static QString User() { return QStringLiteral("sa"); }
    const QString& Password() const { return password_; }
    QString ConnectionString() const;

    // Writes the connection settings as the server settings dialog stores them.
    void StoreSettings() const;

    // Runs a statement on the test's own connection; fails the test when it fails.
    void Exec(const QString& sql, const QVariantMap& params = {});
    QString Scalar(const QString& sql, const QVariantMap& params = {});

    void AddUser(const QString& code, const QString& name, const QString& password,
                 const QString& role);
    void GrantPower(const QString& userCode, const QString& powerCode);

private:
    TTempSettings settings_;
    QTemporaryDir dir_;
    QString password_;
    QString connectionName_;
};
