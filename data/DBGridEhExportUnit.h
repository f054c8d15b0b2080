#pragma once

#include "data/GridPrintUnit.h"

#include <QString>

class TDBGridEh;

// Writes what a grid shows, as the user sees it: the visible columns in display order with their
// titles, cells formatted as shown.
class TDBGridEhExporter {
public:
    explicit TDBGridEhExporter(const TDBGridEh& grid) : grid_(grid) {}

    // The selected cells (the current one when none is selected), with a title line,
    // tab-separated as spreadsheets paste them.
    QString SelectionText() const;
    // Every row in the current order and the footer row, as UTF-8 CSV with a byte-order mark. On
    // failure returns false with the reason.
    bool ExportToCsv(const QString& fileName, QString* error) const;
    // The list for printing: the grid's columns, rows and footer row, its document name and the
    // workstation's date for the page header. The rows are read from the grid as the pages are
    // painted.
    TPrintTable PrintTable() const;
    // The caption of the window the list is in (inside the frame, that window's own, not the
    // frame's), or "列表" when it has none.
    QString DocumentName() const;
    // Asks where to export: a save dialog in the home folder with the document name and `suffix`
    // (".csv"), which is added to a chosen name without it. Empty when the user cancelled.
    QString AskFileName(const QString& title, const QString& suffix, const QString& filter) const;

private:
    const TDBGridEh& grid_;
};
