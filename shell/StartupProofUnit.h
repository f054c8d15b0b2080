#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <thread>

// The start-up test of the stored connection, run on a thread of its own so that the login
// dialog can be on screen while it runs. Proving the embedded engine's stored login costs a
// deliberately slow password-hash check; a server reached over the network may take its login
// timeout. The start-up driver reads the outcome when it needs it: the login's OK waits for it,
// and a failure turns the start-up to the server settings.
class TStartupProof {
public:
    // Tries to open the stored master connection; create it before the application object.
    TStartupProof();
    // Runs `prove` instead; it reports a failure by throwing.
    explicit TStartupProof(std::function<void()> prove);
    ~TStartupProof();
    TStartupProof(const TStartupProof&) = delete;
    TStartupProof& operator=(const TStartupProof&) = delete;

    bool Finished() const { return state_.load(std::memory_order_acquire) != State::Running; }
    // Valid once finished.
    bool Connected() const { return state_.load(std::memory_order_acquire) == State::Connected; }
    // What went wrong, once finished without a connection.
    QString Failure() const;
    // Returns once finished.
    void Wait();

private:
    enum class State { Running, Connected, Failed };
    std::atomic<State> state_{State::Running};
    QString failure_; // written before state_ turns Failed
    std::thread worker_;
};
