#include "data/DBGridEhUnit.h"

#include "data/FormatFloatUnit.h"
#include "shell/MessageService.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>

#include <algorithm>

namespace {

QStringList TitleLines(const QString& caption, bool multiTitle) {
    if (!multiTitle)
        return {caption};
    return caption.split(QLatin1Char('|'));
}

// A field for a tab- or comma-separated line, quoted when it holds the separator, a quote or a
// line break, so spreadsheets read it back as one cell.
QString QuoteField(const QString& text, QChar separator) {
    const bool quote = text.contains(separator) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quote)
        return text;
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

void DrawFixedCell(QPainter* painter, const QRect& rect, const QColor& color, bool flat) {
    painter->fillRect(rect, color);
    if (flat) {
        painter->setPen(color.darker(140));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    } else {
        painter->setPen(color.lighter(130));
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
        painter->setPen(color.darker(170));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
}

} // namespace

QColor ColorFromTColor(TColor color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

// The grid's view of its data set: one column per grid column, rows in the data set's order.
// Rows are removed and inserted rather than reset, so the title row keeps the user's widths and
// order across reopening.
class TDBGridEhModel final : public QAbstractTableModel {
public:
    explicit TDBGridEhModel(TDBGridEh* grid) : QAbstractTableModel(grid), grid_(grid) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : rows_;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : grid_->ColumnCount();
    }

    QVariant data(const QModelIndex& index, int role) const override {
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

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Vertical)
            return section + 1;
        return section >= 0 && section < grid_->ColumnCount() ? grid_->TitleText(section)
                                                              : QString();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void SetRows(int rows) {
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
    void BeginInsertColumn(int column) { beginInsertColumns(QModelIndex(), column, column); }
    void EndInsertColumn() { endInsertColumns(); }
    void BeginRemoveColumns(int count) { beginRemoveColumns(QModelIndex(), 0, count - 1); }
    void EndRemoveColumns() { endRemoveColumns(); }
    void BeginLayoutChange() { Q_EMIT layoutAboutToBeChanged(); }
    void EndLayoutChange() { Q_EMIT layoutChanged(); }
    void TitlesChanged() {
        if (grid_->ColumnCount() > 0)
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, grid_->ColumnCount() - 1);
    }

private:
    TDBGridEh* grid_;
    int rows_ = 0;
};

// The title row (horizontal) or the indicator column with row numbers (vertical), in the
// grid's fixed colour.
class TDBGridEhHeader final : public QHeaderView {
public:
    TDBGridEhHeader(Qt::Orientation orientation, TDBGridEh* grid)
        : QHeaderView(orientation, grid), grid_(grid) {}

protected:
    // Beyond the last title the row shows the cells' background, as under the last row.
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(viewport());
            painter.fillRect(viewport()->rect(), grid_->palette().color(QPalette::Base));
        }
        QHeaderView::paintEvent(event);
    }

    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        painter->save();
        DrawFixedCell(painter, rect, ColorFromTColor(grid_->FixedColor()), grid_->Flat());
        painter->setPen(grid_->palette().color(QPalette::WindowText));
        if (orientation() == Qt::Horizontal)
            PaintTitle(painter, rect, logicalIndex);
        else
            PaintIndicator(painter, rect, logicalIndex);
        painter->restore();
    }

    // Computed each time: the width follows the number of rows, the height the titles' lines.
    QSize sizeHint() const override {
        if (orientation() == Qt::Vertical)
            return sectionSizeFromContents(0);
        int height = QFontMetrics(font()).height() + 6;
        for (int column = 0; column < grid_->ColumnCount(); ++column)
            height = std::max(height, sectionSizeFromContents(column).height());
        return {length(), height};
    }

    QSize sectionSizeFromContents(int logicalIndex) const override {
        const QFontMetrics metrics(font());
        if (orientation() == Qt::Vertical) {
            const int digits =
                grid_->HasRowNO()
                    ? metrics.horizontalAdvance(QString::number(std::max(model()->rowCount(), 9)))
                    : 0;
            return {digits + 18, grid_->RowHeight()};
        }
        if (logicalIndex < 0 || logicalIndex >= grid_->ColumnCount())
            return {0, metrics.height() + 6};
        const QStringList lines =
            TitleLines(grid_->Column(logicalIndex).Title.Caption, grid_->UseMultiTitle());
        int width = 0;
        for (const QString& line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        return {width + 20, static_cast<int>(lines.size()) * metrics.height() + 6};
    }

private:
    void PaintTitle(QPainter* painter, const QRect& rect, int column) const {
        if (column < 0 || column >= grid_->ColumnCount())
            return;
        const TColumnTitleEh& title = grid_->Column(column).Title;
        QRect text = rect.adjusted(3, 2, -3, -2);
        if (title.SortMarker != TSortMarkerEh::smNoneEh) {
            const int x = text.right() - 7;
            const int y = text.center().y();
            QPolygon triangle;
            if (title.SortMarker == TSortMarkerEh::smUpEh)
                triangle << QPoint(x, y + 3) << QPoint(x + 7, y + 3) << QPoint(x + 3, y - 3);
            else
                triangle << QPoint(x, y - 3) << QPoint(x + 7, y - 3) << QPoint(x + 3, y + 3);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setBrush(painter->pen().color());
            painter->drawPolygon(triangle);
            painter->restore();
            text.setRight(text.right() - 10);
        }
        const QFontMetrics metrics(font());
        const QStringList lines = TitleLines(title.Caption, grid_->UseMultiTitle());
        int y =
            text.top() + (text.height() - static_cast<int>(lines.size()) * metrics.height()) / 2;
        for (const QString& line : lines) {
            painter->drawText(QRect(text.left(), y, text.width(), metrics.height()),
                              Qt::AlignCenter,
                              metrics.elidedText(line, Qt::ElideRight, text.width()));
            y += metrics.height();
        }
    }

    void PaintIndicator(QPainter* painter, const QRect& rect, int row) const {
        const TADOQuery* dataSet = grid_->DataSet();
        if (dataSet && dataSet->RecNo() == row) {
            const int y = rect.center().y();
            QPolygon triangle;
            triangle << QPoint(rect.left() + 3, y - 4) << QPoint(rect.left() + 3, y + 4)
                     << QPoint(rect.left() + 7, y);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setBrush(painter->pen().color());
            painter->drawPolygon(triangle);
            painter->restore();
        }
        if (grid_->HasRowNO())
            painter->drawText(rect.adjusted(10, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                              QString::number(row + 1));
    }

    TDBGridEh* grid_;
};

// The footer row under the cells, in step with the title row's widths, order and scrolling.
class TDBGridEhFooter final : public QWidget {
public:
    explicit TDBGridEhFooter(TDBGridEh* grid) : QWidget(grid), grid_(grid) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor fixed = ColorFromTColor(grid_->FixedColor());
        const QColor footer = ColorFromTColor(grid_->FooterColor());
        const QHeaderView* titles = grid_->horizontalHeader();
        const int left = grid_->verticalHeader()->isHidden() ? 0 : grid_->verticalHeader()->width();
        const int rowHeight = height() / std::max(grid_->FooterRowCount(), 1);
        for (int r = 0; r < grid_->FooterRowCount(); ++r)
            DrawFixedCell(&painter, QRect(0, r * rowHeight, left, rowHeight), fixed, grid_->Flat());
        painter.fillRect(QRect(left, 0, width() - left, height()), footer);
        painter.setClipRect(QRect(left, 0, width() - left, height()));
        const QFontMetrics metrics(font());
        for (int visual = 0; visual < titles->count(); ++visual) {
            const int column = titles->logicalIndex(visual);
            if (titles->isSectionHidden(column))
                continue;
            const QRect cell(left + titles->sectionViewportPosition(column), 0,
                             titles->sectionSize(column), rowHeight);
            painter.setPen(footer.darker(140));
            for (int r = 0; r < grid_->FooterRowCount(); ++r) {
                const QRect line = cell.translated(0, r * rowHeight);
                painter.drawLine(line.topRight(), line.bottomRight());
                painter.drawLine(line.bottomLeft(), line.bottomRight());
            }
            const TFooterValueType type = grid_->Column(column).Footer.ValueType;
            const Qt::Alignment alignment =
                type == TFooterValueType::fvtSum || type == TFooterValueType::fvtCount
                    ? Qt::AlignRight | Qt::AlignVCenter
                    : Qt::AlignLeft | Qt::AlignVCenter;
            const QRect text = cell.adjusted(3, 0, -4, 0);
            painter.setPen(grid_->palette().color(QPalette::WindowText));
            painter.drawText(
                text, alignment,
                metrics.elidedText(grid_->FooterText(column), Qt::ElideRight, text.width()));
        }
    }

private:
    TDBGridEh* grid_;
};

