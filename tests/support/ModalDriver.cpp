#include "tests/support/ModalDriver.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <memory>

void OnNextModal(std::function<void(QWidget*)> action, int timeoutMs) {
    auto timer = new QTimer(qApp);
    auto deadline = std::make_shared<QDeadlineTimer>(timeoutMs);
    // Any modal widget on screen that was there before this call is not "the next" one.
    auto before = std::make_shared<QWidget*>(QApplication::activeModalWidget());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, deadline, before, action = std::move(action)] {
                         QWidget* modal = QApplication::activeModalWidget();
                         if (modal && modal != *before && modal->isVisible()) {
                             timer->stop();
                             timer->deleteLater();
                             action(modal);
                         } else if (deadline->hasExpired()) {
                             timer->stop();
                             timer->deleteLater();
                         }
                     });
    timer->start();
}
