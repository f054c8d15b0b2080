#include "shell/core/WorkstationClock.h"

namespace {

std::optional<QDateTime> g_fixed;

} // namespace

namespace WorkstationClock {

QDateTime Now() {
    return g_fixed ? *g_fixed : QDateTime::currentDateTime();
}

QDate Today() {
    return Now().date();
}

void Set(std::optional<QDateTime> fixed) {
    g_fixed = std::move(fixed);
}

} // namespace WorkstationClock
