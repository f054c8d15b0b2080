#include "shell/core/frmModDialogUnit.h"

TfrmModDialog::TfrmModDialog(QWidget* parent) : TfrmModNormal(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
}
