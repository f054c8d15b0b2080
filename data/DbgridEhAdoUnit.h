#pragma once

#include "data/AdoAQUnit.h"
#include "data/DBGridEhUnit.h"

#include <QPointer>
#include <QString>

#include <memory>

// Ties one query wrapper to one grid and gives every list the same look: read-only, title-click
// sorting, columns from comma lists, footers and the money format. Once bound, the binding owns
// the grid.
class TDbgridEhAdo {
public:
    // Own connection, opened with the login settings.
    TDbgridEhAdo();
    // The given connection; the wrapper's where parts start with their defaults.
    explicit TDbgridEhAdo(TADOConnection* connection);
    virtual ~TDbgridEhAdo();
    TDbgridEhAdo(const TDbgridEhAdo&) = delete;
    TDbgridEhAdo& operator=(const TDbgridEhAdo&) = delete;

    QString ColumnWidths;
    QString FieldNames;
    QString TitleCaptions;
    QPointer<TDBGridEh> Grid;
    TAdoAQ* AdoAQ = nullptr;

    void SetDataSource(TDataSource* dataSource);
    void BindGrid(TDBGridEh* grid);
    void SetFieldNames(const QString& text) { FieldNames = text; }
    void SetTitleCaptions(const QString& text) { TitleCaptions = text; }
    void SetColumnWidths(const QString& text) { ColumnWidths = text; }
    void BuildColumns();
    void EnableTitleSort();
    void SetGridStyle();
    void OpenData();
    // Moves to the first row whose field equals the value without regard to case; stays put and
    // returns false when none does.
    bool LocateRecord(const QString& fieldName, const QVariant& value);
    void SetFooter(const QString& fieldList, TFooterValueType valueType);
    // "###,###.##" for the listed columns and their footers.
    void SetMoneyFormat(const QString& fieldList);

private:
    std::unique_ptr<TAdoAQ> adoAQ_;
};
