/*
 * Builds the benchmarked T-SQL list statements. Each takes the default where parts from
 * list_statements, replaces one or two slots, and reassembles them with that list's select and
 * order clauses. The twin functions return fixed fragments that callers concatenate. Both column
 * fragments end in ", ", so the computed columns go after them and before CustomerListTwinFrom.
 */
#include "bench/BenchStatements.h"

#include "tests/support/ListStatements.h"

#include <QStringList>

namespace bench_statements {
namespace {

// Returns a copy of the defaults, so each statement changes only its own slots. Callers use slots
// 0, 1 and 3, so the default list needs at least four entries.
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

// Same-named columns of customers and opportunities get _Cus and _BusOpp suffixes, so both values
// appear in one row. The trailing comma leaves this text incomplete on its own.
QString CustomerListTwinColumns() {
    return QStringLiteral(
        "SELECT c.AutoId AS AutoId_Cus, c.cCusCode, c.cCusFullName, c.cCusName, "
        "c.mForcastMoney AS mForcastMoney_Cus, c.cForcastMonth AS cForcastMonth_Cus, "
        "c.cCusState AS cCusState_Cus, c.cCusGrade AS cCusGrade_Cus, c.cCreatePsn, c.dCreateDate, "
        "c.cCusMemo AS cCusMemo_Cus, c.cCusAddRessMx, c.cCusMainPerson, c.cMainPersonZw, "
        "c.cCusPhone, "
        "c.cCusMobile, c.cCusFax, c.cCusEmail, c.cEntType, c.cCreaName, c.cLastName, "
        "c.cXsCusStatus, "
        "c.cSourcePerson, c.cUserStatus, c.iFzSalerId, c.cFzSalerName, c.iTelStaffId, "
        "c.cTelStaffName, "
        "c.iFwZrId, c.cFwZrName, c.iFwJyId, c.cFwJyName, c.cGradeName, c.cTelGrade, "
        "c.cFwGradeName, "
        "c.cIndustryCode, c.cIndustryName, b.AutoId AS AutoId_BusOpp, b.cBusOppCode, "
        "b.cBusOppState, "
        "b.cBusOppType, b.mForcastMoney AS mForcastMoney_BusOpp, "
        "b.cForcastMonth AS cForcastMonth_BusOpp, b.cBusOppMemo, "
        "b.cForcastTypeName AS cBusOppForcastTypeName, b.cCreatePsnCode AS cBusOppCreatePsnCode, "
        "u.cUserName AS cBusOppCreatePsnName, ");
}

// The opportunity's value wins only when an opportunity row joined. For state and type, its value
// must also be non-empty. For example, a customer without an opportunity keeps its own values, and
// an opportunity with an empty type shows the customer's grade.
QString CustomerListTwinMergedColumns() {
    return QStringLiteral(
        "CASE WHEN b.cBusOppCode IS NOT NULL THEN b.mForcastMoney ELSE c.mForcastMoney END "
        "AS mForcastMoney, "
        "CASE WHEN b.cBusOppCode IS NOT NULL THEN b.cForcastMonth ELSE c.cForcastMonth END "
        "AS cForcastMonth, "
        "CASE WHEN b.cBusOppCode IS NOT NULL AND b.cBusOppState <> '' THEN b.cBusOppState "
        "ELSE c.cCusState END AS cCusState, "
        "CASE WHEN b.cBusOppCode IS NOT NULL AND b.cBusOppType <> '' THEN b.cBusOppType "
        "ELSE c.cCusGrade END AS cCusGrade, ");
}

// The LEFT JOINs keep customers that have no opportunity, and a customer with two opportunities
// yields two rows. The memo subquery is grouped by customer, so it adds at most one date per
// customer and never multiplies rows.
QString CustomerListTwinFrom() {
    return QStringLiteral(
        "FROM Bs_Customer c "
        "LEFT JOIN CRM_BusinessOpportunity b ON c.cCusCode = b.cCusCode "
        "LEFT JOIN Bs_User u ON b.cCreatePsnCode = u.cUserCode "
        "LEFT JOIN (SELECT cCusCode, max(dCreateDate) AS maxdate FROM CRM_CustomerMemo "
        "GROUP BY cCusCode) m ON m.cCusCode = c.cCusCode ");
}

QString MemoListStatement(const QString& defined1) {
    return list_statements::AssembleStatement(
        list_statements::MemoSelect(), WhereParts(3, defined1), list_statements::MemoOrder());
}

// Slot 3 limits plans to 31 days before through 31 days after getdate(). It compares dPlanDate
// with the day text produced by CONVERT style 120. Slot 1 is replaced as well.
QString PlanListStatement() {
    QStringList parts = WhereParts(
        3, QStringLiteral("and ((dPlanDate>=CONVERT(CHAR(10),dateadd(day,-31,getdate()),120))and "
                          "(dPlanDate<=CONVERT(CHAR(10),dateadd(day,31,getdate()),120)))"));
    parts[1] = QStringLiteral("(bFinished='未完成')");
    return list_statements::AssembleStatement(list_statements::PlanSelect(), parts,
                                              list_statements::PlanOrder());
}

} // namespace bench_statements
