#include "bench/BenchStatements.h"

#include "tests/support/ListStatements.h"

#include <QStringList>

namespace bench_statements {
namespace {

QStringList WhereParts(int index, const QString& part) {
    QStringList parts = list_statements::DefaultWhereParts();
    parts[index] = part;
    return parts;
}

} // namespace

QString CustomerListStatement() {
    return list_statements::AssembleStatement(list_statements::CustomerSelect(),
                                              WhereParts(0, QStringLiteral("and(")),
                                              list_statements::CustomerOrder());
}

QString MemoListStatement(const QString& defined1) {
    return list_statements::AssembleStatement(
        list_statements::MemoSelect(), WhereParts(3, defined1), list_statements::MemoOrder());
}

QString PlanListStatement() {
    QStringList parts = WhereParts(
        3, QStringLiteral("and ((dPlanDate>=CONVERT(CHAR(10),dateadd(day,-31,getdate()),120))and "
                          "(dPlanDate<=CONVERT(CHAR(10),dateadd(day,31,getdate()),120)))"));
    parts[1] = QStringLiteral("(bFinished='未完成')");
    return list_statements::AssembleStatement(list_statements::PlanSelect(), parts,
                                              list_statements::PlanOrder());
}

} // namespace bench_statements
