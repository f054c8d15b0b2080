#include "shell/core/frmModNormalUnit.h"

#include "data/DBGridEhOperateUnit.h"
#include "shell/core/DecoratorUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/KeyChangeOperateUnit.h"
#include "shell/core/MessageService.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>

namespace {

// The widget Qt delivers a key press to first: a keyboard grab, the open popup, or the focus.
QWidget* KeyReceiver() {
    if (QWidget* grabber = QWidget::keyboardGrabber())
        return grabber;
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

// The innermost template window whose own controls hold the widget. A message box, menu, menu
// bar, popup or any other window on the way up keeps its keys to itself.
TfrmModNormal* OwningForm(QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (auto form = qobject_cast<TfrmModNormal*>(widget))
            return form;
        if (widget->isWindow() || qobject_cast<QMenuBar*>(widget))
            return nullptr;
    }
    return nullptr;
}

} // namespace

// One application-wide look at every key press before its receiver sees it, handed to the
// window that owns the receiver.
class TKeyPreview final : public QObject {
public:
    using QObject::QObject;

    static void Install() {
        static QPointer<TKeyPreview> preview;
        if (!preview) {
            preview = new TKeyPreview(qApp);
            qApp->installEventFilter(preview);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        QWidget* receiver = KeyReceiver();
        // Each key once, at its first receiver; a key passed on to a parent is not seen again.
        if (!receiver || watched != receiver)
            return false;
        TfrmModNormal* form = OwningForm(receiver);
        return form && form->PreviewKey(receiver, static_cast<QKeyEvent*>(event));
    }
};

TfrmModNormal::TfrmModNormal(QWidget* parent) : QDialog(parent) {}

TfrmModNormal::~TfrmModNormal() = default;

QString TfrmModNormal::GetFormKey() const {
    return GobalVariable ? GobalVariable->RegistryRoot + objectName() : objectName();
}

void TfrmModNormal::MoveFocus(bool next) {
    focusNextPrevChild(next);
}

void TfrmModNormal::CloseWindow() {
    if (auto frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

void TfrmModNormal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    CentreOnDesktop();
    released_ = false;
    if (!keyHandler_) {
        keyHandler_ = std::make_unique<TKeyChangeOperate>();
        TKeyPreview::Install();
    }
    Guard([this] {
        DecorateForm(this);
        InitFormShow();
        CreateOperateObjects();
        RestoreGridLayouts(GetFormKey(), this);
    });
}

void TfrmModNormal::CentreOnDesktop() {
    if (!isWindow() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QScreen* desktop = parentWidget() ? parentWidget()->screen() : screen();
    if (!desktop)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(desktop->availableGeometry().center());
    move(frame.topLeft());
    // A place the program chose, not the user: the next showing centres the window again.
    setAttribute(Qt::WA_Moved, false);
}

void TfrmModNormal::ReleaseForm() {
    if (released_)
        return;
    released_ = true;
    Guard([this] {
        SaveGridLayouts(GetFormKey(), this);
        SaveHiddenColumns(GetFormKey(), this);
        FreeOperateObjects();
    });
    keyHandler_.reset();
}

void TfrmModNormal::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    if (event->isAccepted())
        ReleaseForm();
}

void TfrmModNormal::done(int result) {
    QDialog::done(result);
    ReleaseForm();
}

void TfrmModNormal::keyPressEvent(QKeyEvent* event) {
    // Only a dialog closes on Escape by itself; a window in the frame stays open.
    if (windowType() == Qt::Dialog) {
        QDialog::keyPressEvent(event);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TfrmModNormal::PreviewKey(QWidget* focused, QKeyEvent* event) {
    if (!keyHandler_)
        return false;
    bool consumed = false;
    Guard([&] { consumed = keyHandler_->FormKeyDown(this, focused, event); });
    return consumed;
}
