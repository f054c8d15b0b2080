#pragma once

#include "engine/AdminCommands.h"

namespace kelvo::engine {

// DBCC CHECKDB [(name [, NOINDEX])] [WITH NO_INFOMSGS, ALL_ERRORMSGS, TABLERESULTS,
// PHYSICAL_ONLY]: the storage's own integrity check, reported as SQL Server reports its own.
void RunCheckDb(const TranslatedStatement& statement, const AdminContext& context);

} // namespace kelvo::engine
