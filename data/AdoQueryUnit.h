#pragma once

#include "data/AdoConnectionUnit.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <vector>

class QSqlQuery;
class TFieldValues;

// A value as the data layer shows it in text: empty for NULL, dates as "YYYY-MM-DD" (with the
// time when there is one), whole numbers without a fraction, True/False for flags.
QString VariantToText(const QVariant& value);

// True for the integer, floating and flag types.
bool IsNumericVariant(const QVariant& value);

// One field of the current row, read by value.
class TField {
public:
    TField(QString fieldName, QVariant value)
        : name_(std::move(fieldName)), value_(std::move(value)) {}

    const QString& FieldName() const { return name_; }
    const QVariant& Value() const { return value_; }
    bool IsNull() const { return value_.isNull(); }
    QString AsString() const { return VariantToText(value_); }
    // Numbers of a NULL or a text that is no number read as 0.
    int AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    // A NULL or a text that is no date reads as an invalid date-time.
    QDateTime AsDateTime() const;

private:
    QString name_;
    QVariant value_;
};

// A query with a static client cursor: opening fetches every row of the result and releases the
// server's cursor, so the rows can be sorted, located and read in any order afterwards. The model
// shows the rows in the current sort order and the fields in result order.
class TADOQuery : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TADOQuery(TADOConnection* connection = nullptr, QObject* parent = nullptr);
    ~TADOQuery() override;

    TADOConnection* Connection() const { return connection_; }
    // Closes the query first.
    void SetConnection(TADOConnection* connection);

    // The statement, line by line; the lines are sent joined with CR LF.
    QStringList SQL;
    QString CommandText() const { return SQL.join(QStringLiteral("\r\n")); }

    // Named parameters, written ":name" in the statement; kept until ClearParameters.
    void SetParameter(const QString& name, const QVariant& value);
    void ClearParameters() { parameters_.clear(); }
    bool HasParameter(const QString& name) const { return parameters_.contains(name); }

    // Runs the statement and fetches every row. Throws EDatabaseError with the server's message.
    void Open();
    // Runs the statement as a command; returns the number of rows it touched.
    int ExecSQL();
    void Close();
    bool Active() const { return active_; }

    int RecordCount() const { return static_cast<int>(order_.size()); }
    bool IsEmpty() const { return order_.empty(); }
    int FieldCount() const { return static_cast<int>(fieldNames_.size()); }
    const QStringList& FieldNames() const { return fieldNames_; }
    // Position of the field, names compared without regard to case; -1 when there is none.
    int FindField(const QString& fieldName) const;

    // The field of the current row. Throws EDatabaseError on a closed data set or an unknown name;
    // on an empty data set the value is NULL.
    TField FieldByName(const QString& fieldName) const;
    TField Fields(int index) const;
    // The value at a row in the current order; NULL outside the rows.
    QVariant Value(int row, int field) const;
    // The field over all rows, each value read as TField::AsFloat reads it.
    double Sum(int field) const;

    // Current row, 0-based, in the current order; -1 when there is no row.
    int RecNo() const { return recNo_; }
    // Moves to the row (clamped) and signals AfterScroll when the row changed.
    void SetRecNo(int row);
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }

    // Client-side sort, e.g. "cCusName ASC " or "a DESC, b": text in Chinese collation without
    // regard to case, numbers and dates by value, NULL first ascending; stable against the order
    // of the result. The empty text restores the result order. The current row stays on its
    // record. Throws EDatabaseError for an unknown field.
    QString Sort() const { return sort_; }
    void SetSort(const QString& sort);

    // Moves to the first row, in the current order, whose field equals the value: numbers by
    // value, everything else as text without regard to case. Returns false and stays put when no
    // row matches.
    bool Locate(const QString& fieldName, const QVariant& value);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void AfterOpen();
    void AfterClose();
    // The current row changed, or the data set was opened.
    void AfterScroll();

private:
    QSqlQuery Execute();
    int StorageRow(int row) const { return order_[static_cast<size_t>(row)]; }
    void ScrollTo(int row, bool force);

    TADOConnection* connection_ = nullptr;
    QHash<QString, QVariant> parameters_;

    bool active_ = false;
    QStringList fieldNames_;
    std::vector<TFieldValues> fields_; // in result order
    std::vector<int> order_;           // display row -> result row
    QString sort_;
    int recNo_ = -1;
    bool eof_ = true;
    bool bof_ = true;
};

// The link between a data set and the controls that show it.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* parent = nullptr) : QObject(parent) {}

    TADOQuery* DataSet() const { return dataSet_; }
    void SetDataSet(TADOQuery* dataSet);
    // Whether controls may start editing on their own.
    bool AutoEdit = true;

Q_SIGNALS:
    void DataSetChanged();
    // The data set was opened, closed, sorted or moved to another row.
    void DataChange();

private:
    QPointer<TADOQuery> dataSet_;
    QList<QMetaObject::Connection> links_;
};
