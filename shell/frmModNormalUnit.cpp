#include "shell/frmModNormalUnit.h"

#include "data/DBGridEhOperateUnit.h"
#include "shell/DecoratorUnit.h"
#include "shell/GobalVariableAppUnit.h"
#include "shell/KeyChangeOperateUnit.h"
#include "shell/MessageService.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

namespace {

// The innermost template window that holds the widget: that window's rules apply to its keys.
TfrmModNormal* OwningForm(QObject* object) {
    auto widget = qobject_cast<QWidget*>(object);
    for (; widget; widget = widget->parentWidget())
        if (auto form = qobject_cast<TfrmModNormal*>(widget))
            return form;
    return nullptr;
}

} // namespace

TfrmModNormal::TfrmModNormal(QWidget* parent) : QDialog(parent) {}

TfrmModNormal::~TfrmModNormal() {
    if (keyHandler_)
        qApp->removeEventFilter(this);
}

QString TfrmModNormal::GetFormKey() const {
    return GobalVariable ? GobalVariable->RegistryRoot + objectName() : objectName();
}

void TfrmModNormal::MoveFocus(bool next) {
    focusNextPrevChild(next);
}

void TfrmModNormal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    released_ = false;
    if (!keyHandler_) {
        keyHandler_ = std::make_unique<TKeyChangeOperate>();
        qApp->installEventFilter(this);
    }
    Guard([this] {
        DecorateForm(this);
        InitFormShow();
        CreateOperateObjects();
        RestoreGridLayouts(GetFormKey(), this);
    });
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
    if (keyHandler_) {
        qApp->removeEventFilter(this);
        keyHandler_.reset();
    }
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

bool TfrmModNormal::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !keyHandler_)
        return QDialog::eventFilter(watched, event);
    QWidget* focused = QApplication::focusWidget();
    // Each key once, at its first receiver, and only for keys meant for this window.
    if (watched != focused || OwningForm(focused) != this)
        return QDialog::eventFilter(watched, event);
    bool consumed = false;
    Guard([&] {
        consumed = keyHandler_->FormKeyDown(this, focused, static_cast<QKeyEvent*>(event));
    });
    return consumed;
}