TDBGridEh::TDBGridEh(QWidget* parent)
    : QTableView(parent), model_(new TDBGridEhModel(this)),
      titles_(new TDBGridEhHeader(Qt::Horizontal, this)),
      indicator_(new TDBGridEhHeader(Qt::Vertical, this)), footer_(new TDBGridEhFooter(this)) {
    setHorizontalHeader(titles_);
    setVerticalHeader(indicator_);
    setModel(model_);
    // A title click sorts; it does not select the column.
    disconnect(titles_, SIGNAL(sectionPressed(int)), this, SLOT(selectColumn(int)));
    disconnect(titles_, SIGNAL(sectionEntered(int)), this, SLOT(_q_selectColumn(int)));

    titles_->setSectionsClickable(true);
    titles_->setSectionsMovable(true);
    titles_->setHighlightSections(false);
    titles_->setSectionResizeMode(QHeaderView::Interactive);
    titles_->setMinimumSectionSize(8);
    titles_->setStretchLastSection(false);
    indicator_->setSectionResizeMode(QHeaderView::Fixed);
    indicator_->setMinimumSectionSize(1);
    indicator_->setHighlightSections(false);

    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    footer_->hide();

    connect(titles_, &QHeaderView::sectionClicked, this,
            [this](int column) { Guard([&] { TitleClicked(column); }); });
    connect(titles_, &QHeaderView::sectionResized, this, [this] { UserResizedOrMoved(); });
    connect(titles_, &QHeaderView::sectionMoved, this, [this] { UserResizedOrMoved(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, footer_,
            [this] { footer_->update(); });
    if (auto* corner = findChild<QAbstractButton*>())
        corner->installEventFilter(this);

    auto* copy = new QAction(QStringLiteral("复制(&C)"), this);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this] { Guard([&] { CopySelection(); }); });
    auto* sort = new QAction(QStringLiteral("按当前列排序(&S)"), this);
    connect(sort, &QAction::triggered, this, [this] { Guard([&] { SortCurrentColumn(); }); });
    auto* exportCsv = new QAction(QStringLiteral("导出到CSV文件(&E)..."), this);
    connect(exportCsv, &QAction::triggered, this, [this] { Guard([&] { ExportWithDialog(); }); });
    ownActions_ = {copy, sort, exportCsv};

    UpdateLook();
}

