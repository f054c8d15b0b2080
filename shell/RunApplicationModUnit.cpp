/*
 * Tests the connection, falls back to server settings, then logs in.
 */
#include "shell/RunApplicationModUnit.h"

bool TRunApplicationMod::Run() {
    if (TestConnection())
        return ShowLogin();
    if (!ShowServerSet())
        return false;
    return ShowLogin();
}
