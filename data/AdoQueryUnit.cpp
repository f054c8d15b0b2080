#include "data/AdoQueryUnit.h"

#include "data/FormatFloatUnit.h"

#include <QCollator>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace {

bool IsDateVariant(const QVariant& value) {
    const int id = value.metaType().id();
    return id == QMetaType::QDate || id == QMetaType::QDateTime;
}

// Text order for people reading Chinese: pinyin order, letters without regard to case.
QCollator& TextCollator() {
    static QCollator collator = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::China));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

QString UnquoteName(const QString& name) {
    const QString n = name.trimmed();
    if (n.size() >= 2 && n.front() == QLatin1Char('[') && n.back() == QLatin1Char(']'))
        return n.mid(1, n.size() - 2);
    return n;
}

} // namespace

// The values of one field, in result order, kept by type: numbers and dates as 8 bytes, texts
// in one buffer, so the rows take little more than their values; a field whose values are of
// more than one type keeps them as they came.
class TFieldValues {
public:
    void Append(const QVariant& value) {
        if (value.isNull() && kind_ != Kind::Variant) {
            nulls_.push_back(true);
            if (kind_ != Kind::Unknown)
                AppendDefault();
            return;
        }
        const Kind kind = KindOf(value);
        if (kind_ == Kind::Unknown && kind != Kind::Variant)
            Start(kind, value.metaType());
        else if (kind_ != Kind::Variant && (kind != kind_ || value.metaType() != type_))
            ToVariants();
        nulls_.push_back(value.isNull());
        switch (kind_) {
        case Kind::Integer:
            integers_.push_back(ToInteger(value));
            break;
        case Kind::Float:
            floats_.push_back(value.toDouble());
            break;
        case Kind::DateTime:
            integers_.push_back(ToPackedDate(value));
            break;
        case Kind::Text: {
            const QString text = value.toString();
            text_.insert(text_.end(), reinterpret_cast<const char16_t*>(text.utf16()),
                         reinterpret_cast<const char16_t*>(text.utf16()) + text.size());
            ends_.push_back(static_cast<qsizetype>(text_.size()));
            break;
        }
        case Kind::Unknown:
        case Kind::Variant:
            variants_.push_back(value);
            break;
        }
    }

    void Shrink() {
        integers_.shrink_to_fit();
        floats_.shrink_to_fit();
        text_.shrink_to_fit();
        ends_.shrink_to_fit();
        variants_.shrink_to_fit();
    }

    size_t Size() const { return nulls_.size(); }

    // The sum as TField::AsFloat reads each value; NULLs count nothing.
    double Sum() const {
        double sum = 0;
        for (size_t row = 0; row < nulls_.size(); ++row) {
            if (nulls_[row])
                continue;
            if (kind_ == Kind::Integer)
                sum += type_.id() == QMetaType::ULongLong
                           ? static_cast<double>(static_cast<quint64>(integers_[row]))
                           : static_cast<double>(integers_[row]);
            else if (kind_ == Kind::Float)
                sum += floats_[row];
            else
                sum += TField(QString(), At(row)).AsFloat();
        }
        return sum;
    }
    bool IsNull(size_t row) const { return nulls_[row]; }

    QVariant At(size_t row) const {
        if (kind_ == Kind::Variant)
            return variants_[row];
        if (nulls_[row])
            return kind_ == Kind::Unknown ? QVariant() : QVariant(type_);
        switch (kind_) {
        case Kind::Integer:
            return FromInteger(integers_[row]);
        case Kind::Float:
            return floats_[row];
        case Kind::DateTime:
            return FromPackedDate(integers_[row]);
        case Kind::Text: {
            const qsizetype begin = row == 0 ? 0 : ends_[row - 1];
            return QString(reinterpret_cast<const QChar*>(text_.data() + begin),
                           ends_[row] - begin);
        }
        case Kind::Unknown:
        case Kind::Variant:
            break;
        }
        return {};
    }

private:
    enum class Kind { Unknown, Integer, Float, DateTime, Text, Variant };

