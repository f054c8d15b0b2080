#pragma once

#include <QString>

// Texts the workbench composes for its memo box and its customer search.

// The memo box for a selected customer: its merged memo, a rule, and the latest memo with its
// date ("YYYY-MM-DD", empty when there is none).
QString CustomerMemoBoxText(const QString& customerMemo, const QString& latestMemoDate,
                            const QString& latestMemo);

// The memo box for a selected plan: the execution note above the plan text when the plan was
// carried out with a note, the plan text alone otherwise.
QString PlanMemoBoxText(const QString& finishedState, const QString& finishMemo,
                        const QString& planInfo);

// Search while typing only against a server on this machine, where every key is cheap.
bool SearchesWhileTyping(const QString& loginServer);

// Whether a trimmed search text is too short for a user whose searches are restricted: fewer
// than 2 bytes in the users' code page, so one Chinese character or two Latin letters suffice.
bool IsSearchTextTooShort(const QString& trimmedText);

// The name pattern of a search text: trimmed, each blank matching any run of characters.
QString CustomerSearchPattern(const QString& text);
