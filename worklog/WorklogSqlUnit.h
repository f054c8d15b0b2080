#pragma once

#include <QString>

// Pieces of the memo and plan list conditions. The lists keep their conditions as texts in the
// where parts of their query wrapper, so a value goes in as a quoted literal (SqlQuoted).

// "and ((column>=...)and (column<=...))": the whole days from the server's today + from to today
// + to, both ends inclusive, compared as "YYYY-MM-DD" texts.
QString DayRangeCondition(const QString& column, int from, int to);
