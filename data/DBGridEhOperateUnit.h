#pragma once

#include "data/DBGridEhUnit.h"

#include <QString>

class QWidget;

// Rebuilds the grid's columns from comma lists of field names, widths and titles; a width that
// is missing or 0 gives 65. A layout the user chose is applied again afterwards.
void SetGridColumnsByList(TDBGridEh* grid, const QString& fieldNames, const QString& widths,
                          const QString& captions);
// Makes every title a button and installs DBGridEhTitleBtnClick as the title-click handler.
void EnableTitleSort(TDBGridEh* grid);
// A title click sorts the rows on the client: ascending, descending, then back to the order of
// the statement. Only the clicked column keeps a marker.
void DBGridEhTitleBtnClick(TDBGridEh* grid, int column);
void SetGridReadOnly(TDBGridEh* grid, bool readOnly);
// One footer row with "合计" under the first column; the listed columns (names compared in upper
// case) get the value type.
void SetFooterValueType(TDBGridEh* grid, const QString& fieldList, TFooterValueType valueType);
void SetColumnDisplayFormat(TDBGridEh* grid, const QString& fieldList, const QString& format);
void SetFooterDisplayFormat(TDBGridEh* grid, const QString& fieldList, const QString& format);

// The layout store under the window's key: for each grid, the key followed by the grid's name
// and "\". Errors are ignored.
void SaveGridLayouts(const QString& key, QWidget* form);
void SaveHiddenColumns(const QString& key, QWidget* form);
// Reads back the order and widths that SaveGridLayouts wrote and makes them each grid's user
// layout; called when the window has built its grids.
void RestoreGridLayouts(const QString& key, QWidget* form);
