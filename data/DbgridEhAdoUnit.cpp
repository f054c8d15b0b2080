#include "data/DbgridEhAdoUnit.h"

#include "data/DBGridEhOperateUnit.h"
#include "data/DataBaseOperateADOUnit.h"

namespace {

const TColor kFixedColor = 16772071;
const TColor kFooterColor = 9956080;
const QString kMoneyFormat = QStringLiteral("###,###.##");

} // namespace

TDbgridEhAdo::TDbgridEhAdo() : adoAQ_(std::make_unique<TAdoAQ>()) {
    AdoAQ = adoAQ_.get();
    AdoAQ->ConnectLoginDB();
}

// The lists built on a given connection rely on the default where parts as much as the others.
TDbgridEhAdo::TDbgridEhAdo(TADOConnection* connection) : adoAQ_(std::make_unique<TAdoAQ>()) {
    AdoAQ = adoAQ_.get();
    AdoAQ->SetConnection(connection);
}

TDbgridEhAdo::~TDbgridEhAdo() {
    adoAQ_.reset();
    delete Grid.data();
}

void TDbgridEhAdo::SetDataSource(TDataSource* dataSource) {
    AdoAQ->SetDataSource(dataSource);
}

void TDbgridEhAdo::BindGrid(TDBGridEh* grid) {
    Grid = grid;
    SetGridStyle();
    if (!grid->DataSource())
        grid->SetDataSource(AdoAQ->DataSource);
    else
        AdoAQ->SetDataSource(grid->DataSource());
}

void TDbgridEhAdo::BuildColumns() {
    if (Grid)
        SetGridColumnsByList(Grid, FieldNames, ColumnWidths, TitleCaptions);
}

void TDbgridEhAdo::EnableTitleSort() {
    if (Grid)
        ::EnableTitleSort(Grid);
}

void TDbgridEhAdo::SetGridStyle() {
    if (!Grid)
        return;
    Grid->SetCtl3D(false);
    Grid->SetFlat(true);
    Grid->SetFixedColor(kFixedColor);
    Grid->SetUseMultiTitle(true);
    Grid->SetHasRowNO(true);
    Grid->SetRowHeight(20);
    SetGridReadOnly(Grid, true);
    ::EnableTitleSort(Grid);
    Grid->SetFooterColor(kFooterColor);
}

void TDbgridEhAdo::OpenData() {
    OpenQuerySql(*AdoAQ->DataSet, AdoAQ->SqlText);
}

bool TDbgridEhAdo::LocateRecord(const QString& fieldName, const QVariant& value) {
    return AdoAQ->DataSet->Locate(fieldName, value);
}

void TDbgridEhAdo::SetFooter(const QString& fieldList, TFooterValueType valueType) {
    if (Grid)
        SetFooterValueType(Grid, fieldList, valueType);
}

void TDbgridEhAdo::SetMoneyFormat(const QString& fieldList) {
    if (!Grid)
        return;
    SetColumnDisplayFormat(Grid, fieldList, kMoneyFormat);
    SetFooterDisplayFormat(Grid, fieldList, kMoneyFormat);
}
