#include "dbattach/MsgBox.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class TDefaultSink final : public TMsgSink {
public:
    void Show(MsgIcon icon, const QString& title, const QString& text) override {
        QMessageBox::Icon kind = QMessageBox::Information;
        if (icon == MsgIcon::Critical)
            kind = QMessageBox::Critical;
        else if (icon == MsgIcon::Exclamation)
            kind = QMessageBox::Warning;
        QMessageBox box(kind, title, text, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }
    bool Ask(const QString& title, const QString& text) override {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                        QApplication::activeWindow());
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }
};

TMsgSink*& CurrentSink() {
    static TMsgSink* sink = nullptr;
    return sink;
}

} // namespace

void SetMsgSink(TMsgSink* sink) {
    CurrentSink() = sink;
}

QString ProgramTitle() {
    return QStringLiteral("dbattach");
}

TMsgSink& Sink() {
    static TDefaultSink fallback;
    return CurrentSink() ? *CurrentSink() : fallback;
}

void MsgBox(const QString& text, MsgIcon icon, const QString& title) {
    Sink().Show(icon, title.isEmpty() ? ProgramTitle() : title, text);
}

bool AskBox(const QString& text, const QString& title) {
    return Sink().Ask(title, text);
}
