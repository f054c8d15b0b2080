#pragma once

// Whether the current user wants to be reminded of his due plans; kept per user code in the
// settings store beside his other settings. On unless he turned it off.
bool IsPlanReminderOn();
void SetPlanReminderOn(bool on);
