#include "data/DBGridEhOperateUnit.h"

#include "data/PublicMethodUnit.h"
#include "shell/core/MessageService.h"

#include <QStringList>
#include <QWidget>

namespace {

const TColor kFooterColor = 9956080;

QStringList UpperItems(const QString& list) {
    QStringList items;
    for (const QString& item : list.split(QLatin1Char(',')))
        items.append(item.trimmed().toUpper());
    return items;
}

// Columns whose field is an item of the list.
template <class Apply>
void ForListedColumns(TDBGridEh* grid, const QString& fieldList, Apply apply) {
    const QStringList items = UpperItems(fieldList);
    for (int column = 0; column < grid->ColumnCount(); ++column) {
        const QString field = grid->Column(column).FieldName.trimmed().toUpper();
        if (!field.isEmpty() && items.contains(field))
            apply(grid->Column(column));
    }
}

// The grids of a window that the store covers: those of the grid class itself.
QList<TDBGridEh*> StoredGrids(QWidget* form) {
    QList<TDBGridEh*> grids;
    for (TDBGridEh* grid : form->findChildren<TDBGridEh*>()) {
        if (QString::fromLatin1(grid->metaObject()->className())
                .compare(QLatin1String("TDbGridEh"), Qt::CaseInsensitive) == 0)
            grids.append(grid);
    }
    return grids;
}

QString GridKey(const QString& key, const TDBGridEh* grid) {
    return key + grid->objectName() + QLatin1Char('\\');
}

} // namespace

void SetGridColumnsByList(TDBGridEh* grid, const QString& fieldNames, const QString& widths,
                          const QString& captions) {
    grid->ClearColumns();
    const int count = GetCharCount(fieldNames, QStringLiteral(",")) + 1;
    for (int k = 1; k <= count; ++k) {
        int width = 0;
        if (!widths.isEmpty())
            width = StrToIntOrZero(GetStrListItem(widths, k));
        grid->AddColumn(GetStrListItem(fieldNames, k).trimmed(),
                        GetStrListItem(captions, k).trimmed(), width != 0 ? width : 65);
    }
    if (grid->UserLayout())
        grid->ApplyLayout(*grid->UserLayout());
    grid->ColumnsChanged();
}

void EnableTitleSort(TDBGridEh* grid) {
    for (int column = 0; column < grid->ColumnCount(); ++column)
        grid->Column(column).Title.TitleButton = true;
    grid->OnTitleBtnClick = DBGridEhTitleBtnClick;
    grid->ColumnsChanged();
}

void DBGridEhTitleBtnClick(TDBGridEh* grid, int column) {
    try {
        TADOQuery* dataSet = grid->DataSet();
        if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
            return;
        if (column < 0 || column >= grid->ColumnCount())
            return;
        const TColumnEh& clicked = grid->Column(column);
        const int field = clicked.FieldName.isEmpty() ? -1 : dataSet->FindField(clicked.FieldName);
        if (field < 0 || !clicked.Title.TitleButton)
            return;
        const QString name = dataSet->FieldNames()[field];
        TSortMarkerEh marker = TSortMarkerEh::smNoneEh;
        switch (clicked.Title.SortMarker) {
        case TSortMarkerEh::smNoneEh:
            marker = TSortMarkerEh::smUpEh;
            dataSet->SetSort(name + QStringLiteral(" ASC "));
            break;
        case TSortMarkerEh::smDownEh:
            dataSet->SetSort(QString());
            break;
        case TSortMarkerEh::smUpEh:
            marker = TSortMarkerEh::smDownEh;
            dataSet->SetSort(name + QStringLiteral(" DESC "));
            break;
        }
        // The data are in one column's order, so only that column shows a marker.
        for (int other = 0; other < grid->ColumnCount(); ++other)
            grid->Column(other).Title.SortMarker = TSortMarkerEh::smNoneEh;
        grid->Column(column).Title.SortMarker = marker;
        grid->ColumnsChanged();
        Q_EMIT dataSet->AfterScroll();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        ShowMessage(QStringLiteral("有部分数据值为Null，无法正常排序"));
    }
}

