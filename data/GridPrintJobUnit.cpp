#include "data/GridPrintJobUnit.h"

#include "data/DBGridEhExportUnit.h"
#include "data/DBGridEhUnit.h"
#include "shell/core/MessageService.h"

#include <QCoreApplication>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>

#include <memory>

namespace {

constexpr int kPdfResolution = 300;

// From this many pages on a list takes long enough to want a progress bar.
constexpr int kProgressPages = 10;

// A progress bar with a cancel button over the window for a list of many pages. While it shows,
// the window keeps painting and the button answers; a short list is done before it would be read.
class TPrintProgress {
public:
    explicit TPrintProgress(QWidget* parent) : parent_(parent) {}
    TGridPrinter::TProgress Callback() {
        return [this](int done, int pages) {
            if (pages < kProgressPages)
                return true;
            if (!dialog_) {
                dialog_ = std::make_unique<QProgressDialog>(QString(), QStringLiteral("取消"), 0,
                                                            pages, parent_);
                dialog_->setObjectName(QStringLiteral("PrintProgress"));
                dialog_->setWindowTitle(QStringLiteral("打印"));
                dialog_->setWindowModality(Qt::WindowModal);
                dialog_->setAutoClose(false);
                dialog_->setAutoReset(false);
                dialog_->show();
            }
            dialog_->setLabelText(
                QStringLiteral("正在生成第 %1 页，共 %2 页").arg(done).arg(pages));
            dialog_->setValue(done);
            QCoreApplication::processEvents();
            return !dialog_->wasCanceled();
        };
    }

private:
    QWidget* parent_;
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
    const TDBGridEhExporter exporter(*grid);
    const QString fileName = exporter.AskFileName(QStringLiteral("导出PDF"), QStringLiteral(".pdf"),
                                                  QStringLiteral("PDF 文件 (*.pdf)"));
    if (fileName.isEmpty())
        return;
    const TPrintTable table = exporter.PrintTable();
    QString error;
    TPrintProgress progress(grid->window());
    if (!WritePdf(table, fileName, progress.Callback(), &error) && !error.isEmpty())
        ShowMessage(QStringLiteral("导出PDF失败：") + error);
}
