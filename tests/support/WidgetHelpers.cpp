#include "tests/support/WidgetHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

void Click(const QWidget* parent, const char* name) {
    if (QWidget* control = Child(parent, name))
        QTest::mouseClick(control, Qt::LeftButton);
}

void Type(const QWidget* parent, const char* name, const QString& text) {
    if (auto combo = parent->findChild<QComboBox*>(QLatin1String(name)))
        combo->setEditText(text);
    else if (auto edit = Child<QLineEdit>(parent, name))
        edit->setText(text);
}

void TypeKeys(QWidget* target, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane is one key of two UTF-16 units.
        const qsizetype units = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString key = text.mid(i, units);
        i += units - 1;
        if (units == 1 && key[0].unicode() < 0x80)
            QTest::keyClicks(target, key);
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, key, Qt::NoModifier);
    }
}

void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::activePopupWidget();
    if (target && target->focusWidget())
        target = target->focusWidget();
    if (!target)
        target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target) {
        ADD_FAILURE() << "no window takes the keyboard";
        return;
    }
    QTest::keyClick(target, key, modifiers);
}
