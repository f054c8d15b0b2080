#pragma once

#include <QList>
#include <QMetaType>
#include <QSqlResult>
#include <QStringList>
#include <QVariantList>

#include <vector>

// The rows of a T-SQL batch run by the QKELVOPG driver, as Qt reads them.
namespace kelvo::engine::pg {

class PgDriver;

struct PgRowSet {
    bool hasRows = false;
    QStringList names;
    QList<QMetaType> types;
    std::vector<QVariantList> rows;
    qint64 rowsAffected = -1;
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
