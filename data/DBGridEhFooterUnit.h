#pragma once

#include <QWidget>

class TDBGridEh;

// The footer row under the cells, in step with the title row's widths, order and scrolling.
class TDBGridEhFooter final : public QWidget {
public:
    explicit TDBGridEhFooter(TDBGridEh* grid);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TDBGridEh* grid_;
};
