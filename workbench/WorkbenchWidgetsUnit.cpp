#include "workbench/WorkbenchWidgetsUnit.h"

#include "data/DBGridEhUnit.h"
#include "shell/core/MessageService.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

QToolButton* AddToolButton(QToolBar* bar, const char* name, const QString& caption) {
    auto button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    bar->addWidget(button);
    return button;
}

QAction* AddMenuItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

void WidenColumnsToFit(TDBGridEh* grid, const QStringList& fieldNames, const QString& sample) {
    const int needed = grid->fontMetrics().horizontalAdvance(sample) + 12;
    for (const QString& field : fieldNames) {
        const int column = grid->FindColumn(field);
        if (column >= 0 && grid->ColumnWidth(column) < needed)
            grid->SetColumnWidth(column, needed);
    }
}

TUpDown::TUpDown(QLineEdit* buddy, QWidget* parent) : QWidget(parent) {
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto arrow = [this, layout](Qt::ArrowType type, int step) {
        auto button = new QToolButton(this);
        button->setArrowType(type);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(16, 11);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, step] { Q_EMIT stepped(step); });
        return button;
    };
    up_ = arrow(Qt::UpArrow, 1);
    down_ = arrow(Qt::DownArrow, -1);
    buddy->installEventFilter(this);
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Q_EMIT stepped(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

TRowSelectionWatcher::TRowSelectionWatcher(TDBGridEh* grid, TDataSource* dataSource,
                                           std::function<void()> select)
    : QObject(grid), grid_(grid), select_(std::move(select)) {
    grid->viewport()->installEventFilter(this);
    GuardedConnect(dataSource, &TDataSource::DataChange, this, [this] {
        if (!grid_->hasFocus())
            return;
        selectedSincePress_ = true;
        select_();
    });
    GuardedConnect(grid, &TDBGridEh::clicked, this, [this] {
        if (selectedSincePress_)
            return;
        select_();
    });
}

bool TRowSelectionWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress)
        selectedSincePress_ = false;
    return QObject::eventFilter(watched, event);
}
