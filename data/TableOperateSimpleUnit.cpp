#include "data/TableOperateSimpleUnit.h"

#include "data/DBGridEhOperateUnit.h"
#include "data/DataBaseOperateADOUnit.h"
#include "shell/core/GobalVariableAppUnit.h"

TTableOperateSimple::TTableOperateSimple() : adoAQ_(std::make_unique<TAdoAQ>()) {
    AdoAQ = adoAQ_.get();
    AdoAQ->SetConnection(&GobalVariable->BusinessAC->Connection);
}

TTableOperateSimple::~TTableOperateSimple() = default;

void TTableOperateSimple::SetGrid(TDBGridEh* grid) {
    Grid = grid;
    grid->SetDataSource(AdoAQ->DataSource);
}

void TTableOperateSimple::Open() {
    OpenQuerySql(*AdoAQ->DataSet, AdoAQ->SqlText);
}

void TTableOperateSimple::SetGridColumns() {
    if (Grid)
        SetGridColumnsByList(Grid, QString(), QString(), QString());
}
