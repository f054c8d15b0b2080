#include "shell/core/frmModDialogUnit.h"

#include <QLayout>
#include <QShowEvent>

TfrmModDialog::TfrmModDialog(QWidget* parent) : TfrmModNormal(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
}

void TfrmModDialog::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        if (layout())
            layout()->activate();
        setFixedSize(size().expandedTo(minimumSizeHint()));
        setSizeGripEnabled(false);
    }
    TfrmModNormal::showEvent(event);
}
