#pragma once

#include "engine/tsql/TsqlQueries.h"

// INSERT, UPDATE and DELETE. Every value converts as its column stores it (a text too long for
// its column fails, char(n) is padded), so that the database holds what SQL Server would.

namespace kelvo::engine::tsql {

QString EmitInsert(QueryEmitter& emitter, const InsertStmt& insert);
QString EmitUpdate(QueryEmitter& emitter, const UpdateStmt& update);
QString EmitDelete(QueryEmitter& emitter, const DeleteStmt& del);

} // namespace kelvo::engine::tsql
