#pragma once

// kelvocrm --prepare-demo: runs the set-up script kept with the schema and demo scripts in
// <prefix>/share/kelvo beside the program's bin/ (a build tree keeps a copy in the same place
// relative to its program folders). The script creates the local engine instance, the kelvocrm
// database with demo data and the stored connection settings when they are missing, and prints
// the demo logins. Returns only when the script cannot be started.
int RunPrepareDemo();
