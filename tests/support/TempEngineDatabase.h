#pragma once

#include "tests/support/TempSettings.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariantMap>

// A database of its own for one test, in the one temporary engine instance of the test program
// (or on the PostgreSQL server that KELVO_TEST_SERVER names)
// (creating an instance hashes its password, which is slow on purpose), with settings that point
// the program at it, as the run command leaves them. The database is built from the schema script
// unless the test asks for an empty one, and is dropped when the object goes: a connection that
// outlives it fails the test.
class TTempEngineDatabase {
public:
    enum class TSchema { Kelvocrm, Empty };

    TTempEngineDatabase() : TTempEngineDatabase(TSchema::Kelvocrm) {}
    explicit TTempEngineDatabase(TSchema schema);
    ~TTempEngineDatabase();
    TTempEngineDatabase(const TTempEngineDatabase&) = delete;
    TTempEngineDatabase& operator=(const TTempEngineDatabase&) = delete;

    QString Server() const { return server_; }
    static QString Database();
    // True when the tests run on a shared PostgreSQL server instead of an engine instance.
    static bool OnSharedServer();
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

    // A path for a file the test writes; the folder goes with the object.
    QString TempPath(const QString& name) const { return files_.filePath(name); }

private:
    TTempSettings settings_;
    QTemporaryDir files_;
    QString server_;
    QString password_;
    QString connectionName_;
    bool created_ = false;
};

// Application globals for the lifetime of the object, read from the stored settings as the
// program reads them; with a database, their login settings name it and the shared business
// connection is open.
class TTestGlobals {
public:
    TTestGlobals();
    explicit TTestGlobals(const TTempEngineDatabase& db);
    ~TTestGlobals();
    TTestGlobals(const TTestGlobals&) = delete;
    TTestGlobals& operator=(const TTestGlobals&) = delete;

    // Points the login settings at a server that cannot be reached.
    void BreakLogin();
};
