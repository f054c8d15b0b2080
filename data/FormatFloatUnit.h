#pragma once

#include <QString>

// A number through a display format of the form the grids use, e.g. "###,###.##" or
// "#,##0.00;(#,##0.00);零": "0" a digit that is always shown, "#" a digit shown only when it
// matters, "," thousands grouping, "." the decimal point, up to three sections for positive,
// negative and zero values, quoted texts kept as they are. With "#" only, zero shows as the
// empty text and a fraction below one without its leading zero. An empty format gives the
// shortest text that reads back as the same number.
QString FormatFloat(const QString& format, double value);
