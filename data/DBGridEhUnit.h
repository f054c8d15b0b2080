#pragma once

#include "data/AdoQueryUnit.h"

#include <QColor>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <optional>
#include <vector>

class TDBGridEhModel;
class TDBGridEhHeader;
class TDBGridEhFooter;

// A colour as the stored settings write it: 0x00BBGGRR.
using TColor = quint32;
QColor ColorFromTColor(TColor color);

enum class TSortMarkerEh { smNoneEh, smDownEh, smUpEh };
enum class TFooterValueType { fvtNon, fvtSum, fvtCount, fvtStaticText };

struct TColumnTitleEh {
    // With UseMultiTitle, "|" starts another line.
    QString Caption;
    bool TitleButton = false;
    TSortMarkerEh SortMarker = TSortMarkerEh::smNoneEh;
};

struct TColumnFooterEh {
    TFooterValueType ValueType = TFooterValueType::fvtNon;
    QString Value; // the fixed text
    QString DisplayFormat;
};

// One grid column. Its width, place and visibility live in the grid's title row.
struct TColumnEh {
    QString FieldName;
    TColumnTitleEh Title;
    QString DisplayFormat;
    TColumnFooterEh Footer;
};

struct TGridLayoutItem {
    QString FieldName;
    int Width = 0;
};
// Columns in display order.
using TGridLayout = QList<TGridLayoutItem>;

// A read-only data grid over the data set of a data source: columns named by field, title-click
// sorting through OnTitleBtnClick, sort markers, a footer row of sums, counts and fixed texts
// that follows the columns, row numbers, display formats for numbers, multi-line titles. Ctrl+C
// copies the selected cells with their titles; the context menu adds copy, sort by the current
// column and export to CSV after the owner's own pop-up menu.
class TDBGridEh : public QTableView {
    Q_OBJECT
public:
    explicit TDBGridEh(QWidget* parent = nullptr);
    ~TDBGridEh() override;

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* dataSource);
    TADOQuery* DataSet() const;

    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    TColumnEh& Column(int index) { return columns_[static_cast<size_t>(index)]; }
    const TColumnEh& Column(int index) const { return columns_[static_cast<size_t>(index)]; }
    // The first column showing the field (names compared without regard to case); -1 if none.
    int FindColumn(const QString& fieldName) const;
    void ClearColumns();
    int AddColumn(const QString& fieldName, const QString& caption, int width);
    int ColumnWidth(int index) const;
    void SetColumnWidth(int index, int width);
    bool ColumnVisible(int index) const;
    void SetColumnVisible(int index, bool visible);
    // Column indexes in the order the user sees them.
    QList<int> ColumnsInDisplayOrder() const;
    // To be called after changing titles, formats, footers or markers of columns.
    void ColumnsChanged();

    // The cell as shown: the display format applied to numbers.
    QString CellText(int row, int column) const;
    QString FooterText(int column) const;
    // The title's lines as shown, joined with blanks.
    QString TitleText(int column) const;

    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor color);
    TColor FooterColor() const { return footerColor_; }
    void SetFooterColor(TColor color);
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool ctl3D);
    bool UseMultiTitle() const { return useMultiTitle_; }
    void SetUseMultiTitle(bool on);
    bool HasRowNO() const { return hasRowNO_; }
    void SetHasRowNO(bool on);
    int RowHeight() const { return rowHeight_; }
    void SetRowHeight(int height);
    // Cells are never edited in place; these keep what the owner asked for, and the window's key
    // handling reads ReadOnly.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool EditingOption() const { return editingOption_; }
    void SetEditingOption(bool on) { editingOption_ = on; }
    int FooterRowCount() const { return footerRowCount_; }
    void SetFooterRowCount(int count);
    bool SumListActive() const { return sumListActive_; }
    void SetSumListActive(bool active);

    // Called with the column index when a title that is a button is clicked.
    std::function<void(TDBGridEh*, int)> OnTitleBtnClick;
    // The owner's pop-up menu; the grid's own items are added after its items.
    void SetPopupMenu(QMenu* menu);
    QMenu* PopupMenu() const { return popupMenu_; }

    // The selected cells, with a title line, tab-separated as spreadsheets paste them.
    QString SelectionText() const;
    void CopySelection() const;
    // Writes every row in the current order, the visible columns in display order with their
    // titles, as shown, and the footer row, as UTF-8 CSV with a byte-order mark. On failure
    // returns false with the reason.
    bool ExportToCsv(const QString& fileName, QString* error) const;

    TGridLayout CurrentLayout() const;
    // Puts the named columns first, in the layout's order and with its widths; others follow.
    void ApplyLayout(const TGridLayout& layout);
    // The layout the user chose (restored from the settings or made by dragging); it is applied
    // again whenever the columns are rebuilt.
    const std::optional<TGridLayout>& UserLayout() const { return userLayout_; }
    void SetUserLayout(const TGridLayout& layout);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TDBGridEhModel;

    void BindDataSet();
    void ResolveFields();
    void DataSetScrolled();
    void TitleClicked(int column);
    void ExportWithDialog();
    void SortCurrentColumn();
    void UserResizedOrMoved();
    void UpdateLook();
    int FooterHeight() const;
    int FieldOf(int column) const;
    QVariant CellValue(int row, int column) const;

    TDBGridEhModel* model_;
    TDBGridEhHeader* titles_;
    TDBGridEhHeader* indicator_;
    TDBGridEhFooter* footer_;
    QPointer<TDataSource> dataSource_;
    QPointer<TADOQuery> boundDataSet_;
    QList<QMetaObject::Connection> dataLinks_;
    QMetaObject::Connection dataSourceLink_;
    QPointer<QMenu> popupMenu_;
    QMenu* ownMenu_ = nullptr;
    QList<QAction*> ownActions_;

    std::vector<TColumnEh> columns_;
    std::vector<int> fieldOf_;
    // A hidden column keeps the width it had when shown.
    std::vector<int> hiddenWidths_;
    mutable std::vector<std::optional<QString>> footerCache_;
    std::optional<TGridLayout> userLayout_;
    int programmaticLayout_ = 0;

    TColor fixedColor_ = 0x00F0F0F0;
    TColor footerColor_ = 0x00FFFFFF;
    bool flat_ = false;
    bool ctl3D_ = true;
    bool useMultiTitle_ = false;
    bool hasRowNO_ = false;
    int rowHeight_ = 20;
    bool readOnly_ = false;
    bool editingOption_ = true;
    int footerRowCount_ = 0;
    bool sumListActive_ = false;
};
