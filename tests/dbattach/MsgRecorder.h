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
    // A question is kept among the entries too; it takes the next of `answers`, Yes once they
    // run out.
    bool Ask(const QString& title, const QString& text) override {
        entries.append({MsgIcon::Information, title, text});
        questions.append(text);
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    QStringList Texts() const {
        QStringList texts;
        for (const Entry& e : entries)
            texts.append(e.text);
        return texts;
    }

    QList<Entry> entries;
    QStringList questions;
    QList<bool> answers;
};
