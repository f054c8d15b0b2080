#pragma once

#include <QDateTime>

#include <optional>

namespace kelvo::engine {

// The engine's clock, the "server's date" behind GETDATE(), kept apart from the workstation's
// clock. KELVO_ENGINE_NOW="YYYY-MM-DD HH:MM:SS[.mmm]" in the environment stops it at that local
// time for the whole process; SetServerNow does the same from inside a process and takes
// precedence; SetServerNow(std::nullopt) returns to the environment or the real clock.
QDateTime ServerNow();
void SetServerNow(std::optional<QDateTime> now);
// The stopped clock's time, or nothing while the clock runs (a shared server then keeps its own).
std::optional<QDateTime> FixedServerNow();

// The same moment as local wall-clock milliseconds counted from 1970-01-01 00:00, without the
// cost of a time-zone lookup on every call.
qint64 ServerNowWallMsecs();

} // namespace kelvo::engine
