#pragma once

#include "data/GridPrintUnit.h"

class TDBGridEh;

// Print, preview and PDF of any list grid, as its context menu offers them. Long lists show a
// progress bar that can be cancelled, and the window keeps painting meanwhile.

// Writes the table to a PDF file (A4, portrait or landscape as the columns need). An existing
// file is replaced only when the new one is complete. False when `progress` cancelled or the
// file failed; a failure sets `error`.
bool WritePdf(const TPrintTable& table, const QString& fileName,
              const TGridPrinter::TProgress& progress, QString* error);

void PreviewGrid(TDBGridEh* grid);
void PrintGrid(TDBGridEh* grid);
// Asks for the file name, then writes it.
void ExportGridPdf(TDBGridEh* grid);
