#pragma once

#include <QFont>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

struct TPrintColumn {
    QString Title;
    // On screen, in pixels.
    int Width = 0;
    bool AlignRight = false;
};

// A list as it goes on paper: the visible columns in their shown order and widths, the rows as
// shown, the footer row, and the window's caption and the date for the page header.
struct TPrintTable {
    QString Caption;
    QString DateText;
    std::vector<TPrintColumn> Columns;
    int RowCount = 0;
    // The text of a cell as shown; called on the thread that prints.
    std::function<QString(int row, int column)> Cell;
    // One text per column; empty when the list has no footer row.
    QStringList Footer;

    int TotalWidth() const;
};

// Paints a list page by page: a header with the caption and the date, the column titles on
// every page, the rows, the footer row after the last row, and "第 n 页 / 共 m 页" at the
// bottom. Text is set in a font that has the Chinese characters.
class TGridPrinter {
public:
    explicit TGridPrinter(const TPrintTable& table);

    // Portrait when the columns fit its width at screen size, else landscape.
    QPageLayout::Orientation OrientationFor(const QPageLayout& layout) const;

    // Page count on a device whose page layout is already set.
    int PageCount(QPagedPaintDevice& device) const;

    // Called after each page with the pages done and the page count; returning false stops.
    using TProgress = std::function<bool(int done, int pages)>;
    // Paints every page. False when stopped by `progress` or when the device cannot be painted.
    bool Print(QPagedPaintDevice& device, const TProgress& progress = {}) const;

    // A family that has the Chinese characters, preferring the one the set-up installs.
    static QString CjkFamily();

private:
    struct TGeometry;
    TGeometry Measure(QPagedPaintDevice& device) const;
    void PaintPage(QPainter& painter, const TGeometry& g, int page, int pages) const;

    const TPrintTable& table_;
};
