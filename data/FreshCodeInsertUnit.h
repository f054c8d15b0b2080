#pragma once

#include <QString>

#include <functional>

// Codes of customers, opportunities and plans are computed by a query before the insert, without a
// lock, so two workstations can compute the same one; the table's unique key then refuses the
// second insert. These helpers let an operation compute the code again and retry instead of
// failing.

// How often an operation computes a code and tries to insert under it. A workstation that lost
// the code waits a short random while before the next try, so that two workstations adding in a
// tight loop do not keep computing the same code in step.
inline constexpr int kFreshCodeAttempts = 10;

// Whether a code of the form "YYYYMM" + three digits shows that its three-digit range is used up:
// the formula yields "000" after "999".
bool IsCodeRangeUsedUp(const QString& code);

enum class TCodeInsertResult { Inserted, CodeTaken };

// Runs `insert` (which shows its failures and aborts, as the data layer does). When it fails and
// `codeTaken` then finds the code used by another row, its messages are dropped and CodeTaken is
// returned (after the random wait), so that the caller can compute a fresh code; any other
// failure shows the held messages and aborts again. With `lastAttempt` set, `insert` simply
// runs.
TCodeInsertResult InsertUnderCode(const std::function<void()>& insert,
                                  const std::function<bool()>& codeTaken, bool lastAttempt);
