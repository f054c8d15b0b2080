#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <stdexcept>
#include <type_traits>
#include <utility>

// Every box the program shows goes through one replaceable sink, so that tests can read
// exactly what a user would have seen and answer the questions put to him.

class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// Ends the current user action without a further message.
[[noreturn]] void Abort();

enum class TMsgKind { Information, Question, Warning, Error };

class TMessageSink {
public:
    virtual ~TMessageSink() = default;
    virtual void Show(TMsgKind kind, const QString& caption, const QString& text) = 0;
    // Returns true when the user answers Yes.
    virtual bool Ask(const QString& caption, const QString& text) = 0;
};

// Installs a sink; nullptr restores the default one, which shows QMessageBox.
void SetMessageSink(TMessageSink* sink);
TMessageSink& MessageSink();

// The program's title, used as the caption of the plain boxes. It is not the application's
// display name: the desktop would add that to every window's caption.
QString ApplicationTitle();

// "提示信息" box with one OK button.
void ShowMsg(const QString& text);
// "提示信息" question with Yes and No; true for Yes.
bool AskMsg(const QString& text);
// Plain box captioned with the application title.
void ShowMessage(const QString& text);

// A refusal or failure whose text is meant for the user.
class EKelvoError : public std::runtime_error {
public:
    explicit EKelvoError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }

private:
    QString message_;
};

// Runs one user action: a silent abort ends it quietly, any other exception shows its text
// through `report` (a plain box unless the caller names another). Every slot and event handler
// body runs through here, since exceptions must not cross Qt.
template <class F> void Guard(F&& action, void (*report)(const QString&) = &ShowMessage) noexcept {
    try {
        std::forward<F>(action)();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
    } catch (...) {
        report(QStringLiteral("未知错误"));
    }
}

// QObject::connect with the slot running through Guard. The slot takes either all of the
// signal's arguments or none.
template <class Sender, class Signal, class Context, class Slot>
auto GuardedConnect(Sender* sender, Signal signal, Context* context, Slot slot) {
    return QObject::connect(sender, signal, context, [slot = std::move(slot)](auto&&... args) {
        Guard([&] {
            if constexpr (std::is_invocable_v<const Slot&, decltype(args)...>)
                slot(std::forward<decltype(args)>(args)...);
            else
                slot();
        });
    });
}
