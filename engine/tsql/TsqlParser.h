#pragma once

#include "engine/tsql/TsqlAst.h"

#include <QString>

#include <vector>

namespace kelvo::engine::tsql {

// Recursive-descent parser of one batch into statements. Statements may follow each other
// without a separator, as SQL Server allows. Throws TsqlError (102 "Incorrect syntax near
// '<token>'." with the token's line for anything outside the subset).
std::vector<Statement> ParseBatch(const QString& batch);

} // namespace kelvo::engine::tsql
