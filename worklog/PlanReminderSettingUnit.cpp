#include "worklog/PlanReminderSettingUnit.h"

#include "data/PublicMethodUnit.h"
#include "shell/core/GobalVariableAppUnit.h"

namespace {

QString ReminderKey() {
    return GobalVariable->RegistryRoot + QStringLiteral("PlanReminder\\");
}

} // namespace

bool IsPlanReminderOn() {
    return ReadRegValue(ReminderKey(), GobalVariable->UserCode, true) != QLatin1String("0");
}

void SetPlanReminderOn(bool on) {
    WriteRegValue(ReminderKey(), GobalVariable->UserCode, true,
                  on ? QStringLiteral("1") : QStringLiteral("0"));
}
