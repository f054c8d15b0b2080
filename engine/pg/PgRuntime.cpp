#include "engine/pg/PgRuntime.h"

#include "engine/pg/PgSetupScript.h"
#include "engine/pinyin/PinyinTable.h"
#include "engine/tsql/TsqlTranslator.h"

#include <QCryptographicHash>
#include <QString>

#include <libpq-fe.h>

namespace kelvo::engine::pg {
namespace {

// Installers in several sessions at once take turns.
constexpr char kLock[] = "SELECT pg_advisory_xact_lock(7011964)";

QByteArray Version() {
    static const QByteArray version =
        QCryptographicHash::hash(QByteArray(kSetupScript), QCryptographicHash::Md5).toHex();
    return version;
}

// Runs SQL without parameters; throws with the server's message.
void Run(PGconn* connection, const char* sql, const char* const* params = nullptr, int count = 0) {
    // Without parameters a text may hold several statements.
    PGresult* result =
        count == 0 ? PQexec(connection, sql)
                   : PQexecParams(connection, sql, count, nullptr, params, nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    const QString message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw TsqlError(50000, QStringLiteral("Cannot install the T-SQL runtime on the "
                                              "PostgreSQL server: %1")
                                   .arg(message));
}

// One-value query; empty when it fails or gives no row.
QByteArray Value(PGconn* connection, const char* sql) {
    PGresult* result = PQexec(connection, sql);
    QByteArray value;
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1)
        value = PQgetvalue(result, 0, 0);
    PQclear(result);
    return value;
}

bool Installed(PGconn* connection) {
    // The version function may be missing: ask for it by name before calling it.
    return Value(connection, "SELECT to_regproc('kelvo_runtime_version') IS NOT NULL") == "t" &&
           Value(connection, "SELECT kelvo_runtime_version()") == Version();
}

// Every code point with a reading and its letter, as two array literals.
void FillPinyin(PGconn* connection) {
    QByteArray codes = "{";
    QByteArray letters = "{";
    auto add = [&](char32_t code, char letter) {
        if (letter == '.')
            return;
        if (codes.size() > 1) {
            codes += ',';
            letters += ',';
        }
        codes += QByteArray::number(static_cast<uint>(code));
        letters += letter;
    };
    for (std::size_t b = 0; b < pinyin_table::kDenseBlockCount; ++b) {
        const pinyin_table::DenseBlock& block = pinyin_table::kDenseBlocks[b];
        for (char32_t code = block.first; code <= block.last; ++code)
            add(code, block.letters[code - block.first]);
    }
    for (std::size_t i = 0; i < pinyin_table::kSupplementaryCount; ++i)
        add(pinyin_table::kSupplementary[i] >> 8,
            static_cast<char>(pinyin_table::kSupplementary[i] & 0xff));
    codes += '}';
    letters += '}';
    const char* params[] = {codes.constData(), letters.constData()};
    Run(connection, "DELETE FROM kelvo_pinyin");
    Run(connection,
        "INSERT INTO kelvo_pinyin SELECT * FROM unnest(CAST($1 AS integer[]), CAST($2 AS "
        "\"char\"[]))",
        params, 2);
}

} // namespace

void EnsureRuntime(PGconn* connection) {
    if (Installed(connection))
        return;
    Run(connection, "BEGIN");
    try {
        Run(connection, kLock);
        if (!Installed(connection)) {
            Run(connection, kSetupScript);
            FillPinyin(connection);
            const QByteArray version = "CREATE OR REPLACE FUNCTION kelvo_runtime_version() "
                                       "RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT '" +
                                       Version() + "'::text $$";
            Run(connection, version.constData());
        }
        Run(connection, "COMMIT");
    } catch (...) {
        PQclear(PQexec(connection, "ROLLBACK"));
        throw;
    }
}

} // namespace kelvo::engine::pg
