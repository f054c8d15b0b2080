#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>

// The workstation's "now", kept apart from the server's clock behind GETDATE(). Everything in the
// program that needs today's date on this machine asks here, so tests can fix the day.
namespace WorkstationClock {

QDateTime Now();
QDate Today();
// Stops the clock at `fixed`; std::nullopt returns to the system clock.
void Set(std::optional<QDateTime> fixed);

} // namespace WorkstationClock

// Fixes the workstation clock for the lifetime of the object.
class TFixedWorkstationClock {
public:
    explicit TFixedWorkstationClock(const QDateTime& fixed) { WorkstationClock::Set(fixed); }
    explicit TFixedWorkstationClock(QDate day) : TFixedWorkstationClock(day.startOfDay()) {}
    ~TFixedWorkstationClock() { WorkstationClock::Set(std::nullopt); }
    TFixedWorkstationClock(const TFixedWorkstationClock&) = delete;
    TFixedWorkstationClock& operator=(const TFixedWorkstationClock&) = delete;
};
