#include "shell/core/KeyChangeOperateUnit.h"

#include "data/DBGridEhUnit.h"
#include "shell/core/frmModNormalUnit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace {

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void SendKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

void GridEnter(QTableView* grid) {
    const auto dataGrid = qobject_cast<TDBGridEh*>(grid);
    const bool readOnly =
        dataGrid ? dataGrid->ReadOnly() : grid->editTriggers() == QAbstractItemView::NoEditTriggers;
    if (!readOnly) {
        SendKey(grid, Qt::Key_Tab);
        return;
    }
    const QHeaderView* header = grid->horizontalHeader();
    int lastVisible = -1;
    int firstVisible = -1;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        if (firstVisible < 0)
            firstVisible = logical;
        lastVisible = logical;
    }
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid() || current.column() != lastVisible) {
        SendKey(grid, Qt::Key_Right);
        return;
    }
    grid->setCurrentIndex(current.siblingAtColumn(firstVisible));
    SendKey(grid, Qt::Key_Down);
}

template <class T> bool IsOrInside(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (qobject_cast<T*>(w))
            return true;
    return false;
}

} // namespace

bool TKeyChangeOperate::FormKeyDown(TfrmModNormal* form, QWidget* focused, QKeyEvent* event) const {
    const int key = event->key();
    if (key == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier))
        return true;
    if (!focused)
        return false;

    if (auto grid = qobject_cast<QTableView*>(focused)) {
        if (!IsEnter(key))
            return false;
        GridEnter(grid);
        return true;
    }
    // A cell editor belongs to its grid: let it take the keys.
    if (IsOrInside<QTableView>(focused))
        return false;

    if (qobject_cast<QTextEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused))
        return false;

    if (qobject_cast<QLineEdit*>(focused) || qobject_cast<QComboBox*>(focused) ||
        qobject_cast<QAbstractSpinBox*>(focused) || IsOrInside<QComboBox>(focused) ||
        IsOrInside<QAbstractSpinBox>(focused)) {
        if (!IsEnter(key))
            return false;
        form->MoveFocus(true);
        return true;
    }

    // The calendar moves its day with the arrows; everything else about it follows the rules.
    const bool arrow =
        key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (arrow && focused->inherits("TLunarCalendar"))
        return false;

    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Right:
    case Qt::Key_Down:
        form->MoveFocus(true);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
        form->MoveFocus(false);
        return true;
    case Qt::Key_Escape:
        form->CloseWindow();
        return true;
    case Qt::Key_F1:
        return true;
    default:
        return false;
    }
}
