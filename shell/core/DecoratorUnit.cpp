#include "shell/core/DecoratorUnit.h"

#include "data/DBGridEhUnit.h"

#include <QFrame>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

namespace {

void SetPointSize(QWidget* widget, int points) {
    QFont font = widget->font();
    font.setPointSize(points);
    widget->setFont(font);
}

} // namespace

void DecorateForm(QWidget* window) {
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->setStyleSheet(QStringLiteral("QToolBar { border: none; }"));
    }
    for (QFrame* frame : window->findChildren<QFrame*>()) {
        if (frame->metaObject() == &QFrame::staticMetaObject)
            frame->setFrameShape(QFrame::NoFrame);
    }
    for (TDBGridEh* grid : window->findChildren<TDBGridEh*>()) {
        grid->SetCtl3D(false);
        grid->SetFixedColor(16772071);
        grid->SetFlat(true);
        grid->SetUseMultiTitle(true);
        grid->SetHasRowNO(true);
        grid->SetRowHeight(20);
    }
    for (QTextEdit* edit : window->findChildren<QTextEdit*>()) {
        SetPointSize(edit, 10);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    for (QStatusBar* bar : window->findChildren<QStatusBar*>())
        SetPointSize(bar, 10);
}