    static Kind KindOf(const QVariant& value) {
        switch (value.metaType().id()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return Kind::Integer;
        case QMetaType::Double:
            return Kind::Float;
        case QMetaType::QDate:
            return Kind::DateTime;
        case QMetaType::QDateTime:
            return value.toDateTime().isValid() && value.toDateTime().timeSpec() == Qt::LocalTime
                       ? Kind::DateTime
                       : Kind::Variant;
        case QMetaType::QString:
            return Kind::Text;
        default:
            return Kind::Variant;
        }
    }

    static constexpr qint64 kDayMs = 86400000;

    static qint64 ToInteger(const QVariant& value) {
        return value.metaType().id() == QMetaType::ULongLong
                   ? static_cast<qint64>(value.toULongLong())
                   : value.toLongLong();
    }
    QVariant FromInteger(qint64 value) const {
        switch (type_.id()) {
        case QMetaType::Bool:
            return value != 0;
        case QMetaType::Int:
            return static_cast<int>(value);
        case QMetaType::UInt:
            return static_cast<uint>(value);
        case QMetaType::ULongLong:
            return static_cast<qulonglong>(value);
        default:
            return static_cast<qlonglong>(value);
        }
    }
    qint64 ToPackedDate(const QVariant& value) const {
        if (type_.id() == QMetaType::QDate)
            return value.toDate().toJulianDay() * kDayMs;
        const QDateTime dt = value.toDateTime();
        return dt.date().toJulianDay() * kDayMs + dt.time().msecsSinceStartOfDay();
    }
    QVariant FromPackedDate(qint64 packed) const {
        const QDate date = QDate::fromJulianDay(packed / kDayMs);
        if (type_.id() == QMetaType::QDate)
            return date;
        return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(packed % kDayMs)));
    }

    void AppendDefault() {
        switch (kind_) {
        case Kind::Integer:
        case Kind::DateTime:
            integers_.push_back(0);
            break;
        case Kind::Float:
            floats_.push_back(0);
            break;
        case Kind::Text:
            ends_.push_back(static_cast<qsizetype>(text_.size()));
            break;
        case Kind::Unknown:
        case Kind::Variant:
            break;
        }
    }

    // The first value decides the type; the NULLs before it get their slots.
    void Start(Kind kind, QMetaType type) {
        kind_ = kind;
        type_ = type;
        for (size_t i = 0; i < nulls_.size(); ++i)
            AppendDefault();
    }

    void ToVariants() {
        std::vector<QVariant> variants;
        variants.reserve(nulls_.size() + 1);
        for (size_t row = 0; row < nulls_.size(); ++row)
            variants.push_back(At(row));
        variants_ = std::move(variants);
        std::vector<qint64>().swap(integers_);
        std::vector<double>().swap(floats_);
        std::vector<char16_t>().swap(text_);
        std::vector<qsizetype>().swap(ends_);
        kind_ = Kind::Variant;
    }

    Kind kind_ = Kind::Unknown;
    QMetaType type_;
    std::vector<bool> nulls_;
    std::vector<qint64> integers_;
    std::vector<double> floats_;
    std::vector<char16_t> text_;
    std::vector<qsizetype> ends_;
    std::vector<QVariant> variants_;
};

namespace {

// The sort key of one field for every result row.
class TSortColumn {
public:
    TSortColumn(const TFieldValues& values, bool descending) : descending_(descending) {
        const size_t rows = values.Size();
        bool numeric = true;
        bool dates = true;
        for (size_t r = 0; r < rows && (numeric || dates); ++r) {
            if (values.IsNull(r))
                continue;
            const QVariant v = values.At(r);
            numeric = numeric && IsNumericVariant(v);
            dates = dates && IsDateVariant(v);
        }
        null_.resize(rows);
        if (numeric || dates) {
            numbers_.resize(rows);
            for (size_t r = 0; r < rows; ++r) {
                null_[r] = values.IsNull(r);
                if (null_[r])
                    continue;
                const QVariant v = values.At(r);
                numbers_[r] =
                    dates ? static_cast<double>(v.toDateTime().toMSecsSinceEpoch()) : v.toDouble();
            }
        } else {
            QCollator& collator = TextCollator();
            texts_.reserve(rows);
            for (size_t r = 0; r < rows; ++r) {
                null_[r] = values.IsNull(r);
                texts_.push_back(
                    collator.sortKey(null_[r] ? QString() : VariantToText(values.At(r))));
            }
        }
    }

