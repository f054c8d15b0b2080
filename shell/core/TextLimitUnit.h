#pragma once

#include <QString>

class QLineEdit;
class QTextEdit;

// A text column holds a number of GB18030 bytes (a Chinese character takes two), not of
// characters: the boxes that feed one are limited by bytes, and a text that grows on save is
// checked before it is written.

// How a box's line breaks are stored: one byte (LF) or two (CR LF).
enum class TLineBreakBytes { One = 1, Two = 2 };

// The bytes the text takes in its column.
qsizetype ColumnBytes(const QString& text, TLineBreakBytes breaks = TLineBreakBytes::One);

// Typing or pasting past the limit keeps what fits, cut before the cursor, never inside a
// character.
void LimitGbBytes(QLineEdit* edit, qsizetype maxBytes);
void LimitGbBytes(QTextEdit* edit, qsizetype maxBytes, TLineBreakBytes breaks);

// When the text is longer than the column, shows "<what>共 N 字节，超出 M 字节…" and returns false.
bool CheckColumnBytes(const QString& what, const QString& text, qsizetype maxBytes,
                      TLineBreakBytes breaks = TLineBreakBytes::One);
