#include "data/GridPrintJobUnit.h"

#include "data/AdoQueryUnit.h"
#include "data/DBGridEhUnit.h"
#include "shell/MessageService.h"
#include "shell/WorkstationClock.h"

#include <QDir>
#include <QFileDialog>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>

#include <memory>

namespace {

constexpr int kPdfResolution = 300;

QString ListName(const QWidget& grid) {
    const QString caption = grid.window()->windowTitle().trimmed();
    return caption.isEmpty() ? QStringLiteral("列表") : caption;
}

// A cancellable progress bar over the window, shown only when the work takes a while.
class TPrintProgress {
public:
    explicit TPrintProgress(QWidget* parent) {
        if (!parent)
            return;
        dialog_ = std::make_unique<QProgressDialog>(QStringLiteral("正在准备页面…"),
                                                    QStringLiteral("取消"), 0, 1, parent);
        dialog_->setObjectName(QStringLiteral("PrintProgress"));
        dialog_->setWindowTitle(QStringLiteral("打印"));
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->setMinimumDuration(400);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
    }
    TGridPrinter::TProgress Callback() {
        if (!dialog_)
            return {};
        return [this](int done, int pages) {
            dialog_->setMaximum(pages);
            dialog_->setLabelText(
                QStringLiteral("正在生成第 %1 页，共 %2 页").arg(done).arg(pages));
            dialog_->setValue(done);
            return !dialog_->wasCanceled();
        };
    }

private:
    std::unique_ptr<QProgressDialog> dialog_;
};

void SetUpPrinter(QPrinter& printer, const TPrintTable& table) {
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(TGridPrinter(table).OrientationFor(printer.pageLayout()));
    printer.setDocName(table.Caption);
}

bool PrintWithProgress(const TPrintTable& table, QPrinter& printer, QWidget* parent) {
    TPrintProgress progress(parent);
    if (TGridPrinter(table).Print(printer, progress.Callback()))
        return true;
    printer.abort();
    return false;
}

} // namespace

TPrintTable PrintTableOf(const TDBGridEh& grid) {
    TPrintTable table;
    table.Caption = ListName(grid);
    table.DateText =
        QStringLiteral("日期：") + WorkstationClock::Today().toString(QStringLiteral("yyyy-MM-dd"));
    const TADOQuery* rows = grid.DataSet();
    QList<int> columns;
    for (int column : grid.ColumnsInDisplayOrder()) {
        if (!grid.ColumnVisible(column) || grid.ColumnWidth(column) <= 0)
            continue;
        columns.append(column);
        const TColumnEh& c = grid.Column(column);
        const int field = rows ? rows->FindField(c.FieldName) : -1;
        bool numeric = !c.DisplayFormat.isEmpty();
        for (int row = 0; !numeric && field >= 0 && row < rows->RecordCount(); ++row) {
            const QVariant value = rows->Value(row, field);
            if (!value.isNull()) {
                numeric = IsNumericVariant(value);
                break;
            }
        }
        table.Columns.push_back({grid.TitleText(column), grid.ColumnWidth(column), numeric});
    }
    table.RowCount = grid.model() ? grid.model()->rowCount() : 0;
    // The grid is read while the pages are painted; one that went away meanwhile prints empty.
    const QPointer<const TDBGridEh> source(&grid);
    table.Cell = [source, columns](int row, int column) {
        if (!source || row >= source->model()->rowCount())
            return QString();
        return source->CellText(row, columns.value(column));
    };
    if (grid.FooterRowCount() > 0)
        for (int column : columns)
            table.Footer.append(grid.FooterText(column));
    return table;
}

bool WritePdf(const TPrintTable& table, const QString& fileName,
              const TGridPrinter::TProgress& progress, QString* error) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    bool painted = false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfResolution);
        writer.setTitle(table.Caption);
        writer.setCreator(QStringLiteral("Kelvo客户管理"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(TGridPrinter(table).OrientationFor(writer.pageLayout()));
        painted = TGridPrinter(table).Print(writer, progress);
    }
    if (!painted) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void PreviewGrid(TDBGridEh* grid) {
    const TPrintTable table = PrintTableOf(*grid);
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, table);
    QPrintPreviewDialog preview(&printer, grid->window());
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(QStringLiteral("打印预览 - ") + table.Caption);
    QObject::connect(
        &preview, &QPrintPreviewDialog::paintRequested, &preview,
        [&](QPrinter* target) { Guard([&] { PrintWithProgress(table, *target, &preview); }); });
    preview.resize(1000, 760);
    preview.exec();
}

void PrintGrid(TDBGridEh* grid) {
    const TPrintTable table = PrintTableOf(*grid);
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, table);
    QPrintDialog dialog(&printer, grid->window());
    dialog.setWindowTitle(QStringLiteral("打印 - ") + table.Caption);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintWithProgress(table, printer, grid->window());
}

void ExportGridPdf(TDBGridEh* grid) {
    const TPrintTable table = PrintTableOf(*grid);
    QString fileName =
        QFileDialog::getSaveFileName(grid->window(), QStringLiteral("导出PDF"),
                                     QDir::home().filePath(table.Caption + QStringLiteral(".pdf")),
                                     QStringLiteral("PDF 文件 (*.pdf)"));
    if (fileName.isEmpty())
        return;
    if (!fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    QString error;
    TPrintProgress progress(grid->window());
    if (!WritePdf(table, fileName, progress.Callback(), &error) && !error.isEmpty())
        ShowMessage(QStringLiteral("导出PDF失败：") + error);
}