TDBGridEh::~TDBGridEh() {
    for (const QMetaObject::Connection& link : std::as_const(dataLinks_))
        disconnect(link);
    disconnect(dataSourceLink_);
}

void TDBGridEh::SetDataSource(TDataSource* dataSource) {
    disconnect(dataSourceLink_);
    dataSource_ = dataSource;
    if (dataSource)
        dataSourceLink_ =
            connect(dataSource, &TDataSource::DataSetChanged, this, [this] { BindDataSet(); });
    BindDataSet();
}

TADOQuery* TDBGridEh::DataSet() const {
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

void TDBGridEh::BindDataSet() {
    for (const QMetaObject::Connection& link : std::as_const(dataLinks_))
        disconnect(link);
    dataLinks_.clear();
    boundDataSet_ = DataSet();
    TADOQuery* dataSet = boundDataSet_;
    if (dataSet) {
        dataLinks_.append(connect(dataSet, &QAbstractItemModel::modelAboutToBeReset, this,
                                  [this] { model_->SetRows(0); }));
        dataLinks_.append(connect(dataSet, &QAbstractItemModel::modelReset, this, [this] {
            // A reopened data set is in the order of its statement again.
            for (TColumnEh& column : columns_)
                column.Title.SortMarker = TSortMarkerEh::smNoneEh;
            ResolveFields();
            model_->SetRows(DataSet() ? DataSet()->RecordCount() : 0);
            titles_->viewport()->update();
            footer_->update();
        }));
        dataLinks_.append(connect(dataSet, &QAbstractItemModel::layoutAboutToBeChanged, this,
                                  [this] { model_->BeginLayoutChange(); }));
        dataLinks_.append(connect(dataSet, &QAbstractItemModel::layoutChanged, this, [this] {
            model_->EndLayoutChange();
            clearSelection();
            DataSetScrolled();
        }));
        dataLinks_.append(
            connect(dataSet, &TADOQuery::AfterScroll, this, [this] { DataSetScrolled(); }));
        dataLinks_.append(connect(dataSet, &QObject::destroyed, this, [this] {
            model_->SetRows(0);
            ResolveFields();
        }));
    }
    ResolveFields();
    model_->SetRows(dataSet ? dataSet->RecordCount() : 0);
    DataSetScrolled();
}

void TDBGridEh::ResolveFields() {
    const TADOQuery* dataSet = boundDataSet_;
    fieldOf_.assign(columns_.size(), -1);
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (dataSet && !columns_[i].FieldName.isEmpty())
            fieldOf_[i] = dataSet->FindField(columns_[i].FieldName);
    }
    footerCache_.assign(columns_.size(), std::nullopt);
}

