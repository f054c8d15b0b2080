#pragma once

#include <QString>
#include <QStringList>

// The words a customer is described with. States and grades are stored as these texts, so they
// are the program's own and must not be translated or reworded.
namespace CustomerState {

inline const QString Normal = QStringLiteral("普通客户");
inline const QString StandBy = QStringLiteral("暂选客户");
inline const QString Target = QStringLiteral("目标客户");
inline const QString BusOpp = QStringLiteral("商机客户");
inline const QString Deal = QStringLiteral("成交客户");
inline const QString NotReceiveMoney = QStringLiteral("尾款客户");
inline const QString Stop = QStringLiteral("暂停客户");
inline const QString NotCustomer = QStringLiteral("非客户");
// A filter word of the customer list, never stored.
inline const QString All = QStringLiteral("所有客户");

} // namespace CustomerState

// Grades and follow-up marks; the two-digit prefix makes them sort in this order as text. The
// empty text clears the mark.
namespace CustomerGrade {

inline const QString NotFollowed = QStringLiteral("01-未跟进");
inline const QString Following = QStringLiteral("02-跟进中");
inline const QString Key = QStringLiteral("11-重要");
inline const QString Easy = QStringLiteral("12-容易");
inline const QString SmallOrder = QStringLiteral("13-小单");
inline const QString Signed = QStringLiteral("16-已签");
inline const QString MoneyReceived = QStringLiteral("17-已回款");

} // namespace CustomerGrade

// Forecast project types as the radio group offers them; the last one, "无", stores the empty
// text.
const QStringList& ForcastTypeCaptions();
// The stored text of a radio index: its caption for 0 to 4, empty otherwise.
QString ForcastTypeNameOfIndex(int index);
// The radio index of a stored text, compared without regard to case; 5 ("无") for anything else.
int ForcastTypeIndexOf(const QString& forcastTypeName);
