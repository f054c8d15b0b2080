#pragma once

#include "tests/engine/checker/QueryModel.h"

#include <QStringList>

namespace kelvo::checker {

// Batches that add a table of char(n) codes to the program's schema and fill every table with
// a few hundred rows meant to trip an engine up: codes that differ only in case or trailing
// blanks, char and varchar holding the same code, NULLs in every nullable column, Chinese,
// full-width and Latin names, equal sort keys, dates on day and month boundaries.
QStringList HostileData(std::uint64_t seed);

} // namespace kelvo::checker
