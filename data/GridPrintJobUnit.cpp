#include "data/GridPrintJobUnit.h"

#include "data/DBGridEhExportUnit.h"
#include "data/DBGridEhUnit.h"
#include "shell/MessageService.h"

#include <QDir>
#include <QFileDialog>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>

#include <memory>

namespace {

constexpr int kPdfResolution = 300;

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
    const TPrintTable table = TDBGridEhExporter(*grid).PrintTable();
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
    const TPrintTable table = TDBGridEhExporter(*grid).PrintTable();
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, table);
    QPrintDialog dialog(&printer, grid->window());
    dialog.setWindowTitle(QStringLiteral("打印 - ") + table.Caption);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintWithProgress(table, printer, grid->window());
}

void ExportGridPdf(TDBGridEh* grid) {
    const TPrintTable table = TDBGridEhExporter(*grid).PrintTable();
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
