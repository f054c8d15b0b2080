#include "data/DBGridEhExportUnit.h"

#include "data/AdoQueryUnit.h"
#include "data/DBGridEhUnit.h"
#include "shell/core/WorkstationClock.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QSaveFile>

#include <functional>
#include <vector>

namespace {

// A field for a tab- or comma-separated line, quoted when it holds the separator, a quote or a
// line break, so spreadsheets read it back as one cell.
QString QuoteField(const QString& text, QChar separator) {
    const bool quote = text.contains(separator) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quote)
        return text;
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

} // namespace

QString TDBGridEhExporter::SelectionText() const {
    const QItemSelectionModel* selectionModel = grid_.selectionModel();
    const QAbstractItemModel* model = grid_.model();
    std::vector<bool> rowSelected(static_cast<size_t>(model->rowCount()), false);
    std::vector<bool> columnSelected(static_cast<size_t>(grid_.ColumnCount()), false);
    bool any = false;
    for (const QItemSelectionRange& range : selectionModel->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rowSelected[static_cast<size_t>(row)] = true;
        for (int column = range.left(); column <= range.right(); ++column)
            columnSelected[static_cast<size_t>(column)] = true;
        any = any || range.isValid();
    }
    if (!any) {
        const QModelIndex current = grid_.currentIndex();
        if (!current.isValid())
            return {};
        rowSelected[static_cast<size_t>(current.row())] = true;
        columnSelected[static_cast<size_t>(current.column())] = true;
    }
    QList<int> columns;
    for (int column : grid_.ColumnsInDisplayOrder()) {
        if (columnSelected[static_cast<size_t>(column)] && grid_.ColumnVisible(column))
            columns.append(column);
    }
    if (columns.isEmpty())
        return {};
    const QChar tab(QLatin1Char('\t'));
    QString text;
    QStringList cells;
    for (int column : columns)
        cells.append(QuoteField(grid_.TitleText(column), tab));
    text += cells.join(tab) + QLatin1Char('\n');
    for (int row = 0; row < model->rowCount(); ++row) {
        if (!rowSelected[static_cast<size_t>(row)])
            continue;
        cells.clear();
        for (int column : columns) {
            const bool selected = !any || selectionModel->isSelected(model->index(row, column));
            cells.append(selected ? QuoteField(grid_.CellText(row, column), tab) : QString());
        }
        text += cells.join(tab) + QLatin1Char('\n');
    }
    return text;
}

bool TDBGridEhExporter::ExportToCsv(const QString& fileName, QString* error) const {
    QList<int> columns;
    for (int column : grid_.ColumnsInDisplayOrder()) {
        if (grid_.ColumnVisible(column))
            columns.append(column);
    }
    const QChar comma(QLatin1Char(','));
    const QString lineEnd = QStringLiteral("\r\n");
    auto line = [&](const std::function<QString(int)>& cell) {
        QStringList cells;
        for (int column : columns)
            cells.append(QuoteField(cell(column), comma));
        return cells.join(comma) + lineEnd;
    };

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write("\xEF\xBB\xBF");
    file.write(line([this](int column) { return grid_.TitleText(column); }).toUtf8());
    for (int row = 0; row < grid_.model()->rowCount(); ++row)
        file.write(line([this, row](int column) { return grid_.CellText(row, column); }).toUtf8());
    if (grid_.FooterRowCount() > 0)
        file.write(line([this](int column) { return grid_.FooterText(column); }).toUtf8());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

TPrintTable TDBGridEhExporter::PrintTable() const {
    TPrintTable table;
    table.Caption = DocumentName();
    table.DateText =
        QStringLiteral("日期：") + WorkstationClock::Today().toString(QStringLiteral("yyyy-MM-dd"));
    const TADOQuery* rows = grid_.DataSet();
    QList<int> columns;
    for (int column : grid_.ColumnsInDisplayOrder()) {
        if (!grid_.ColumnVisible(column) || grid_.ColumnWidth(column) <= 0)
            continue;
        columns.append(column);
        const TColumnEh& c = grid_.Column(column);
        // Numbers stand right as in the grid: a display format, or the first value that is one.
        bool numeric = !c.DisplayFormat.isEmpty();
        const int field = rows ? rows->FindField(c.FieldName) : -1;
        for (int row = 0; !numeric && field >= 0 && row < rows->RecordCount(); ++row) {
            const QVariant value = rows->Value(row, field);
            if (!value.isNull()) {
                numeric = IsNumericVariant(value);
                break;
            }
        }
        table.Columns.push_back({grid_.TitleText(column), grid_.ColumnWidth(column), numeric});
    }
    table.RowCount = grid_.model()->rowCount();
    // A grid that went away or shrank while the pages are painted gives empty cells.
    const QPointer<const TDBGridEh> source(&grid_);
    table.Cell = [source, columns](int row, int column) {
        if (!source || row >= source->model()->rowCount())
            return QString();
        return source->CellText(row, columns.value(column));
    };
    if (grid_.FooterRowCount() > 0)
        for (int column : columns)
            table.Footer.append(grid_.FooterText(column));
    return table;
}

QString TDBGridEhExporter::DocumentName() const {
    for (const QWidget* w = &grid_; w; w = w->parentWidget()) {
        const QString caption = w->windowTitle().trimmed();
        if (!caption.isEmpty())
            return caption;
    }
    return QStringLiteral("列表");
}

QString TDBGridEhExporter::AskFileName(const QString& title, const QString& suffix,
                                       const QString& filter) const {
    QString fileName = QFileDialog::getSaveFileName(
        grid_.window(), title, QDir::home().filePath(DocumentName() + suffix), filter);
    if (!fileName.isEmpty() && !fileName.endsWith(suffix, Qt::CaseInsensitive))
        fileName += suffix;
    return fileName;
}
