#include "tests/support/ModalDriver.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The drivers still waiting; a test that ends with one waiting fails, and the driver goes with
// it rather than acting on a later test's dialog.
QList<QPointer<QTimer>>& Waiting() {
    static QList<QPointer<QTimer>> waiting;
    return waiting;
}

void Finish(QTimer* timer) {
    timer->stop();
    timer->deleteLater();
    Waiting().removeAll(timer);
}

class TWaitingDriverCheck final : public ::testing::EmptyTestEventListener {
public:
    static void Install() {
        static bool installed = false;
        if (!installed) {
            installed = true;
            ::testing::UnitTest::GetInstance()->listeners().Append(new TWaitingDriverCheck);
        }
    }

    // Listeners hear of a test's end in reverse order, so this one runs before the result is
    // printed and its failure counts for the test that just ran.
    void OnTestEnd(const ::testing::TestInfo&) override {
        const QList<QPointer<QTimer>> left = Waiting();
        for (const QPointer<QTimer>& timer : left) {
            if (!timer)
                continue;
            ADD_FAILURE() << "the test ended before the modal dialog it waited for came";
            Finish(timer);
        }
        Waiting().clear();
    }
};

} // namespace

void OnNextModal(std::function<void(QWidget*)> action, int timeoutMs) {
    TWaitingDriverCheck::Install();
    auto timer = new QTimer(qApp);
    Waiting().append(timer);
    auto deadline = std::make_shared<QDeadlineTimer>(timeoutMs);
    auto activation = std::make_shared<QDeadlineTimer>(QDeadlineTimer::Forever);
    // Any modal widget on screen that was there before this call is not "the next" one.
    auto before = std::make_shared<QPointer<QWidget>>(QApplication::activeModalWidget());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, deadline, activation, before, timeoutMs, action = std::move(action)] {
                         QWidget* modal = QApplication::activeModalWidget();
                         const bool shown = modal && modal != *before && modal->isVisible();
                         if (shown && activation->isForever())
                             *activation = QDeadlineTimer(1000);
                         // Keys typed at the dialog reach it only once it is the active window;
                         // one that never becomes active is driven all the same.
                         if (shown &&
                             (QApplication::activeWindow() == modal || activation->hasExpired())) {
                             Finish(timer);
                             action(modal);
                         } else if (!shown && deadline->hasExpired()) {
                             Finish(timer);
                             ADD_FAILURE() << "no modal dialog came within " << timeoutMs << " ms";
                         }
                     });
    timer->start();
}