int TDBGridEh::FieldOf(int column) const {
    return column >= 0 && column < ColumnCount() ? fieldOf_[static_cast<size_t>(column)] : -1;
}

QVariant TDBGridEh::CellValue(int row, int column) const {
    const int field = FieldOf(column);
    const TADOQuery* dataSet = boundDataSet_;
    return field >= 0 && dataSet ? dataSet->Value(row, field) : QVariant();
}

void TDBGridEh::DataSetScrolled() {
    indicator_->viewport()->update();
    const TADOQuery* dataSet = DataSet();
    if (!dataSet || dataSet->RecNo() < 0 || dataSet->RecNo() >= model_->rowCount())
        return;
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() == dataSet->RecNo())
        return;
    int column = current.isValid() ? current.column() : -1;
    if (column < 0) {
        for (int visual = 0; visual < titles_->count() && column < 0; ++visual) {
            if (!titles_->isSectionHidden(titles_->logicalIndex(visual)))
                column = titles_->logicalIndex(visual);
        }
    }
    if (column < 0)
        return;
    const QModelIndex target = model_->index(dataSet->RecNo(), column);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    scrollTo(target);
}

void TDBGridEh::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    indicator_->viewport()->update();
    TADOQuery* dataSet = DataSet();
    if (dataSet && current.isValid() && current.row() != dataSet->RecNo())
        Guard([&] { dataSet->SetRecNo(current.row()); });
}