    bool Descending() const { return descending_; }

    // Negative, zero or positive as row a sorts before, with or after row b ascending.
    int Compare(int a, int b) const {
        const bool nullA = null_[static_cast<size_t>(a)];
        const bool nullB = null_[static_cast<size_t>(b)];
        if (nullA || nullB)
            return int(nullB) - int(nullA);
        if (!numbers_.empty()) {
            const double x = numbers_[static_cast<size_t>(a)];
            const double y = numbers_[static_cast<size_t>(b)];
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        return texts_[static_cast<size_t>(a)].compare(texts_[static_cast<size_t>(b)]);
    }

private:
    bool descending_;
    std::vector<char> null_;
    std::vector<double> numbers_;
    std::vector<QCollatorSortKey> texts_;
};

} // namespace

QString VariantToText(const QVariant& value) {
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return FormatFloat(QString(), value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

bool IsNumericVariant(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

int TField::AsInteger() const {
    if (value_.isNull())
        return 0;
    if (IsNumericVariant(value_))
        return static_cast<int>(std::llround(value_.toDouble()));
    bool ok = false;
    const int number = value_.toString().trimmed().toInt(&ok);
    return ok ? number : 0;
}

double TField::AsFloat() const {
    if (value_.isNull())
        return 0;
    if (IsNumericVariant(value_))
        return value_.toDouble();
    bool ok = false;
    const double number = value_.toString().trimmed().toDouble(&ok);
    return ok ? number : 0;
}

bool TField::AsBoolean() const {
    if (value_.isNull())
        return false;
    if (IsNumericVariant(value_))
        return value_.toDouble() != 0;
    const QString text = value_.toString().trimmed();
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || (text.toDouble() != 0);
}

QDateTime TField::AsDateTime() const {
    if (value_.isNull())
        return {};
    if (IsDateVariant(value_))
        return value_.toDateTime();
    const QString text = value_.toString().trimmed();
    for (const char* format :
         {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    return {};
}

TADOQuery::TADOQuery(TADOConnection* connection, QObject* parent)
    : QAbstractTableModel(parent), connection_(connection) {}

TADOQuery::~TADOQuery() = default;

void TADOQuery::SetConnection(TADOConnection* connection) {
    Close();
    connection_ = connection;
}

void TADOQuery::SetParameter(const QString& name, const QVariant& value) {
    parameters_.insert(name, value);
}

QSqlQuery TADOQuery::Execute() {
    if (!connection_)
        throw EDatabaseError(QStringLiteral("查询没有指定数据库连接"));
    // Like ADO, a query on a closed connection opens it with its connection string.
    if (!connection_->Connected())
        connection_->Open();
    QSqlQuery query(connection_->Database());
    query.setForwardOnly(true);
    const QString text = CommandText();
    bool ok = false;
    if (parameters_.isEmpty()) {
        ok = query.exec(text);
    } else {
        ok = query.prepare(text);
        if (ok) {
            for (auto it = parameters_.cbegin(); it != parameters_.cend(); ++it)
                query.bindValue(QLatin1Char(':') + it.key(), it.value());
            ok = query.exec();
        }
    }
    if (!ok) {
        const QString message = query.lastError().text();
        throw EDatabaseError(message.isEmpty() ? QStringLiteral("语句执行失败") : message);
    }
    return query;
}

void TADOQuery::Open() {
    Close();
    QSqlQuery query = Execute();
    const QSqlRecord record = query.record();
    const int fields = record.count();
    QStringList names;
    names.reserve(fields);
    for (int i = 0; i < fields; ++i)
        names.append(record.fieldName(i));

    std::vector<TFieldValues> values(static_cast<size_t>(fields));
    int rows = 0;
    while (query.next()) {
        for (int i = 0; i < fields; ++i)
            values[static_cast<size_t>(i)].Append(query.value(i));
        ++rows;
    }
    if (query.lastError().isValid())
        throw EDatabaseError(query.lastError().text());
    query.finish();
    for (TFieldValues& field : values)
        field.Shrink();

    beginResetModel();
    fieldNames_ = std::move(names);
    fields_ = std::move(values);
    order_.resize(static_cast<size_t>(rows));
    std::iota(order_.begin(), order_.end(), 0);
    sort_.clear();
    active_ = true;
    recNo_ = rows > 0 ? 0 : -1;
    bof_ = true;
    eof_ = rows == 0;
    endResetModel();
    Q_EMIT AfterOpen();
    Q_EMIT AfterScroll();
}

int TADOQuery::ExecSQL() {
    QSqlQuery query = Execute();
    const int affected = query.numRowsAffected();
    query.finish();
    return affected;
}

void TADOQuery::Close() {
    if (!active_)
        return;
    beginResetModel();
    active_ = false;
    fieldNames_.clear();
    std::vector<TFieldValues>().swap(fields_);
    std::vector<int>().swap(order_);
    sort_.clear();
    recNo_ = -1;
    bof_ = eof_ = true;
    endResetModel();
    Q_EMIT AfterClose();
}

int TADOQuery::FindField(const QString& fieldName) const {
    const QString name = UnquoteName(fieldName);
    for (int i = 0; i < fieldNames_.size(); ++i) {
        if (fieldNames_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TField TADOQuery::FieldByName(const QString& fieldName) const {
    if (!active_)
        throw EDatabaseError(QStringLiteral("数据集没有打开，无法读取字段 %1").arg(fieldName));
    const int field = FindField(fieldName);
    if (field < 0)
        throw EDatabaseError(QStringLiteral("找不到字段 %1").arg(fieldName));
    return Fields(field);
}

TField TADOQuery::Fields(int index) const {
    if (!active_)
        throw EDatabaseError(QStringLiteral("数据集没有打开"));
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(QStringLiteral("字段序号 %1 超出范围").arg(index));
    return TField(fieldNames_[index], Value(recNo_, index));
}

QVariant TADOQuery::Value(int row, int field) const {
    if (row < 0 || row >= RecordCount() || field < 0 || field >= FieldCount())
        return {};
    return fields_[static_cast<size_t>(field)].At(static_cast<size_t>(StorageRow(row)));
}

double TADOQuery::Sum(int field) const {
    if (field < 0 || field >= FieldCount())
        return 0;
    return fields_[static_cast<size_t>(field)].Sum();
}

void TADOQuery::ScrollTo(int row, bool force) {
    if (IsEmpty())
        return;
    row = std::clamp(row, 0, RecordCount() - 1);
    bof_ = eof_ = false;
    if (row == recNo_ && !force)
        return;
    recNo_ = row;
    Q_EMIT AfterScroll();
}

void TADOQuery::SetRecNo(int row) {
    ScrollTo(row, false);
}

void TADOQuery::First() {
    ScrollTo(0, false);
    bof_ = true;
    eof_ = IsEmpty();
}

void TADOQuery::Last() {
    ScrollTo(RecordCount() - 1, false);
    eof_ = true;
    bof_ = IsEmpty();
}

void TADOQuery::Next() {
    if (recNo_ + 1 >= RecordCount()) {
        eof_ = true;
        return;
    }
    ScrollTo(recNo_ + 1, false);
}

void TADOQuery::Prior() {
    if (recNo_ <= 0) {
        bof_ = true;
        return;
    }
    ScrollTo(recNo_ - 1, false);
}

void TADOQuery::SetSort(const QString& sort) {
    if (!active_)
        throw EDatabaseError(QStringLiteral("数据集没有打开，无法排序"));
    std::vector<TSortColumn> columns;
    for (const QString& part : sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList words = part.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        bool descending = false;
        if (words.size() > 1) {
            const QString direction = words.last().toUpper();
            if (direction == QLatin1String("DESC") || direction == QLatin1String("ASC")) {
                descending = direction == QLatin1String("DESC");
                words.removeLast();
            }
        }
        const QString name = words.join(QLatin1Char(' '));
        const int field = FindField(name);
        if (field < 0)
            throw EDatabaseError(QStringLiteral("找不到排序字段 %1").arg(name));
        columns.emplace_back(fields_[static_cast<size_t>(field)], descending);
    }

    const int current = recNo_ >= 0 ? StorageRow(recNo_) : -1;
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList persistent = persistentIndexList();
    std::vector<int> persistentRows;
    persistentRows.reserve(static_cast<size_t>(persistent.size()));
    for (const QModelIndex& index : persistent)
        persistentRows.push_back(StorageRow(index.row()));

    std::iota(order_.begin(), order_.end(), 0);
    if (!columns.empty()) {
        std::stable_sort(order_.begin(), order_.end(), [&columns](int a, int b) {
            for (const TSortColumn& column : columns) {
                const int c = column.Compare(a, b);
                if (c != 0)
                    return column.Descending() ? c > 0 : c < 0;
            }
            return false;
        });
    }
    sort_ = sort;

    std::vector<int> displayRow(order_.size());
    for (size_t i = 0; i < order_.size(); ++i)
        displayRow[static_cast<size_t>(order_[i])] = static_cast<int>(i);
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (qsizetype i = 0; i < persistent.size(); ++i)
        moved.append(index(displayRow[static_cast<size_t>(persistentRows[static_cast<size_t>(i)])],
                           persistent[i].column()));
    changePersistentIndexList(persistent, moved);
    if (current >= 0)
        recNo_ = displayRow[static_cast<size_t>(current)];
    Q_EMIT layoutChanged();
}

bool TADOQuery::Locate(const QString& fieldName, const QVariant& value) {
    if (!active_)
        return false;
    const int field = FindField(fieldName);
    if (field < 0)
        throw EDatabaseError(QStringLiteral("找不到字段 %1").arg(fieldName));
    const QString text = VariantToText(value);
    std::optional<double> number;
    if (IsNumericVariant(value)) {
        number = value.toDouble();
    } else {
        bool ok = false;
        const double parsed = text.trimmed().toDouble(&ok);
        if (ok)
            number = parsed;
    }
    for (int row = 0; row < RecordCount(); ++row) {
        const QVariant cell = Value(row, field);
        if (cell.isNull() != value.isNull())
            continue;
        const bool match =
            cell.isNull() || (IsNumericVariant(cell) && number
                                  ? cell.toDouble() == *number
                                  : VariantToText(cell).compare(text, Qt::CaseInsensitive) == 0);
        if (match) {
            SetRecNo(row);
            return true;
        }
    }
    return false;
}

int TADOQuery::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RecordCount();
}

int TADOQuery::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FieldCount();
}

QVariant TADOQuery::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const QVariant value = Value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return VariantToText(value);
    case Qt::EditRole:
        return value;
    case Qt::TextAlignmentRole:
        return IsNumericVariant(value) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TADOQuery::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < FieldCount() ? QVariant(fieldNames_[section]) : QVariant();
}

void TDataSource::SetDataSet(TADOQuery* dataSet) {
    if (dataSet_ == dataSet)
        return;
    for (const QMetaObject::Connection& link : std::as_const(links_))
        disconnect(link);
    links_.clear();
    dataSet_ = dataSet;
    if (dataSet) {
        links_.append(connect(dataSet, &TADOQuery::AfterClose, this, &TDataSource::DataChange));
        links_.append(connect(dataSet, &TADOQuery::AfterScroll, this, &TDataSource::DataChange));
        links_.append(
            connect(dataSet, &QAbstractItemModel::layoutChanged, this, &TDataSource::DataChange));
    }
    Q_EMIT DataSetChanged();
}
