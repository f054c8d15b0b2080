#pragma once

#include "data/AdoAQUnit.h"
#include "data/DBGridEhUnit.h"

#include <QPointer>

#include <memory>

// Base of simple table lists on the shared business connection.
class TTableOperateSimple {
public:
    TTableOperateSimple();
    virtual ~TTableOperateSimple();
    TTableOperateSimple(const TTableOperateSimple&) = delete;
    TTableOperateSimple& operator=(const TTableOperateSimple&) = delete;

    QPointer<TDBGridEh> Grid;
    TAdoAQ* AdoAQ = nullptr;

    // Remembers the grid and shows the wrapper's data set in it.
    void SetGrid(TDBGridEh* grid);
    void Open();

    // Descendants set the SELECT and where parts.
    virtual void SetSqlSelect() {}
    // Descendants pass their lists; the base gives one empty column.
    virtual void SetGridColumns();
    virtual void Refresh() { Open(); }

private:
    std::unique_ptr<TAdoAQ> adoAQ_;
};
