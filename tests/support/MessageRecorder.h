#pragma once

#include "shell/core/MessageService.h"

#include <QList>
#include <QStringList>

// Keeps every box the code under test shows and answers its questions; installed for its lifetime.
class TMessageRecorder final : public TMessageSink {
public:
    struct Entry {
        TMsgKind kind;
        QString caption;
        QString text;
    };

    TMessageRecorder();
    ~TMessageRecorder() override;
    TMessageRecorder(const TMessageRecorder&) = delete;
    TMessageRecorder& operator=(const TMessageRecorder&) = delete;

    void Show(TMsgKind kind, const QString& caption, const QString& text) override;
    bool Ask(const QString& caption, const QString& text) override;

    // Answers for the next questions, in order; once used up, questions are answered `fallback`.
    void QueueAnswers(std::initializer_list<bool> answers);
    void SetFallbackAnswer(bool answer) { fallback_ = answer; }

    const QList<Entry>& Entries() const { return entries_; }
    QStringList Texts() const;
    void Clear() { entries_.clear(); }

private:
    QList<Entry> entries_;
    QList<bool> answers_;
    bool fallback_ = true;
};
