#include "data/GridPrintUnit.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kScreenDpi = 96.0;
constexpr double kBodyPoints = 9.0;
constexpr double kCaptionPoints = 12.0;
// Row height as a multiple of the font's line height.
constexpr double kRowSpacing = 1.6;
// Text inset from the cell's edges, in screen pixels.
constexpr double kCellPadding = 3.0;

} // namespace

int TPrintTable::TotalWidth() const {
    int total = 0;
    for (const TPrintColumn& column : Columns)
        total += std::max(column.Width, 0);
    return total;
}

struct TGridPrinter::TGeometry {
    double width = 0; // paint area, device pixels
    double height = 0;
    double scale = 1;  // screen pixel to device pixel
    double shrink = 1; // below 1 when the columns are wider than the page
    QFont body;
    QFont bold;
    QFont caption;
    double rowHeight = 0;
    double headerHeight = 0;
    double tableTop = 0;
    int rowsPerPage = 1;
};

TGridPrinter::TGridPrinter(const TPrintTable& table) : table_(table) {}

QString TGridPrinter::CjkFamily() {
    static const QString family = [] {
        const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        for (const char* preferred : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC"})
            if (families.contains(QLatin1String(preferred)))
                return QString::fromLatin1(preferred);
        return families.value(0);
    }();
    return family;
}

QPageLayout::Orientation TGridPrinter::OrientationFor(const QPageLayout& layout) const {
    QPageLayout portrait = layout;
    portrait.setOrientation(QPageLayout::Portrait);
    const double widthInches = portrait.paintRect(QPageLayout::Inch).width();
    return table_.TotalWidth() <= widthInches * kScreenDpi ? QPageLayout::Portrait
                                                           : QPageLayout::Landscape;
}

TGridPrinter::TGeometry TGridPrinter::Measure(QPagedPaintDevice& device) const {
    TGeometry g;
    const double dpi = device.logicalDpiX();
    g.width = device.width();
    g.height = device.height();
    g.scale = dpi / kScreenDpi;
    const int total = std::max(table_.TotalWidth(), 1);
    g.shrink = std::min(1.0, g.width / (total * g.scale));
    const QString family = CjkFamily();
    g.body = QFont(family);
    g.body.setPointSizeF(kBodyPoints * g.shrink);
    g.bold = g.body;
    g.bold.setBold(true);
    g.caption = QFont(family);
    g.caption.setPointSizeF(kCaptionPoints);
    g.caption.setBold(true);
    const double line = QFontMetricsF(g.body, &device).height();
    g.rowHeight = std::ceil(line * kRowSpacing);
    g.headerHeight = std::ceil(QFontMetricsF(g.caption, &device).height() * 1.8);
    g.tableTop = g.headerHeight;
    // The page number takes the last row's place at the bottom.
    const double rowsSpace = g.height - g.tableTop - g.rowHeight - g.rowHeight;
    g.rowsPerPage = std::max(1, static_cast<int>(std::floor(rowsSpace / g.rowHeight)));
    return g;
}

int TGridPrinter::PageCount(QPagedPaintDevice& device) const {
    const TGeometry g = Measure(device);
    const int lines = table_.RowCount + (table_.Footer.isEmpty() ? 0 : 1);
    return std::max(1, (lines + g.rowsPerPage - 1) / g.rowsPerPage);
}

void TGridPrinter::PaintPage(QPainter& painter, const TGeometry& g, int page, int pages) const {
    const double pad = kCellPadding * g.scale * g.shrink;
    painter.setFont(g.caption);
    const QRectF headerRect(0, 0, g.width, g.headerHeight * 0.8);
    painter.drawText(headerRect, Qt::AlignLeft | Qt::AlignVCenter, table_.Caption);
    painter.setFont(g.body);
    painter.drawText(headerRect, Qt::AlignRight | Qt::AlignVCenter, table_.DateText);

    std::vector<double> lefts;
    std::vector<double> widths;
    double x = 0;
    for (const TPrintColumn& column : table_.Columns) {
        const double w = std::max(column.Width, 0) * g.scale * g.shrink;
        lefts.push_back(x);
        widths.push_back(w);
        x += w;
    }
    const double tableWidth = x;

    auto drawLine = [&](double top, const std::function<QString(int)>& text, const QFont& font,
                        bool titles) {
        painter.setFont(font);
        const QFontMetricsF metrics(font, painter.device());
        for (size_t c = 0; c < table_.Columns.size(); ++c) {
            if (widths[c] <= 0)
                continue;
            const QRectF cell(lefts[c], top, widths[c], g.rowHeight);
            const QRectF inner = cell.adjusted(pad, 0, -pad, 0);
            const Qt::Alignment align =
                titles ? Qt::AlignHCenter
                       : (table_.Columns[c].AlignRight ? Qt::AlignRight : Qt::AlignLeft);
            painter.drawText(
                inner, align | Qt::AlignVCenter,
                metrics.elidedText(text(static_cast<int>(c)), Qt::ElideRight, inner.width()));
            painter.drawRect(cell);
        }
    };

    double top = g.tableTop;
    painter.fillRect(QRectF(0, top, tableWidth, g.rowHeight), QColor(0xEE, 0xEE, 0xEE));
    drawLine(
        top, [&](int c) { return table_.Columns[static_cast<size_t>(c)].Title; }, g.bold, true);
    top += g.rowHeight;
    const int first = page * g.rowsPerPage;
    const int last = std::min(table_.RowCount, first + g.rowsPerPage);
    for (int row = first; row < last; ++row) {
        drawLine(
            top, [&](int c) { return table_.Cell(row, c); }, g.body, false);
        top += g.rowHeight;
    }
    if (page == pages - 1 && !table_.Footer.isEmpty()) {
        painter.fillRect(QRectF(0, top, tableWidth, g.rowHeight), QColor(0xF6, 0xF6, 0xF6));
        drawLine(
            top, [&](int c) { return table_.Footer.value(c); }, g.bold, false);
    }

    painter.setFont(g.body);
    painter.drawText(QRectF(0, g.height - g.rowHeight, g.width, g.rowHeight), Qt::AlignCenter,
                     QStringLiteral("第 %1 页 / 共 %2 页").arg(page + 1).arg(pages));
}

bool TGridPrinter::Print(QPagedPaintDevice& device, const TProgress& progress) const {
    const TGeometry g = Measure(device);
    const int pages = PageCount(device);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    QPen pen(Qt::black);
    pen.setWidthF(std::max(1.0, g.scale * 0.5));
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device.newPage();
        painter.setPen(pen);
        PaintPage(painter, g, page, pages);
        if (progress && !progress(page + 1, pages)) {
            painter.end();
            return false;
        }
    }
    return painter.end();
}
