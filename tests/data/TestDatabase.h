#pragma once

#include "data/AdoConnectionUnit.h"
#include "tests/support/TempSettings.h"

#include <QTemporaryDir>

#include <ostream>

#include <memory>

// A scratch database for one test in a temporary engine instance, reached through an OLE DB
// connection string as the program reaches its own.
class TTestDatabase {
public:
    TTestDatabase();
    ~TTestDatabase();
    TTestDatabase(const TTestDatabase&) = delete;
    TTestDatabase& operator=(const TTestDatabase&) = delete;

    QString Server() const;
    QString Database() const;
    QString User() const;
    QString Password() const;
    QString ConnectionString() const;

    // Runs a statement on a connection of the test's own; fails the test when it fails.
    void Exec(const QString& sql);
    // The first column of the first row as text.
    QString Scalar(const QString& sql);

    // A folder for files the test writes.
    QString TempPath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString database_;
    TADOConnection connection_;
};

// Application globals whose login settings name the test database, for the lifetime of the
// object; the shared business connection is open.
class TTestGlobals {
public:
    explicit TTestGlobals(const TTestDatabase& db);
    ~TTestGlobals();
    TTestGlobals(const TTestGlobals&) = delete;
    TTestGlobals& operator=(const TTestGlobals&) = delete;

    // Points the login settings at a server that cannot be reached.
    void BreakLogin();

private:
    TTempSettings settings_;
};

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
