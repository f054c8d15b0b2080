/*
 * Gives a form a uniform look after it is built by walking all its descendants. It shows toolbar
 * labels beside their icons and removes toolbar borders. It drops the frames of plain QFrame
 * widgets, sets grid options on any table view that declares them, and sets a 10-point font on
 * text editors and status bars.
 */
#include "shell/DecoratorUnit.h"

#include <QFrame>
#include <QStatusBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QVariant>

namespace {

void SetPointSize(QWidget* widget, int points) {
    QFont font = widget->font();
    font.setPointSize(points);
    widget->setFont(font);
}

// Grid settings go through properties, so that any grid class that declares them takes them.
void SetIfDeclared(QObject* object, const char* name, const QVariant& value) {
    // setProperty with an undeclared name would add a dynamic property, so views without these
    // properties are left untouched.
    if (object->metaObject()->indexOfProperty(name) >= 0)
        object->setProperty(name, value);
}

} // namespace

void DecorateForm(QWidget* window) {
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->setStyleSheet(QStringLiteral("QToolBar { border: none; }"));
    }
    for (QFrame* frame : window->findChildren<QFrame*>()) {
        // Only exact QFrame instances match. Subclasses such as the table views and text editors
        // handled below keep their frames.
        if (frame->metaObject() == &QFrame::staticMetaObject)
            frame->setFrameShape(QFrame::NoFrame);
    }
    for (QTableView* grid : window->findChildren<QTableView*>()) {
        SetIfDeclared(grid, "FixedColor", 16772071);
        SetIfDeclared(grid, "Flat", true);
        SetIfDeclared(grid, "UseMultiTitle", true);
        SetIfDeclared(grid, "HasRowNO", true);
        SetIfDeclared(grid, "RowHeight", 20);
    }
    for (QTextEdit* edit : window->findChildren<QTextEdit*>()) {
        SetPointSize(edit, 10);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    for (QStatusBar* bar : window->findChildren<QStatusBar*>())
        SetPointSize(bar, 10);
}
