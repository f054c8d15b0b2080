#pragma once

#include <QString>
#include <QStringList>

// The list statements of the customer, memo and plan windows and the customer code query,
// written exactly as the program sends them; shared by the translator's tests and the engine
// benchmark.
namespace list_statements {

QString CustomerSelect();
QString CustomerOrder();
QString CustomerCode();
QString MemoSelect();
QString MemoOrder();
QString PlanSelect();
QString PlanOrder();

// The nine where parts as a fresh query wrapper holds them.
QStringList DefaultWhereParts();
// The statement a list binding sends: select text, the where parts that are not empty, order.
QString AssembleStatement(const QString& select, const QStringList& whereParts,
                          const QString& order);

} // namespace list_statements
