#pragma once

#include <QVariant>

// Datetimes as both engines keep them, "YYYY-MM-DD[ HH:MM:SS[.mmm]]" (a local time), as the Qt
// value the drivers return.

namespace kelvo::engine::tsql {

// The instant of a stored datetime with the local offset of its hour (a QDateTime); an invalid
// QVariant when the text is not of that form.
QVariant StoredDateTime(const char* text, int size);

} // namespace kelvo::engine::tsql
