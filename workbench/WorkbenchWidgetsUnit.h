#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class TDataSource;
class TDBGridEh;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;

// A flat captioned tool-bar button that leaves the focus where it is, so that a click acts on the
// row of the grid the user was in; Tab still reaches it.
QToolButton* AddToolButton(QToolBar* bar, const char* name, const QString& caption);
QAction* AddMenuItem(QMenu* menu, const char* name, const QString& caption);

// Widens the named columns that are too narrow to show the sample text in the grid's font; the
// layouts were measured in a smaller font than the desktop's.
void WidenColumnsToFit(TDBGridEh* grid, const QStringList& fieldNames, const QString& sample);

// The up-down control beside a number box: two small arrows that report a step of +1 or -1; the
// Up and Down keys in the box step it too.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QLineEdit* buddy, QWidget* parent = nullptr);

    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

Q_SIGNALS:
    void stepped(int step);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
};

// Runs `select` when the user selects a row of the grid: a cell click, or a move to another row
// while the grid has the input focus. A click that moved the row runs it once, not twice;
// reloads started elsewhere, with the focus away from the grid, do not run it.
class TRowSelectionWatcher : public QObject {
public:
    TRowSelectionWatcher(TDBGridEh* grid, TDataSource* dataSource, std::function<void()> select);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDBGridEh* grid_;
    std::function<void()> select_;
    bool selectedSincePress_ = false;
};
