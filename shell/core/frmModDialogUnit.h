#pragma once

#include "shell/core/frmModNormalUnit.h"

// Template of the modal dialogs: a fixed border, at the size the dialog has when first shown.
class TfrmModDialog : public TfrmModNormal {
    Q_OBJECT
public:
    explicit TfrmModDialog(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};
