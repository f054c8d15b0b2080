#include "shell/core/MessageService.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class TBoxSink final : public TMessageSink {
public:
    void Show(TMsgKind kind, const QString& caption, const QString& text) override {
        QMessageBox::Icon icon = QMessageBox::Information;
        if (kind == TMsgKind::Warning)
            icon = QMessageBox::Warning;
        else if (kind == TMsgKind::Error)
            icon = QMessageBox::Critical;
        QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }
    bool Ask(const QString& caption, const QString& text) override {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                        QApplication::activeWindow());
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    }
};

TBoxSink defaultSink;
TMessageSink* currentSink = &defaultSink;

} // namespace

void Abort() {
    throw EAbort();
}

void SetMessageSink(TMessageSink* sink) {
    currentSink = sink ? sink : &defaultSink;
}

TMessageSink& MessageSink() {
    return *currentSink;
}

QString ApplicationTitle() {
    return QStringLiteral("Kelvo客户管理系统");
}

void ShowMsg(const QString& text) {
    MessageSink().Show(TMsgKind::Information, QStringLiteral("提示信息"), text);
}

bool AskMsg(const QString& text) {
    return MessageSink().Ask(QStringLiteral("提示信息"), text);
}

void ShowMessage(const QString& text) {
    MessageSink().Show(TMsgKind::Information, ApplicationTitle(), text);
}
