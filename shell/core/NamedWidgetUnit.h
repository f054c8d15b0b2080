#pragma once

#include <QString>

// Gives a control its component name, by which the window's code and the tests find it.
template <class T> T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}
