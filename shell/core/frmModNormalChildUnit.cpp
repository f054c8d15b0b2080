#include "shell/core/frmModNormalChildUnit.h"

TfrmModNormalChild::TfrmModNormalChild(QWidget* parent) : TfrmModNormal(parent) {
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_DeleteOnClose);
}
