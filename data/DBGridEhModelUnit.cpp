#include "data/DBGridEhModelUnit.h"

#include "data/DBGridEhUnit.h"

TDBGridEhModel::TDBGridEhModel(TDBGridEh* grid) : QAbstractTableModel(grid), grid_(grid) {}

int TDBGridEhModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TDBGridEhModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_->ColumnCount();
}

QVariant TDBGridEhModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        QString text = grid_->CellText(index.row(), index.column());
        // A cell is one line high; its line breaks read as blanks.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return text;
    }
    if (role == Qt::TextAlignmentRole) {
        const bool numeric = IsNumericVariant(grid_->CellValue(index.row(), index.column()));
        return numeric ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QVariant TDBGridEhModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < grid_->ColumnCount() ? grid_->TitleText(section) : QString();
}

Qt::ItemFlags TDBGridEhModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TDBGridEhModel::SetRows(int rows) {
    if (rows_ > 0) {
        beginRemoveRows(QModelIndex(), 0, rows_ - 1);
        rows_ = 0;
        endRemoveRows();
    }
    if (rows > 0) {
        beginInsertRows(QModelIndex(), 0, rows - 1);
        rows_ = rows;
        endInsertRows();
    }
}

void TDBGridEhModel::TitlesChanged() {
    if (grid_->ColumnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, grid_->ColumnCount() - 1);
}
