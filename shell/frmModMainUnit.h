#pragma once

#include "shell/core/frmModNormalUnit.h"

class QMainWindow;
class QMdiArea;
class QMenuBar;
class QStatusBar;
class TClickableLabel;

// Layout of the main frame: menu, child-window area with a stretched background picture behind
// the children, status bar.
class TfrmModMain : public TfrmModNormal {
    Q_OBJECT
public:
    explicit TfrmModMain(QWidget* parent = nullptr);

    QMdiArea* MdiArea() const { return mdiArea_; }

protected:
    QMenuBar* MainMenu1;
    QStatusBar* StatusBar1;
    TClickableLabel* Image1;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMainWindow* frame_;
    QMdiArea* mdiArea_;
};
