#pragma once

#include "engine/QKelvoDriver.h"
#include "engine/Session.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// What an emptied log keeps: the 4 KB header that names the database it belongs to.
inline constexpr qint64 kEmptyLogBytes = 4096;

// One temporary engine instance per test suite (creating one hashes a password, which is slow on
// purpose) and a fresh database per test.
class EngineTest : public ::testing::Test {
public:
    static constexpr const char* kSaPassword = "Fixture-pw;'1";

    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;
    void TearDown() override;

    // The instance directory doubles as its server name.
    static QString Server();
    static QString InstanceDir();

    std::unique_ptr<kelvo::engine::Session> Connect(const QString& database = {}) const;
    // A QKELVO connection to the test database under a unique connection name.
    QSqlDatabase OpenQt(const QString& connectOptions = {});

    // Runs a batch and returns its results; fails the test on an error.
    std::vector<kelvo::engine::StatementResult>
    Run(kelvo::engine::Session& session, const QString& batch, const QVariantList& parameters = {});
    // The SQL Server number of the error the batch raises, 0 when it succeeds.
    static int ErrorOf(kelvo::engine::Session& session, const QString& batch);

    QString database_;

private:
    static std::unique_ptr<QTemporaryDir> dir_;
    QStringList qtConnections_;
};
