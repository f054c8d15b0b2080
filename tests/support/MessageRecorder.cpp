#include "tests/support/MessageRecorder.h"

TMessageRecorder::TMessageRecorder() {
    SetMessageSink(this);
}

TMessageRecorder::~TMessageRecorder() {
    SetMessageSink(nullptr);
}

void TMessageRecorder::Show(TMsgKind kind, const QString& caption, const QString& text) {
    entries_.append({kind, caption, text});
}

bool TMessageRecorder::Ask(const QString& caption, const QString& text) {
    entries_.append({TMsgKind::Question, caption, text});
    return answers_.isEmpty() ? fallback_ : answers_.takeFirst();
}

void TMessageRecorder::QueueAnswers(std::initializer_list<bool> answers) {
    for (bool a : answers)
        answers_.append(a);
}

QStringList TMessageRecorder::Texts() const {
    QStringList texts;
    for (const Entry& e : entries_)
        texts.append(e.text);
    return texts;
}