int TDBGridEh::FindColumn(const QString& fieldName) const {
    for (int i = 0; i < ColumnCount(); ++i) {
        if (Column(i).FieldName.compare(fieldName.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TDBGridEh::ClearColumns() {
    if (columns_.empty())
        return;
    ++programmaticLayout_;
    model_->BeginRemoveColumns(ColumnCount());
    columns_.clear();
    fieldOf_.clear();
    hiddenWidths_.clear();
    footerCache_.clear();
    model_->EndRemoveColumns();
    --programmaticLayout_;
    footer_->update();
}

int TDBGridEh::AddColumn(const QString& fieldName, const QString& caption, int width) {
    const int column = ColumnCount();
    ++programmaticLayout_;
    model_->BeginInsertColumn(column);
    TColumnEh added;
    added.FieldName = fieldName;
    added.Title.Caption = caption;
    columns_.push_back(added);
    const TADOQuery* dataSet = boundDataSet_;
    fieldOf_.push_back(dataSet && !fieldName.isEmpty() ? dataSet->FindField(fieldName) : -1);
    footerCache_.emplace_back();
    hiddenWidths_.push_back(width);
    model_->EndInsertColumn();
    titles_->resizeSection(column, width);
    --programmaticLayout_;
    updateGeometries();
    return column;
}

int TDBGridEh::ColumnWidth(int index) const {
    if (titles_->isSectionHidden(index))
        return hiddenWidths_[static_cast<size_t>(index)];
    return titles_->sectionSize(index);
}

void TDBGridEh::SetColumnWidth(int index, int width) {
    ++programmaticLayout_;
    hiddenWidths_[static_cast<size_t>(index)] = width;
    titles_->resizeSection(index, width);
    --programmaticLayout_;
}

bool TDBGridEh::ColumnVisible(int index) const {
    return !titles_->isSectionHidden(index);
}

void TDBGridEh::SetColumnVisible(int index, bool visible) {
    ++programmaticLayout_;
    if (!visible && ColumnVisible(index))
        hiddenWidths_[static_cast<size_t>(index)] = titles_->sectionSize(index);
    titles_->setSectionHidden(index, !visible);
    --programmaticLayout_;
    footer_->update();
}

QList<int> TDBGridEh::ColumnsInDisplayOrder() const {
    QList<int> order;
    for (int visual = 0; visual < titles_->count(); ++visual)
        order.append(titles_->logicalIndex(visual));
    return order;
}

void TDBGridEh::ColumnsChanged() {
    ResolveFields();
    model_->TitlesChanged();
    titles_->viewport()->update();
    viewport()->update();
    footer_->update();
    updateGeometries();
}

QString TDBGridEh::CellText(int row, int column) const {
    const QVariant value = CellValue(row, column);
    if (value.isNull())
        return {};
    const QString& format = Column(column).DisplayFormat;
    if (!format.isEmpty() && IsNumericVariant(value))
        return FormatFloat(format, value.toDouble());
    return VariantToText(value);
}

QString TDBGridEh::FooterText(int column) const {
    if (column < 0 || column >= ColumnCount())
        return {};
    std::optional<QString>& cached = footerCache_[static_cast<size_t>(column)];
    if (cached)
        return *cached;
    const TColumnFooterEh& footer = Column(column).Footer;
    const TADOQuery* dataSet = boundDataSet_;
    QString text;
    switch (footer.ValueType) {
    case TFooterValueType::fvtStaticText:
        text = footer.Value;
        break;
    case TFooterValueType::fvtCount:
        if (sumListActive_ && dataSet && dataSet->Active()) {
            const int count = dataSet->RecordCount();
            text = footer.DisplayFormat.isEmpty() ? QString::number(count)
                                                  : FormatFloat(footer.DisplayFormat, count);
        }
        break;
    case TFooterValueType::fvtSum: {
        const int field = FieldOf(column);
        if (sumListActive_ && dataSet && dataSet->Active() && field >= 0)
            text = FormatFloat(footer.DisplayFormat, dataSet->Sum(field));
        break;
    }
    case TFooterValueType::fvtNon:
        break;
    }
    cached = text;
    return text;
}

QString TDBGridEh::TitleText(int column) const {
    return TitleLines(Column(column).Title.Caption, useMultiTitle_).join(QLatin1Char(' '));
}

void TDBGridEh::SetFixedColor(TColor color) {
    fixedColor_ = color;
    UpdateLook();
}

void TDBGridEh::SetFooterColor(TColor color) {
    footerColor_ = color;
    footer_->update();
}

void TDBGridEh::SetFlat(bool flat) {
    flat_ = flat;
    UpdateLook();
}

void TDBGridEh::SetCtl3D(bool ctl3D) {
    ctl3D_ = ctl3D;
    UpdateLook();
}

void TDBGridEh::SetUseMultiTitle(bool on) {
    useMultiTitle_ = on;
    ColumnsChanged();
}

void TDBGridEh::SetHasRowNO(bool on) {
    hasRowNO_ = on;
    UpdateLook();
}

void TDBGridEh::SetRowHeight(int height) {
    rowHeight_ = std::max(height, 1);
    UpdateLook();
}

void TDBGridEh::SetFooterRowCount(int count) {
    footerRowCount_ = std::max(count, 0);
    updateGeometries();
    footer_->update();
}

void TDBGridEh::SetSumListActive(bool active) {
    sumListActive_ = active;
    footerCache_.assign(columns_.size(), std::nullopt);
    footer_->update();
}

void TDBGridEh::UpdateLook() {
    if (ctl3D_) {
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Sunken);
    } else {
        setFrameShape(QFrame::Box);
        setFrameShadow(QFrame::Plain);
    }
    indicator_->setDefaultSectionSize(rowHeight_);
    titles_->viewport()->update();
    indicator_->viewport()->update();
    viewport()->update();
    footer_->update();
    updateGeometries();
}

int TDBGridEh::FooterHeight() const {
    return footerRowCount_ * rowHeight_;
}

void TDBGridEh::updateGeometries() {
    QTableView::updateGeometries();
    const int height = FooterHeight();
    QMargins margins = viewportMargins();
    if (margins.bottom() != height) {
        margins.setBottom(height);
        setViewportMargins(margins);
    }
    footer_->setVisible(height > 0);
    if (height > 0) {
        const QRect area = viewport()->geometry();
        const int left = indicator_->isHidden() ? 0 : indicator_->width();
        footer_->setGeometry(area.left() - left, area.bottom() + 1, area.width() + left, height);
        footer_->update();
    }
}

bool TDBGridEh::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && qobject_cast<QAbstractButton*>(watched)) {
        auto* corner = static_cast<QWidget*>(watched);
        QPainter painter(corner);
        DrawFixedCell(&painter, corner->rect(), ColorFromTColor(fixedColor_), flat_);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void TDBGridEh::TitleClicked(int column) {
    if (column < 0 || column >= ColumnCount() || !Column(column).Title.TitleButton ||
        !OnTitleBtnClick)
        return;
    OnTitleBtnClick(this, column);
}

void TDBGridEh::SortCurrentColumn() {
    if (currentIndex().isValid())
        TitleClicked(currentIndex().column());
}

void TDBGridEh::SetPopupMenu(QMenu* menu) {
    popupMenu_ = menu;
}

void TDBGridEh::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = popupMenu_;
    if (!menu) {
        if (!ownMenu_)
            ownMenu_ = new QMenu(this);
        menu = ownMenu_;
    }
    if (!menu->actions().contains(ownActions_.first())) {
        if (!menu->isEmpty())
            menu->addSeparator();
        menu->addActions(ownActions_);
    }
    const QModelIndex current = currentIndex();
    ownActions_[1]->setEnabled(current.isValid() && Column(current.column()).Title.TitleButton &&
                               OnTitleBtnClick);
    const QPoint position = event->reason() == QContextMenuEvent::Mouse || !current.isValid()
                                ? event->globalPos()
                                : viewport()->mapToGlobal(visualRect(current).center());
    menu->exec(position);
}

void TDBGridEh::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        Guard([&] { CopySelection(); });
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TDBGridEh::UserResizedOrMoved() {
    footer_->update();
    if (programmaticLayout_ == 0)
        userLayout_ = CurrentLayout();
}

TGridLayout TDBGridEh::CurrentLayout() const {
    TGridLayout layout;
    for (int column : ColumnsInDisplayOrder())
        layout.append({Column(column).FieldName, ColumnWidth(column)});
    return layout;
}

void TDBGridEh::ApplyLayout(const TGridLayout& layout) {
    ++programmaticLayout_;
    QList<int> order;
    std::vector<bool> placed(columns_.size(), false);
    for (const TGridLayoutItem& item : layout) {
        if (item.FieldName.trimmed().isEmpty())
            continue;
        for (int column = 0; column < ColumnCount(); ++column) {
            if (!placed[static_cast<size_t>(column)] &&
                Column(column).FieldName.compare(item.FieldName.trimmed(), Qt::CaseInsensitive) ==
                    0) {
                placed[static_cast<size_t>(column)] = true;
                order.append(column);
                if (item.Width > 0)
                    SetColumnWidth(column, item.Width);
                break;
            }
        }
    }
    for (int column : ColumnsInDisplayOrder()) {
        if (!placed[static_cast<size_t>(column)])
            order.append(column);
    }
    for (int visual = 0; visual < order.size(); ++visual) {
        const int from = titles_->visualIndex(order[visual]);
        if (from != visual)
            titles_->moveSection(from, visual);
    }
    --programmaticLayout_;
    footer_->update();
}

void TDBGridEh::SetUserLayout(const TGridLayout& layout) {
    userLayout_ = layout;
    ApplyLayout(layout);
}

QString TDBGridEh::SelectionText() const {
    const QItemSelection selection = selectionModel()->selection();
    std::vector<bool> rowSelected(static_cast<size_t>(model_->rowCount()), false);
    std::vector<bool> columnSelected(columns_.size(), false);
    bool any = false;
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rowSelected[static_cast<size_t>(row)] = true;
        for (int column = range.left(); column <= range.right(); ++column)
            columnSelected[static_cast<size_t>(column)] = true;
        any = any || range.isValid();
    }
    if (!any) {
        const QModelIndex current = currentIndex();
        if (!current.isValid())
            return {};
        rowSelected[static_cast<size_t>(current.row())] = true;
        columnSelected[static_cast<size_t>(current.column())] = true;
    }
    QList<int> columns;
    for (int column : ColumnsInDisplayOrder()) {
        if (columnSelected[static_cast<size_t>(column)] && ColumnVisible(column))
            columns.append(column);
    }
    if (columns.isEmpty())
        return {};
    const QChar tab(QLatin1Char('\t'));
    QString text;
    QStringList cells;
    for (int column : columns)
        cells.append(QuoteField(TitleText(column), tab));
    text += cells.join(tab) + QLatin1Char('\n');
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (!rowSelected[static_cast<size_t>(row)])
            continue;
        cells.clear();
        for (int column : columns) {
            const bool selected = !any || selectionModel()->isSelected(model_->index(row, column));
            cells.append(selected ? QuoteField(CellText(row, column), tab) : QString());
        }
        text += cells.join(tab) + QLatin1Char('\n');
    }
    return text;
}

