#include "tests/support/ListStatements.h"

namespace list_statements {

namespace {

QString Lines(std::initializer_list<const char*> lines, const char* separator) {
    QStringList list;
    for (const char* line : lines)
        list << QString::fromUtf8(line);
    return list.join(QString::fromLatin1(separator));
}

} // namespace

QString CustomerSelect() {
    return Lines(
        {
            "SELECT * FROM   (SELECT a.*,                convert(char(10),b.maxdate,120) as "
            "maxdate,  "
            "              Datediff(DAY,maxdate,Getdate()) AS daydiff         FROM (Select "
            "*,cCusMemo=isnull(cCusMemo_Cus,'')+Char(13)+isnull(cBusOppMemo,''),mForcastMoney = "
            "case ",
            "                           when cBusOppCode is not null then mForcastMoney_BusOpp",
            "                           else mForcastMoney_Cus",
            "                         end,cForcastMonth = case ",
            "                                               when cBusOppCode is not null then "
            "cForcastMonth_BusOpp",
            "                                               else cForcastMonth_Cus",
            "                                             end,cCusState = case ",
            "                                                               when cBusOppCode is "
            "not "
            "null and cBusOppState<>'' then cBusOppState",
            "                                                               else cCusState_Cus",
            "                                                             end,cCusGrade = case ",
            "                                                                               when "
            "cBusOppCode is not null and cBusOppType<>'' then cBusOppType",
            "                                                                               else "
            "cCusGrade_Cus",
            "                                                                             end",
            "from   (Select AutoId_Cus = "
            "a.[AutoId],a.[cCusCode],a.[cCusFullName],a.[cCusName],mForcastMoney_Cus = "
            "a.[mForcastMoney],cForcastMonth_Cus = a.[cForcastMonth]",
            ",cCusState_Cus = a.[cCusState],cCusGrade_Cus = "
            "a.[cCusGrade],a.[cCreatePsn],a.[dCreateDate],cCusMemo_Cus=a.[cCusMemo],a.["
            "cCusAddRessMx],"
            "a.[cCusMainPerson],a.[cMainPersonZw]",
            ",a.[cCusPhone],a.[cCusMobile],a.[cCusFax],a.[cCusEmail],a.[cEntType],a.[cCreaName],a.["
            "cLastName],a.[cXsCusStatus],a.[cSourcePerson],a.[cUserStatus],a.[iFzSalerId]",
            ",a.[cFzSalerName],a.[iTelStaffId],a.[cTelStaffName],a.[iFwZrId],a.[cFwZrName],a.["
            "iFwJyId],"
            "a.[cFwJyName],a.[cGradeName],a.[cTelGrade],a.[cFwGradeName],a.[cIndustryCode]",
            ",a.[cIndustryName],AutoId_BusOpp = "
            "b.[AutoId],b.[cBusOppCode],b.[cBusOppState],b.[cBusOppType],mForcastMoney_BusOpp = "
            "b.[mForcastMoney],cForcastMonth_BusOpp = b.[cForcastMonth],b.[cBusOppMemo]",
            ",cBusOppForcastTypeName=b.[cForcastTypeName],cBusOppCreatePsnCode=b.[cCreatePsnCode],"
            "cBusOppCreatePsnName=b1.cUserName",
            "        from   bs_customer a",
            "               left join CRM_BusinessOpportunity b",
            "                 on a.cCusCode = b.cCusCode",
            "               left join Bs_User b1 on b.cCreatePsnCode=b1.cUserCode        ) a",
            ")a",
            "               LEFT JOIN (SELECT   a.ccuscode,                                    "
            "MAX(Isnull(b.dcreatedate,'2005-01-01')) AS maxdate                           FROM     "
            " "
            "BS_Customer  a                                    LEFT JOIN CRM_CustomerMemo b        "
            "  "
            "                            ON a.ccuscode = b.ccuscode                           "
            "GROUP BY "
            "a.ccuscode) b                  ON a.ccuscode = b.ccuscode) a",
        },
        "\r");
}

QString CustomerOrder() {
    return QStringLiteral("cCusGrade,maxDate desc,cForcastMonth desc,cCusState\r");
}

QString CustomerCode() {
    return QStringLiteral(
        "SELECT TOP 1 Substring(CONVERT(VARCHAR(12),Getdate(),112),1,6)                + "
        "RIGHT(maxid,3) As cCusCode FROM   (SELECT CAST((Isnull(MAX(Substring(ccuscode,7,3)),0)    "
        "   "
        "                 + 1)                       + 1000 AS VARCHAR(4)) AS maxid         FROM   "
        " "
        "BS_Customer          WHERE  Substring(ccuscode,1,6) = "
        "Substring(CONVERT(VARCHAR(12),Getdate(),112),1,6)) a");
}

QString MemoSelect() {
    return QStringLiteral(
        "SELECT * FROM   (SELECT a.AutoId,b.ccusfullname,a.cCusCode,               "
        "CONVERT(CHAR(10),a.dcreatedate,120) AS dcreatedate,a.dcreatedate as dcreatedate2,         "
        "   "
        "   ccusmemotitle,a.cCusMemo,                a.ccreatepsn,c.cUserName        FROM   "
        "CRM_CustomerMemo a                LEFT JOIN  BS_Customer b                  ON a.ccuscode "
        "= "
        "b.ccuscode               Left join Bs_User c on a.ccreatepsn=c.cUserCode) a ");
}

QString MemoOrder() {
    return QStringLiteral("dcreatedate2 desc,cUserName");
}

QString PlanSelect() {
    return QString::fromUtf8(
        "Select * from (SELECT a.AutoId,b.ccusfullname,b.ccusCode, \r       dplandate = "
        "CONVERT(CHAR(10),Dateadd(DAY,0,a.dplandate),120), \r       DayDiff = case when bFinished "
        "=0 "
        "then datediff(day,getdate(),dPlanDate) end, \r       cplantitle,cFinishMemo, \r       "
        "cPlanMemo, \r       c.cusername AS ccreatepsn, \r       dcreatedate = "
        "CONVERT(CHAR(10),Dateadd(DAY,0,a.dcreatedate),120), \r       bfinished = CASE bfinished  "
        "\r "
        "                    WHEN 0 THEN '未完成' \r                     ELSE '已完成' \r          "
        "  "
        "       END, \r       cfinishpsn = Isnull(d.cusername,''), c.cUserCode,\r       "
        "dfinishdate "
        "= Isnull(CONVERT(CHAR(10),Dateadd(DAY,0,a.dfinishdate),120), \r                           "
        " "
        "'') \rFROM   crm_planmemo a \r       LEFT JOIN bs_customer b \r         ON a.ccuscode = "
        "b.ccuscode \r       LEFT JOIN bs_user c \r         ON a.ccreatepsn = c.cusercode \r       "
        "LEFT JOIN bs_user d \r         ON a.cfinishpsn = d.cusercode) a");
}

QString PlanOrder() {
    return QStringLiteral("dFinishDate Desc,dPlanDate,cCreatePsn");
}

QString AssembleStatement(const QString& select, const QStringList& whereParts,
                          const QString& order) {
    QString where;
    for (const QString& part : whereParts) {
        if (!part.trimmed().isEmpty())
            where += QLatin1Char('\r') + part;
    }
    QString text = select;
    if (!where.trimmed().isEmpty())
        text += QLatin1String("\rwhere (1=1)\r") + where;
    if (!order.trimmed().isEmpty())
        text += QLatin1String("\rOrder by \r") + order;
    return text;
}

QStringList DefaultWhereParts() {
    return {QStringLiteral("and ("),     QStringLiteral("(1=1)"),     QStringLiteral("and (1=1)"),
            QStringLiteral("and (1=1)"), QStringLiteral("and (1=1)"), QStringLiteral("and (1=1)"),
            QStringLiteral("and (1=1)"), QStringLiteral("and (1=1)"), QStringLiteral(")")};
}

} // namespace list_statements
