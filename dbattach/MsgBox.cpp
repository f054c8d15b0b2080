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

void MsgBox(const QString& text, MsgIcon icon, const QString& title) {
    static TDefaultSink fallback;
    TMsgSink* sink = CurrentSink() ? CurrentSink() : &fallback;
    sink->Show(icon, title.isEmpty() ? ProgramTitle() : title, text);
}
