#include "shell/StartupProofUnit.h"

#include "data/AdoConnectionUnit.h"
#include "shell/core/GobalVariableAppUnit.h"

#include <QThread>

#include <exception>

TStartupProof::TStartupProof()
    : TStartupProof([] {
          const TGobalVariableApp stored;
          TADOConnection connection;
          stored.OpenMasterConnection(connection);
      }) {}

TStartupProof::TStartupProof(std::function<void()> prove) {
    // Whichever thread reaches Qt first becomes its main thread: claim it for the caller.
    QThread::currentThread();
    worker_ = std::thread([this, prove = std::move(prove)] {
        try {
            prove();
            state_.store(State::Connected, std::memory_order_release);
        } catch (const std::exception& e) {
            failure_ = QString::fromUtf8(e.what());
            state_.store(State::Failed, std::memory_order_release);
        }
    });
}

TStartupProof::~TStartupProof() {
    Wait();
}

QString TStartupProof::Failure() const {
    return Finished() && !Connected() ? failure_ : QString();
}

void TStartupProof::Wait() {
    if (worker_.joinable())
        worker_.join();
}