void SetGridReadOnly(TDBGridEh* grid, bool readOnly) {
    grid->SetReadOnly(readOnly);
    grid->SetEditingOption(!readOnly);
    if (grid->DataSource())
        grid->DataSource()->AutoEdit = !readOnly;
}

void SetFooterValueType(TDBGridEh* grid, const QString& fieldList, TFooterValueType valueType) {
    grid->SetFooterRowCount(1);
    grid->SetSumListActive(true);
    grid->SetFooterColor(kFooterColor);
    if (grid->ColumnCount() > 0) {
        grid->Column(0).Footer.ValueType = TFooterValueType::fvtStaticText;
        grid->Column(0).Footer.Value = QStringLiteral("合计");
    }
    ForListedColumns(grid, fieldList,
                     [valueType](TColumnEh& column) { column.Footer.ValueType = valueType; });
    grid->ColumnsChanged();
}

void SetColumnDisplayFormat(TDBGridEh* grid, const QString& fieldList, const QString& format) {
    ForListedColumns(grid, fieldList,
                     [&format](TColumnEh& column) { column.DisplayFormat = format; });
    grid->ColumnsChanged();
}

void SetFooterDisplayFormat(TDBGridEh* grid, const QString& fieldList, const QString& format) {
    ForListedColumns(grid, fieldList,
                     [&format](TColumnEh& column) { column.Footer.DisplayFormat = format; });
    grid->ColumnsChanged();
}

void SaveGridLayouts(const QString& key, QWidget* form) {
    try {
        for (TDBGridEh* grid : StoredGrids(form)) {
            QStringList names;
            QStringList captions;
            QStringList widths;
            for (int column : grid->ColumnsInDisplayOrder()) {
                names.append(grid->Column(column).FieldName);
                captions.append(grid->Column(column).Title.Caption);
                widths.append(QString::number(grid->ColumnWidth(column)));
            }
            const QString gridKey = GridKey(key, grid);
            const QString comma = QStringLiteral(",");
            WriteRegValue(gridKey, QStringLiteral("DBGridFieldNamesDefault"), true,
                          names.join(comma));
            WriteRegValue(gridKey, QStringLiteral("DBGridTitleCaptionsDefault"), true,
                          captions.join(comma));
            WriteRegValue(gridKey, QStringLiteral("DBGridWidthDefault"), true, widths.join(comma));
        }
    } catch (const std::exception&) {
    }
}

void SaveHiddenColumns(const QString& key, QWidget* form) {
    try {
        for (TDBGridEh* grid : StoredGrids(form)) {
            QStringList hidden;
            for (int column : grid->ColumnsInDisplayOrder()) {
                if (!grid->ColumnVisible(column))
                    hidden.append(grid->Column(column).FieldName);
            }
            WriteRegValue(GridKey(key, grid), QStringLiteral("DBGridInvisbleColumns"), true,
                          hidden.join(QLatin1Char(',')));
        }
    } catch (const std::exception&) {
    }
}

void RestoreGridLayouts(const QString& key, QWidget* form) {
    for (TDBGridEh* grid : StoredGrids(form)) {
        const QString gridKey = GridKey(key, grid);
        const QString names =
            ReadRegValue(gridKey, QStringLiteral("DBGridFieldNamesDefault"), false);
        if (names.trimmed().isEmpty())
            continue;
        const QStringList widths =
            ReadRegValue(gridKey, QStringLiteral("DBGridWidthDefault"), false)
                .split(QLatin1Char(','));
        TGridLayout layout;
        const QStringList fields = names.split(QLatin1Char(','));
        for (qsizetype i = 0; i < fields.size(); ++i)
            layout.append({fields[i].trimmed(), i < widths.size() ? StrToIntOrZero(widths[i]) : 0});
        grid->SetUserLayout(layout);
    }
}