void TDBGridEh::CopySelection() const {
    const QString text = SelectionText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

bool TDBGridEh::ExportToCsv(const QString& fileName, QString* error) const {
    QList<int> columns;
    for (int column : ColumnsInDisplayOrder()) {
        if (ColumnVisible(column))
            columns.append(column);
    }
    const QChar comma(QLatin1Char(','));
    const QString lineEnd = QStringLiteral("\r\n");
    auto line = [&](const std::function<QString(int)>& cell) {
        QStringList cells;
        for (int column : columns)
            cells.append(QuoteField(cell(column), comma));
        return cells.join(comma) + lineEnd;
    };

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write("\xEF\xBB\xBF");
    file.write(line([this](int column) { return TitleText(column); }).toUtf8());
    for (int row = 0; row < model_->rowCount(); ++row)
        file.write(line([this, row](int column) { return CellText(row, column); }).toUtf8());
    if (footerRowCount_ > 0)
        file.write(line([this](int column) { return FooterText(column); }).toUtf8());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void TDBGridEh::ExportWithDialog() {
    QString name = window()->windowTitle().trimmed();
    if (name.isEmpty())
        name = QStringLiteral("列表");
    QString fileName = QFileDialog::getSaveFileName(
        this, QStringLiteral("导出到CSV文件"), QDir::home().filePath(name + QStringLiteral(".csv")),
        QStringLiteral("CSV 文件 (*.csv)"));
    if (fileName.isEmpty())
        return;
    if (!fileName.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".csv");
    QString error;
    if (!ExportToCsv(fileName, &error))
        ShowMessage(QStringLiteral("导出文件失败：") + error);
}
