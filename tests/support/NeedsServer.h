#pragma once

// Why a test that needs a PostgreSQL server skips without one, and how to give it one.
inline constexpr const char* kNeedsPostgresServer =
    "needs a PostgreSQL server: set KELVO_TEST_SERVER=pg:<host or socket folder>,<port> and "
    "KELVO_TEST_PASSWORD, or run it through ctest, which starts one for the tests labelled "
    "postgres";
