#pragma once

#include <QByteArray>

// The length-keeping scrambler behind the stored connection settings. Its constants are part of
// the stored format: every installation that shares stored values must use the same ones.
namespace scrambler {

inline constexpr quint16 InitialKey = 0x4B2F;
inline constexpr int Shift = 8;
inline constexpr quint16 Multiplier = 52845;
inline constexpr quint16 Addend = 22719;

enum class Direction { Scramble, Unscramble };

// Both directions feed the scrambled byte into the running key, so one undoes the other.
QByteArray Apply(const QByteArray& input, Direction direction);

} // namespace scrambler
