#include "data/DBGridEhHeaderUnit.h"

#include "data/DBGridEhUnit.h"

#include <QPainter>

#include <algorithm>

QStringList TitleLines(const QString& caption, bool multiTitle) {
    if (!multiTitle)
        return {caption};
    return caption.split(QLatin1Char('|'));
}

void DrawFixedCell(QPainter* painter, const QRect& rect, const QColor& color, bool flat) {
    painter->fillRect(rect, color);
    if (flat) {
        painter->setPen(color.darker(140));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    } else {
        painter->setPen(color.lighter(130));
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
        painter->setPen(color.darker(170));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
}

TDBGridEhHeader::TDBGridEhHeader(Qt::Orientation orientation, TDBGridEh* grid)
    : QHeaderView(orientation, grid), grid_(grid) {}

void TDBGridEhHeader::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), grid_->palette().color(QPalette::Base));
    }
    QHeaderView::paintEvent(event);
}

void TDBGridEhHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->save();
    DrawFixedCell(painter, rect, ColorFromTColor(grid_->FixedColor()), grid_->Flat());
    painter->setPen(grid_->palette().color(QPalette::WindowText));
    if (orientation() == Qt::Horizontal)
        PaintTitle(painter, rect, logicalIndex);
    else
        PaintIndicator(painter, rect, logicalIndex);
    painter->restore();
}

QSize TDBGridEhHeader::sizeHint() const {
    if (orientation() == Qt::Vertical)
        return sectionSizeFromContents(0);
    int height = QFontMetrics(font()).height() + 6;
    for (int column = 0; column < grid_->ColumnCount(); ++column)
        height = std::max(height, sectionSizeFromContents(column).height());
    return {length(), height};
}

QSize TDBGridEhHeader::sectionSizeFromContents(int logicalIndex) const {
    const QFontMetrics metrics(font());
    if (orientation() == Qt::Vertical) {
        const int digits =
            grid_->HasRowNO()
                ? metrics.horizontalAdvance(QString::number(std::max(model()->rowCount(), 9)))
                : 0;
        return {digits + 18, grid_->RowHeight()};
    }
    if (logicalIndex < 0 || logicalIndex >= grid_->ColumnCount())
        return {0, metrics.height() + 6};
    const QStringList lines =
        TitleLines(grid_->Column(logicalIndex).Title.Caption, grid_->UseMultiTitle());
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return {width + 20, static_cast<int>(lines.size()) * metrics.height() + 6};
}

void TDBGridEhHeader::PaintTitle(QPainter* painter, const QRect& rect, int column) const {
    if (column < 0 || column >= grid_->ColumnCount())
        return;
    const TColumnTitleEh& title = grid_->Column(column).Title;
    QRect text = rect.adjusted(3, 2, -3, -2);
    if (title.SortMarker != TSortMarkerEh::smNoneEh) {
        const int x = text.right() - 7;
        const int y = text.center().y();
        QPolygon triangle;
        if (title.SortMarker == TSortMarkerEh::smUpEh)
            triangle << QPoint(x, y + 3) << QPoint(x + 7, y + 3) << QPoint(x + 3, y - 3);
        else
            triangle << QPoint(x, y - 3) << QPoint(x + 7, y - 3) << QPoint(x + 3, y + 3);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(painter->pen().color());
        painter->drawPolygon(triangle);
        painter->restore();
        text.setRight(text.right() - 10);
    }
    const QFontMetrics metrics(font());
    const QStringList lines = TitleLines(title.Caption, grid_->UseMultiTitle());
    int y = text.top() + (text.height() - static_cast<int>(lines.size()) * metrics.height()) / 2;
    for (const QString& line : lines) {
        painter->drawText(QRect(text.left(), y, text.width(), metrics.height()), Qt::AlignCenter,
                          metrics.elidedText(line, Qt::ElideRight, text.width()));
        y += metrics.height();
    }
}

void TDBGridEhHeader::PaintIndicator(QPainter* painter, const QRect& rect, int row) const {
    const TADOQuery* dataSet = grid_->DataSet();
    if (dataSet && dataSet->RecNo() == row) {
        const int y = rect.center().y();
        QPolygon triangle;
        triangle << QPoint(rect.left() + 3, y - 4) << QPoint(rect.left() + 3, y + 4)
                 << QPoint(rect.left() + 7, y);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(painter->pen().color());
        painter->drawPolygon(triangle);
        painter->restore();
    }
    if (grid_->HasRowNO())
        painter->drawText(rect.adjusted(10, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(row + 1));
}
