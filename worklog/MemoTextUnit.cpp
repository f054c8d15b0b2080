#include "worklog/MemoTextUnit.h"

#include <QTextCursor>
#include <QTextEdit>

QString ReadMemoText(const QTextEdit* edit) {
    QString text = edit->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void ShowMemoText(QTextEdit* edit, const QString& text) {
    edit->setPlainText(text);
    edit->moveCursor(QTextCursor::End);
}

void AppendMemoText(QTextEdit* edit, const QString& text) {
    edit->moveCursor(QTextCursor::End);
    edit->textCursor().insertText(text);
    edit->moveCursor(QTextCursor::End);
}
