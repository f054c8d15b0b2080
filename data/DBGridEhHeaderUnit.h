#pragma once

#include <QHeaderView>
#include <QStringList>

class QPainter;
class TDBGridEh;

// The lines of a title: with multi-line titles "|" starts another line.
QStringList TitleLines(const QString& caption, bool multiTitle);

// A cell in the grid's fixed colour: titles, indicators and the corner.
void DrawFixedCell(QPainter* painter, const QRect& rect, const QColor& color, bool flat);

// The title row (horizontal) or the indicator column with row numbers (vertical), in the
// grid's fixed colour.
class TDBGridEhHeader final : public QHeaderView {
public:
    TDBGridEhHeader(Qt::Orientation orientation, TDBGridEh* grid);

protected:
    // Beyond the last title the row shows the cells' background, as under the last row.
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    // Computed each time: the width follows the number of rows, the height the titles' lines.
    QSize sizeHint() const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    void PaintTitle(QPainter* painter, const QRect& rect, int column) const;
    void PaintIndicator(QPainter* painter, const QRect& rect, int row) const;

    TDBGridEh* grid_;
};
