#pragma once

#include <atomic>
#include <thread>

// Overlaps the slow part of the start-up connection test with the toolkit's own start-up.
//
// A worker opens the stored master connection once while the application object is built. For
// the embedded engine that pays the login's password-hash check early: the start-up test on the
// user-interface thread then finds the login already proven by this process. The worker's
// outcome is not used; the test decides what comes next, as always. Servers reached over the
// network are left alone, since their test would only be repeated.
class TStartupWarmUp {
public:
    // Starts the worker; create it before the application object.
    TStartupWarmUp();
    ~TStartupWarmUp();
    TStartupWarmUp(const TStartupWarmUp&) = delete;
    TStartupWarmUp& operator=(const TStartupWarmUp&) = delete;

    // While the worker is still busy, lays out and paints a login dialog off screen, so that the
    // fonts, glyphs and style the real one needs are ready when it is shown.
    void PrepareLoginWindow();
    // Returns once the worker has finished.
    void Wait();

private:
    std::atomic<bool> done_{false};
    std::thread worker_;
};
