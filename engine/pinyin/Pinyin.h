#pragma once

#include <QString>
#include <QStringView>

namespace kelvo::engine {

// The text with every Chinese character replaced by the upper-case first letter of its most
// common Mandarin reading; every other character, a lone surrogate included, is kept as it is.
// A character outside the Basic Multilingual Plane counts as one character.
QString PinyinInitials(QStringView text);

} // namespace kelvo::engine
