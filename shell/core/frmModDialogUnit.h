#pragma once

#include "shell/core/frmModNormalUnit.h"

// Template of the modal dialogs.
class TfrmModDialog : public TfrmModNormal {
    Q_OBJECT
public:
    explicit TfrmModDialog(QWidget* parent = nullptr);
};
