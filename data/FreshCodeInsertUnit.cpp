#include "data/FreshCodeInsertUnit.h"

#include "shell/core/MessageService.h"

#include <QList>
#include <QRandomGenerator>
#include <QThread>

namespace {

// Holds the boxes of one attempt back, so that a failure that a retry repairs stays unseen;
// questions still reach the user.
class THeldMessages final : public TMessageSink {
public:
    THeldMessages() : previous_(MessageSink()) { SetMessageSink(this); }
    ~THeldMessages() override { SetMessageSink(&previous_); }
    THeldMessages(const THeldMessages&) = delete;
    THeldMessages& operator=(const THeldMessages&) = delete;

    void Show(TMsgKind kind, const QString& caption, const QString& text) override {
        held_.append({kind, caption, text});
    }
    bool Ask(const QString& caption, const QString& text) override {
        return previous_.Ask(caption, text);
    }

    void Release() {
        SetMessageSink(&previous_);
        for (const Held& message : held_)
            previous_.Show(message.kind, message.caption, message.text);
        held_.clear();
    }

private:
    struct Held {
        TMsgKind kind;
        QString caption;
        QString text;
    };
    TMessageSink& previous_;
    QList<Held> held_;
};

} // namespace

bool IsCodeRangeUsedUp(const QString& code) {
    return code.endsWith(QLatin1String("000"));
}

TCodeInsertResult InsertUnderCode(const std::function<void()>& insert,
                                  const std::function<bool()>& codeTaken, bool lastAttempt) {
    if (lastAttempt) {
        insert();
        return TCodeInsertResult::Inserted;
    }
    THeldMessages held;
    try {
        insert();
        return TCodeInsertResult::Inserted;
    } catch (const EAbort&) {
        bool taken = false;
        try {
            taken = codeTaken();
        } catch (...) {
            // The lookup failed too; the insert's own messages tell what went wrong.
        }
        if (taken) {
            QThread::msleep(QRandomGenerator::global()->bounded(5, 60));
            return TCodeInsertResult::CodeTaken;
        }
        held.Release();
        throw;
    } catch (...) {
        held.Release();
        throw;
    }
}
