#pragma once

#include "engine/tsql/TsqlTranslator.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>
#include <vector>

struct sqlite3;

// Readable values in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QVariant& value, std::ostream* out) {
    *out << (value.isNull() ? std::string("NULL") : value.toString().toStdString());
}

namespace kelvo::engine::test {

struct ResultSet {
    QStringList columns;
    std::vector<QVariantList> rows;

    // The values of one column (any letter case), top to bottom.
    QVariantList Column(const QString& name) const;
};

// An in-memory SQLite connection with the T-SQL runtime, the system's tables (few rows) and a
// stand-in for the pinyin function that knows a handful of characters. With KELVO_TEST_SERVER
// (and KELVO_TEST_PASSWORD) naming a PostgreSQL server, a database of its own there instead,
// reached through the QKELVOPG driver; values come back as SQLite gives them (integers as
// qlonglong, datetimes as their canonical text), so that the same answers compare.
class TsqlDatabase {
public:
    explicit TsqlDatabase(bool withSchema = true);
    ~TsqlDatabase();
    TsqlDatabase(const TsqlDatabase&) = delete;
    TsqlDatabase& operator=(const TsqlDatabase&) = delete;

    // Translates and runs a batch; values fill the parameters of each statement in the order
    // of its parameterNames. Returns the rows of the last statement that gave rows. Errors,
    // from the translator or the runtime ("Msg <n>: <text>"), come as TsqlError.
    ResultSet Run(const QString& batch, const QVariantList& values = {});
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant Value(const QString& batch, const QVariantList& values = {});
    // Runs the batches of a script split at GO lines.
    void RunScript(const QString& script);
    // SQLite directly, for what T-SQL has no words for (attaching a catalog).
    void RunSqlite(const QString& sql);
    bool OnPostgreSql() const { return !connection_.isEmpty(); }

private:
    ResultSet RunOnPostgreSql(const QString& batch, const QVariantList& values);

    sqlite3* db_ = nullptr;
    QString connection_; // the Qt connection to the PostgreSQL database
    QString database_;
};

} // namespace kelvo::engine::test
