#pragma once

typedef struct pg_conn PGconn;

// The functions, collations and pinyin table that translated statements need, installed into
// the connection's database when they are missing or older than this program's (script
// kelvo-postgres.sql). Throws TsqlError when the login may not create them.
namespace kelvo::engine::pg {

void EnsureRuntime(PGconn* connection);

} // namespace kelvo::engine::pg
