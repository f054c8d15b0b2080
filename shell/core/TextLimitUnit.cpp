#include "shell/core/TextLimitUnit.h"

#include "shell/core/MessageService.h"
#include "shell/core/TextCodec.h"

#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <QValidator>

namespace {

// How many characters (UTF-16 units) before `end` must go so that `excess` bytes are freed.
qsizetype UnitsToDrop(const QString& text, qsizetype end, qsizetype excess,
                      TLineBreakBytes breaks) {
    qsizetype units = 0;
    qsizetype freed = 0;
    while (freed < excess && end - units > 0) {
        const qsizetype at = end - units - 1;
        const qsizetype width = at > 0 && text[at].isLowSurrogate() ? 2 : 1;
        freed += ColumnBytes(text.mid(at - width + 1, width), breaks);
        units += width;
    }
    return units;
}

class TGbBytesValidator final : public QValidator {
public:
    TGbBytesValidator(qsizetype maxBytes, QObject* parent) : QValidator(parent), max_(maxBytes) {}

    State validate(QString& input, int& pos) const override {
        const qsizetype excess = GbByteLength(input) - max_;
        if (excess > 0) {
            const qsizetype drop = UnitsToDrop(input, pos, excess, TLineBreakBytes::One);
            input.remove(pos - drop, drop);
            pos -= static_cast<int>(drop);
            // What was typed before the cursor cannot free enough: keep the start that fits.
            if (GbByteLength(input) > max_)
                input = GbLeft(input, max_);
        }
        return Acceptable;
    }

private:
    qsizetype max_;
};

} // namespace

qsizetype ColumnBytes(const QString& text, TLineBreakBytes breaks) {
    const qsizetype extra = breaks == TLineBreakBytes::Two ? text.count(QLatin1Char('\n')) : 0;
    return GbByteLength(text) + extra;
}

void LimitGbBytes(QLineEdit* edit, qsizetype maxBytes) {
    edit->setValidator(new TGbBytesValidator(maxBytes, edit));
}

void LimitGbBytes(QTextEdit* edit, qsizetype maxBytes, TLineBreakBytes breaks) {
    QObject::connect(edit, &QTextEdit::textChanged, edit, [edit, maxBytes, breaks] {
        const QString text = edit->toPlainText();
        const qsizetype excess = ColumnBytes(text, breaks) - maxBytes;
        if (excess <= 0)
            return;
        QTextCursor cursor = edit->textCursor();
        const qsizetype drop = UnitsToDrop(text, cursor.position(), excess, breaks);
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, static_cast<int>(drop));
        cursor.removeSelectedText();
        // Text set by the program past the limit: keep the start that fits.
        if (ColumnBytes(edit->toPlainText(), breaks) > maxBytes) {
            QString kept = edit->toPlainText();
            while (ColumnBytes(kept, breaks) > maxBytes)
                kept.chop(
                    UnitsToDrop(kept, kept.size(), ColumnBytes(kept, breaks) - maxBytes, breaks));
            edit->setPlainText(kept);
            edit->moveCursor(QTextCursor::End);
            return;
        }
        edit->setTextCursor(cursor);
    });
}

bool CheckColumnBytes(const QString& what, const QString& text, qsizetype maxBytes,
                      TLineBreakBytes breaks) {
    const qsizetype bytes = ColumnBytes(text, breaks);
    if (bytes <= maxBytes)
        return true;
    ShowMessage(QStringLiteral("%1共 %2 字节，超出 %3 字节（最多 %4 字节，一个汉字占 2 字节），"
                               "请删减后再保存")
                    .arg(what)
                    .arg(bytes)
                    .arg(bytes - maxBytes)
                    .arg(maxBytes));
    return false;
}
