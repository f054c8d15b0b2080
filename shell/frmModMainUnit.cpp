#include "shell/frmModMainUnit.h"

#include "shell/core/ClickableLabelUnit.h"

#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

TfrmModMain::TfrmModMain(QWidget* parent)
    : TfrmModNormal(parent), frame_(new QMainWindow(this)), mdiArea_(new QMdiArea(frame_)) {
    setWindowFlags(Qt::Window);
    frame_->setWindowFlags(Qt::Widget);
    mdiArea_->setObjectName(QStringLiteral("MdiArea"));
    frame_->setCentralWidget(mdiArea_);
    MainMenu1 = frame_->menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    StatusBar1 = frame_->statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

    // The picture lives in the area's viewport, under the child windows.
    Image1 = new TClickableLabel(mdiArea_->viewport());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setToolTip(QStringLiteral("双击桌面可更换背景桌面"));
    Image1->lower();
    mdiArea_->viewport()->installEventFilter(this);

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
}

bool TfrmModMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mdiArea_->viewport() && event->type() == QEvent::Resize) {
        Image1->setGeometry(mdiArea_->viewport()->rect());
        Image1->lower();
    }
    return TfrmModNormal::eventFilter(watched, event);
}
