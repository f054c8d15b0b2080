#include "users/GridRowPickUnit.h"

#include "data/DBGridEhUnit.h"
#include "shell/core/MessageService.h"

#include <QKeyEvent>

namespace {

bool MovesRow(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

class TRowKeyFilter : public QObject {
public:
    TRowKeyFilter(QObject* parent, std::function<void()> picked)
        : QObject(parent), picked_(std::move(picked)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease) {
            const auto key = static_cast<QKeyEvent*>(event);
            // A held key repeats: show the row where it stops.
            if (!key->isAutoRepeat() && MovesRow(key->key()))
                Guard([this] { picked_(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> picked_;
};

} // namespace

void OnGridRowPicked(TDBGridEh* grid, std::function<void()> picked) {
    GuardedConnect(grid, &TDBGridEh::clicked, grid, [picked] { picked(); });
    grid->installEventFilter(new TRowKeyFilter(grid, std::move(picked)));
}
