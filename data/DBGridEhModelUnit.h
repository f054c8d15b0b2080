#pragma once

#include <QAbstractTableModel>

class TDBGridEh;

// The grid's view of its data set: one column per grid column, rows in the data set's order.
// Rows are removed and inserted rather than reset, so the title row keeps the user's widths and
// order across reopening.
class TDBGridEhModel final : public QAbstractTableModel {
public:
    explicit TDBGridEhModel(TDBGridEh* grid);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void SetRows(int rows);
    void BeginInsertColumn(int column) { beginInsertColumns(QModelIndex(), column, column); }
    void EndInsertColumn() { endInsertColumns(); }
    void BeginRemoveColumns(int count) { beginRemoveColumns(QModelIndex(), 0, count - 1); }
    void EndRemoveColumns() { endRemoveColumns(); }
    void BeginLayoutChange() { Q_EMIT layoutAboutToBeChanged(); }
    void EndLayoutChange() { Q_EMIT layoutChanged(); }
    void TitlesChanged();

private:
    TDBGridEh* grid_;
    int rows_ = 0;
};
