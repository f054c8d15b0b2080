#pragma once

#include <QWidget>

#include <functional>

// Acts on the next modal dialog as soon as it is on screen, so a test can drive code that calls
// exec(). The action runs once, inside the dialog's own event loop. A dialog that does not come
// within the timeout, or before the test ends, fails the test.
void OnNextModal(std::function<void(QWidget*)> action, int timeoutMs = 5000);

// Convenience: the next modal dialog, cast to its class, or nullptr when it is another class.
template <class T> void OnNextModalOf(std::function<void(T*)> action, int timeoutMs = 5000) {
    OnNextModal([action = std::move(action)](QWidget* w) { action(qobject_cast<T*>(w)); },
                timeoutMs);
}
