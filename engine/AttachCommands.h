#pragma once

#include "engine/EngineCommands.h"

// dbattach's commands with SQL Server's result shapes: attaching and detaching databases,
// reading what a data file says about itself, truncating the log and shrinking files.

namespace kelvo::engine {

// sp_attach_db @dbname, @filename1 [, @filename2]
void AttachDb(const CommandContext& context, const TranslatedStatement& statement,
              const Session::Sink& sink);
// sp_attach_single_file_db @dbname, @physname: a new empty log
void AttachSingleFileDb(const CommandContext& context, const TranslatedStatement& statement,
                        const Session::Sink& sink);
// sp_detach_db @dbname
void DetachDb(const CommandContext& context, const TranslatedStatement& statement,
              const Session::Sink& sink);
// DBCC CHECKPRIMARYFILE (path, option 0 to 3)
void CheckPrimaryFile(const CommandContext& context, const TranslatedStatement& statement,
                      const Session::Sink& sink);
// DBCC SHRINKFILE (logical name or file id)
void ShrinkFile(const CommandContext& context, const TranslatedStatement& statement,
                const Session::Sink& sink);
// BACKUP LOG database WITH TRUNCATE_ONLY (or NO_LOG)
void BackupLog(const CommandContext& context, const TranslatedStatement& statement,
               const Session::Sink& sink);

} // namespace kelvo::engine
