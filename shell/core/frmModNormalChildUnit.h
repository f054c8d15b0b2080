#pragma once

#include "shell/core/frmModNormalUnit.h"

// Template of the windows inside the main frame: shown maximized, freed when closed.
class TfrmModNormalChild : public TfrmModNormal {
    Q_OBJECT
public:
    explicit TfrmModNormalChild(QWidget* parent = nullptr);
};
