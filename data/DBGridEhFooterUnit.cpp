#include "data/DBGridEhFooterUnit.h"

#include "data/DBGridEhHeaderUnit.h"
#include "data/DBGridEhUnit.h"

#include <QPainter>

#include <algorithm>

TDBGridEhFooter::TDBGridEhFooter(TDBGridEh* grid) : QWidget(grid), grid_(grid) {}

void TDBGridEhFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor fixed = ColorFromTColor(grid_->FixedColor());
    const QColor footer = ColorFromTColor(grid_->FooterColor());
    const QHeaderView* titles = grid_->horizontalHeader();
    const int left = grid_->verticalHeader()->isHidden() ? 0 : grid_->verticalHeader()->width();
    const int rowHeight = height() / std::max(grid_->FooterRowCount(), 1);
    for (int r = 0; r < grid_->FooterRowCount(); ++r)
        DrawFixedCell(&painter, QRect(0, r * rowHeight, left, rowHeight), fixed, grid_->Flat());
    painter.fillRect(QRect(left, 0, width() - left, height()), footer);
    painter.setClipRect(QRect(left, 0, width() - left, height()));
    const QFontMetrics metrics(font());
    for (int visual = 0; visual < titles->count(); ++visual) {
        const int column = titles->logicalIndex(visual);
        if (titles->isSectionHidden(column))
            continue;
        const QRect cell(left + titles->sectionViewportPosition(column), 0,
                         titles->sectionSize(column), rowHeight);
        painter.setPen(footer.darker(140));
        for (int r = 0; r < grid_->FooterRowCount(); ++r) {
            const QRect line = cell.translated(0, r * rowHeight);
            painter.drawLine(line.topRight(), line.bottomRight());
            painter.drawLine(line.bottomLeft(), line.bottomRight());
        }
        const TFooterValueType type = grid_->Column(column).Footer.ValueType;
        const Qt::Alignment alignment =
            type == TFooterValueType::fvtSum || type == TFooterValueType::fvtCount
                ? Qt::AlignRight | Qt::AlignVCenter
                : Qt::AlignLeft | Qt::AlignVCenter;
        const QRect text = cell.adjusted(3, 0, -4, 0);
        painter.setPen(grid_->palette().color(QPalette::WindowText));
        painter.drawText(
            text, alignment,
            metrics.elidedText(grid_->FooterText(column), Qt::ElideRight, text.width()));
    }
}
