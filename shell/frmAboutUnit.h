#pragma once

#include "shell/core/frmModDialogUnit.h"

class QTextEdit;

class TfrmAbout : public TfrmModDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

private:
    QTextEdit* memo_;
};
