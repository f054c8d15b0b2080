#pragma once

#include <QString>

// The folder of the schema and demo scripts and of the set-up script: <prefix>/share/kelvo beside
// the installed program's bin/, or the copy in the same place of a build tree.
QString KelvoDataDir();

// kelvocrm --prepare-demo: runs the set-up script of KelvoDataDir(), which creates the local
// engine instance, the kelvocrm database with demo data and the stored connection settings
// when they are missing, and prints the demo logins. Returns only when the script cannot start.
int RunPrepareDemo();
