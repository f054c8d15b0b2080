#pragma once

#include <QString>

class QTextEdit;

// Memo and plan texts keep their line breaks as CR LF, as the server joins supplements and as
// texts have always been stored; an edit holds them as paragraphs.
QString ReadMemoText(const QTextEdit* edit);
// Shows the text with the cursor at its end, ready for typing on.
void ShowMemoText(QTextEdit* edit, const QString& text);
// Types the text at the end of what the edit holds; CR starts a new line.
void AppendMemoText(QTextEdit* edit, const QString& text);
