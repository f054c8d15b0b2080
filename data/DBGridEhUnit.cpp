#include "data/DBGridEhUnit.h"

#include "data/DBGridEhExportUnit.h"
#include "data/DBGridEhFooterUnit.h"
#include "data/DBGridEhHeaderUnit.h"
#include "data/DBGridEhModelUnit.h"
#include "data/FormatFloatUnit.h"
#include "data/GridPrintJobUnit.h"
#include "shell/core/MessageService.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

QColor ColorFromTColor(TColor color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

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
    auto* printSeparator = new QAction(this);
    printSeparator->setSeparator(true);
    auto* preview = new QAction(QStringLiteral("打印预览…"), this);
    connect(preview, &QAction::triggered, this, [this] { Guard([&] { PreviewGrid(this); }); });
    auto* print = new QAction(QStringLiteral("打印…"), this);
    connect(print, &QAction::triggered, this, [this] { Guard([&] { PrintGrid(this); }); });
    auto* pdf = new QAction(QStringLiteral("导出PDF…"), this);
    connect(pdf, &QAction::triggered, this, [this] { Guard([&] { ExportGridPdf(this); }); });
    ownActions_ = {copy, sort, exportCsv, printSeparator, preview, print, pdf};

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
    return TDBGridEhExporter(*this).SelectionText();
}

void TDBGridEh::CopySelection() const {
    const QString text = SelectionText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

bool TDBGridEh::ExportToCsv(const QString& fileName, QString* error) const {
    return TDBGridEhExporter(*this).ExportToCsv(fileName, error);
}

void TDBGridEh::ExportWithDialog() {
    const QString fileName = TDBGridEhExporter(*this).AskFileName(
        QStringLiteral("导出到CSV文件"), QStringLiteral(".csv"),
        QStringLiteral("CSV 文件 (*.csv)"));
    if (fileName.isEmpty())
        return;
    QString error;
    if (!ExportToCsv(fileName, &error))
        ShowMessage(QStringLiteral("导出文件失败：") + error);
}
