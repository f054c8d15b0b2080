#pragma once

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// Finding and driving a window's controls by their names, as a user would reach them.

// The named child; fails the test when there is none.
template <class T = QWidget> T* Child(const QWidget* parent, const char* name) {
    T* child = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << "no control " << name;
    return child;
}

// A left click on the named control.
void Click(const QWidget* parent, const char* name);

// Replaces the text of the named edit or editable combo box.
void Type(const QWidget* parent, const char* name, const QString& text);

// Types the text into the widget key by key, Chinese included (QTest::keyClicks takes Latin-1
// only).
void TypeKeys(QWidget* target, const QString& text);

// Presses the key where the keyboard would send it: to the open pop-up (its focused control or
// itself), else to the focused control, else to the active window.
void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
