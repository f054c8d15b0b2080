#pragma once

#include "engine/tsql/TsqlTranslator.h"

typedef struct pg_result PGresult;

// SQL Server's error numbers and texts for what PostgreSQL reports, as the embedded engine gives
// them for SQLite's errors.
namespace kelvo::engine::pg {

class PgCatalog;

TsqlError PgError(const PGresult* result, const QString& fallback, const PgCatalog& catalog,
                  const TranslatedStatement* statement);

} // namespace kelvo::engine::pg
