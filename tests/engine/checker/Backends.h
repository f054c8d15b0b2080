#pragma once

#include "tests/engine/checker/QueryModel.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace kelvo::checker {

// A result as the checker compares it: each value as text in one form for both back ends
// (numbers to four places, datetimes to milliseconds, NULL as kNull).
struct Rows {
    bool failed = false;
    QString error;
    std::vector<QStringList> rows;
};

inline const QString kNull = QStringLiteral("\x01NULL");

// A database with the program's schema and the hostile data, on the embedded engine (a
// temporary instance) or on the PostgreSQL server KELVO_TEST_SERVER names.
class Backend {
public:
    static std::unique_ptr<Backend> Engine();
    static std::unique_ptr<Backend> PostgreSql(); // null without KELVO_TEST_SERVER
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    const QString& Name() const { return name_; }
    // Runs the batches; false (and the error) when one fails.
    bool Load(const QStringList& batches, QString& error);
    // Runs a query; `types` tell how to write its values. A forward-only read takes the rows
    // one at a time, as kelvosql does.
    Rows Run(const QString& sql, const std::vector<Type>& types, bool forwardOnly);
    long long Queries() const { return queries_; }

private:
    Backend() = default;

    QString name_;
    QString connection_;
    QString server_;
    QString password_;
    QString database_;
    std::unique_ptr<QTemporaryDir> instance_;
    long long queries_ = 0;
};

} // namespace kelvo::checker
