#pragma once

#include <QList>
#include <QMetaType>
#include <QSqlResult>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <vector>

struct pg_result;

// The rows of a T-SQL batch run by the QKELVOPG driver, as Qt reads them.
namespace kelvo::engine::pg {

class PgDriver;

// The form every datetime travels in.
inline constexpr char kDateTimeFormat[] = "yyyy-MM-dd HH:mm:ss.zzz";

// The rows stay as the server sent them; a value becomes a QVariant when it is read, so that a
// large list is not held twice.
struct PgRowSet {
    bool hasRows = false;
    QStringList names;
    QList<QMetaType> types;
    std::shared_ptr<pg_result> result;
    int rowCount = 0;
    qint64 rowsAffected = -1;

    QVariant Value(int row, int column) const;
};

class PgResult : public QSqlResult {
public:
    explicit PgResult(const PgDriver* driver);

protected:
    bool reset(const QString& query) override;
    bool prepare(const QString& query) override;
    bool exec() override;
    QVariant data(int column) override;
    bool isNull(int column) override;
    bool fetch(int row) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;
    QVariant lastInsertId() const override;
    bool nextResult() override;

private:
    bool Execute(const QString& batch, const QVariantList& values);
    const PgRowSet* Current() const;

    QString prepared_;
    std::vector<PgRowSet> sets_;
    size_t current_ = 0;
};

} // namespace kelvo::engine::pg
