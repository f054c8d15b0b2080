#pragma once

#include "dbattach/MsgBox.h"

#include <QList>
#include <QStringList>

// Keeps every box the tool shows while it is alive.
class TMsgRecorder final : public TMsgSink {
public:
    struct Entry {
        MsgIcon icon;
        QString title;
        QString text;
    };

    TMsgRecorder() { SetMsgSink(this); }
    ~TMsgRecorder() override { SetMsgSink(nullptr); }
    TMsgRecorder(const TMsgRecorder&) = delete;
    TMsgRecorder& operator=(const TMsgRecorder&) = delete;

    void Show(MsgIcon icon, const QString& title, const QString& text) override {
        entries.append({icon, title, text});
    }
    QStringList Texts() const {
        QStringList texts;
        for (const Entry& e : entries)
            texts.append(e.text);
        return texts;
    }

    QList<Entry> entries;
};
