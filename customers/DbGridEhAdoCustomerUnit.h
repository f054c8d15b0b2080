#pragma once

#include "data/DbgridEhAdoUnit.h"

#include <QString>

// The customer list: every customer merged with its business opportunity (one row per
// opportunity) and the date of its latest memo, restricted to the customers assigned to the
// current user unless he may see all, and narrowed by the filters the workbench switches. The
// operations only change the statement or the data; the caller reloads with OpenData.
//
// Search, state, month and grade values are placed as typed inside the statement's text
// literals; their quotes are doubled here, so callers hand them in unquoted.
class TDbgridEhAdoCustomer : public TDbgridEhAdo {
public:
    using TDbgridEhAdo::TDbgridEhAdo;

    // Matched against the short and the full name; "%" may stand for the blanks of a search.
    QString FindCusFullName;
    QString FindCusName;
    // The grade of the grade filter.
    QString FilterCusGrade;

    // The merging SELECT, the bracket parts, the order and, for a restricted user, the per-user
    // part; the role is read now. The filter parts stay as they are.
    void SetSqlSelStrCustomer();
    // "所有客户" removes the state condition; any other state, the empty one included, keeps
    // only the customers whose merged state is that text (empty matches NULL as well). Replaces
    // a name search.
    void SetSqlWhereStrDefined1CustomerState(const QString& state);
    // Searches FindCusName and FindCusFullName in the names and their pinyin initials. Replaces
    // the state condition.
    void SetSqlSelStrWhereWithCusCodeOrName();
    // One forecast month "YYYY.MM"; the empty month removes the condition.
    void SetSqlWhereStrDefined2CusForcastPeriod(const QString& month);
    // Forecast months between the bounds, both inclusive; either may be empty. A customer without
    // a month counts as the empty text, so an upper bound alone includes him.
    void SetSqlWhereStrDefined2CusForcastPeriod2(const QString& lowerMonth,
                                                 const QString& upperMonth);
    // Only rows whose merged grade is FilterCusGrade (an empty grade does not match NULL).
    void SetSqlWhereStrDefined3WithCusGrade();
    void ClearSetSqlWhereStrDefined3WithCusGrade();

    void SetDbGridEhCustomerColumn();
    void SetDbGridEhFootSum();
    void SetDbGridEhFootCount();
    void SetDbGridEhDisplayFormatMoney();
    // The bound grid as the customer list shows it: the columns above, title sort, the footer's
    // sum and count, the money format and the list style.
    void SetDbGridEhCustomerGrid();

    // Fields of the current row as text; NULL, an empty or a closed list read as the empty text.
    QString GetCustomerCode() const;
    QString GetCustomerName() const;
    QString GetCustomerFullName() const;
    // The customer's memo and the opportunity's, joined on the server.
    QString GetCustomerMemo() const;
    // The customer's own memo.
    QString GetCusMemo_Cus() const;
    QString GetCusGrade() const;
    QString GetBusOppCode() const;
    // The merged state shown in the list.
    QString GetBusOppState() const;
    QString GetBusOppMemo() const;
    QString GetBusOppForcastTypeName() const;
    QString GetForcastMonth() const;
    // 0 for NULL or no row.
    double GetForcastMoney() const;

    // Moves to the first row of the customer, codes compared without regard to case; stays put
    // and returns false when none.
    bool LocalWithCusCode(const QString& cusCode);
    // Write the customer's own grade or state (never the opportunity's) for the current row's
    // customer; the list is not reloaded.
    void SetCustomerGrade(const QString& grade);
    void SetCustomerState(const QString& state);

private:
    QString FieldText(const QString& fieldName) const;
    void UpdateCurrentCustomer(const QString& column, const QString& value);
};
