#include "tests/engine/checker/CheckerData.h"

#include <QSet>
#include <QStringEncoder>

#include <functional>

namespace kelvo::checker {
namespace {

const char* const kCodeTable =
    "CREATE TABLE Chk_Code (AutoId int IDENTITY(1,1) NOT NULL PRIMARY KEY, cCode char(10) NULL, "
    "cNote nvarchar(20) NULL, iRank int NULL, dMark datetime NULL, cPlanId char(6) NULL)";

QString FullWidth(const QString& text) {
    QString out;
    for (QChar c : text)
        out += c.unicode() > 0x20 && c.unicode() < 0x7F ? QChar(c.unicode() - 0x21 + 0xFF01) : c;
    return out;
}

class Writer {
public:
    explicit Writer(std::uint64_t seed) : rng_(seed) {}

    QString Text(const QString& text) {
        QString doubled = text;
        doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QStringLiteral("N'") + doubled + QLatin1Char('\'');
    }
    // NULL now and then, else the text.
    QString Maybe(const QString& text, int nullPercent = 15) {
        return rng_.Chance(nullPercent) ? QStringLiteral("NULL") : Text(text);
    }
    // The same code as the collation sees it, written another way, in at most `bytes` bytes.
    QString Variant(const QString& code, int bytes = 20) {
        const QString variant = AnyVariant(code);
        QStringEncoder gb18030("GB18030");
        const QByteArray encoded = gb18030.encode(variant);
        return encoded.size() <= bytes ? variant : code;
    }
    QString AnyVariant(const QString& code) {
        switch (rng_.Below(7)) {
        case 0:
            return code.toUpper();
        case 1:
            return code.toLower() + QStringLiteral("  ");
        case 2:
            return code + QLatin1Char(' ');
        case 3:
            return FullWidth(code);
        default:
            return code;
        }
    }
    QString Date(int nullPercent) {
        static const std::vector<QString> days = {
            QStringLiteral("2024-01-31 23:59:59.997"), QStringLiteral("2024-02-01 00:00:00.000"),
            QStringLiteral("2024-02-29 23:59:59.997"), QStringLiteral("2024-02-29 00:00:00.000"),
            QStringLiteral("2024-03-01 00:00:00.000"), QStringLiteral("2023-12-31 23:59:59.997"),
            QStringLiteral("2024-01-01 00:00:00.000"), QStringLiteral("2024-03-15 10:20:30.123"),
            QStringLiteral("2024-03-15 10:20:30.123"), QStringLiteral("2024-12-31 12:00:00.000")};
        if (rng_.Chance(nullPercent))
            return QStringLiteral("NULL");
        if (rng_.Chance(60))
            return QLatin1Char('\'') + rng_.Pick(days) + QLatin1Char('\'');
        return QStringLiteral("'2024-%1-%2 %3:00:00.000'")
            .arg(1 + rng_.Below(12), 2, 10, QLatin1Char('0'))
            .arg(1 + rng_.Below(28), 2, 10, QLatin1Char('0'))
            .arg(rng_.Below(24), 2, 10, QLatin1Char('0'));
    }
    QString Money() {
        static const std::vector<QString> amounts = {
            QStringLiteral("NULL"),    QStringLiteral("0"),  QStringLiteral("12.5"),
            QStringLiteral("1000.25"), QStringLiteral("-3"), QStringLiteral("99999.99"),
            QStringLiteral("0.01")};
        return rng_.Pick(amounts);
    }
    QString Pick(const std::vector<QString>& texts, int nullPercent = 15) {
        return Maybe(rng_.Pick(texts), nullPercent);
    }
    // `count` codes distinct under the collation, made by `make`.
    QStringList Codes(int count, const std::function<QString(int)>& make) {
        QStringList codes;
        QSet<QString> seen;
        for (int i = 0; codes.size() < count; ++i) {
            const QString code = make(i);
            if (!seen.contains(Folded(code))) {
                seen.insert(Folded(code));
                codes << code;
            }
        }
        return codes;
    }
    Rng& Random() { return rng_; }

private:
    Rng rng_;
};

const std::vector<QString> kNames = {QStringLiteral("王芳"),
                                     QStringLiteral("刘洋"),
                                     QStringLiteral("Wang Fang"),
                                     QStringLiteral("wang fang "),
                                     QStringLiteral("ＷａｎｇＦａｎｇ"),
                                     QStringLiteral("张三"),
                                     QStringLiteral("Acme"),
                                     QStringLiteral("acme "),
                                     QStringLiteral("ＡＣＭＥ"),
                                     QStringLiteral(""),
                                     QStringLiteral("北京甲公司"),
                                     QStringLiteral("乙"),
                                     QStringLiteral("华信科技"),
                                     QStringLiteral("Zoë"),
                                     QStringLiteral("a b")};
const std::vector<QString> kStates = {QStringLiteral("非客户"),    QStringLiteral("商机客户"),
                                      QStringLiteral("成交客户"),  QStringLiteral(""),
                                      QStringLiteral("尾款客户 "), QStringLiteral("Lead")};
const std::vector<QString> kMonths = {QStringLiteral("2024.03"), QStringLiteral("2024.3"),
                                      QStringLiteral("2024.12"), QStringLiteral("2025.01")};
const std::vector<QString> kTitles = {
    QStringLiteral("拜访"),   QStringLiteral("第104次拜访"),  QStringLiteral("call"),
    QStringLiteral("CALL  "), QStringLiteral("三月工作计划"), QStringLiteral("ｃａｌｌ"),
    QStringLiteral("")};

} // namespace

QStringList HostileData(std::uint64_t seed) {
    Writer w(seed);
    Rng& rng = w.Random();
    QStringList batches{QString::fromLatin1(kCodeTable)};
    QStringList statements;
    auto flush = [&] {
        if (!statements.isEmpty())
            batches << statements.join(QLatin1Char('\n'));
        statements.clear();
    };
    auto add = [&](const QString& statement) {
        statements << statement;
        if (statements.size() == 40)
            flush();
    };

    static const std::vector<QString> userBases = {
        QStringLiteral("wangfang"), QStringLiteral("WangFang"), QStringLiteral("tiavesk"),
        QStringLiteral("liuyang"),  QStringLiteral("admin"),    QStringLiteral("Chen"),
        QStringLiteral("ab"),       QStringLiteral("a b"),      QStringLiteral("王芳")};
    const QStringList users = w.Codes(30, [&](int i) {
        return i < static_cast<int>(userBases.size())
                   ? userBases[static_cast<size_t>(i)]
                   : QStringLiteral("u%1").arg(i, 2, 10, QLatin1Char('0'));
    });
    for (const QString& user : users)
        add(QStringLiteral("INSERT INTO Bs_User (cUserCode, cUserName, cPwd, cRoleName) VALUES "
                           "(%1, %2, NULL, %3)")
                .arg(w.Text(user), w.Pick(kNames),
                     w.Pick({QStringLiteral("admin"), QStringLiteral("user"),
                             QStringLiteral("Admin ")})));

    const QStringList customers = w.Codes(300, [&](int i) {
        switch (i % 6) {
        case 0:
            return QStringLiteral("2024%1%2")
                .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                .arg(i, 3, 10, QLatin1Char('0'));
        case 1:
            return QStringLiteral("abc%1").arg(i);
        case 2:
            return QStringLiteral("ABD%1").arg(i % 20);
        case 3:
            return QStringLiteral("客户%1").arg(i);
        case 4:
            return FullWidth(QStringLiteral("cus%1").arg(i % 40));
        default:
            return QStringLiteral("c-%1").arg(i % 50);
        }
    });
    auto userRef = [&] {
        return rng.Chance(10) ? QStringLiteral("NULL")
               : rng.Chance(5)
                   ? w.Text(QStringLiteral("nobody"))
                   : w.Text(w.Variant(users[rng.Below(static_cast<int>(users.size()))]));
    };
    auto customerRef = [&] {
        return rng.Chance(5)
                   ? w.Text(QStringLiteral("nosuch"))
                   : w.Text(w.Variant(customers[rng.Below(static_cast<int>(customers.size()))]));
    };
    for (const QString& code : customers)
        add(QStringLiteral("INSERT INTO Bs_Customer (cCusCode, cCusName, cCusFullName, cCreatePsn, "
                           "dCreateDate, mForcastMoney, cForcastMonth, cCusState, iFzSalerId) "
                           "VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9)")
                .arg(w.Text(code), w.Pick(kNames), w.Pick(kNames), userRef(), w.Date(0), w.Money(),
                     w.Pick(kMonths), w.Pick(kStates),
                     rng.Chance(20) ? QStringLiteral("NULL") : QString::number(rng.Below(5))));

    for (int i = 0; i < 200; ++i)
        add(QStringLiteral("INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, "
                           "cBusOppState, mForcastMoney, cForcastMonth, cCreatePsnCode, dEditDate) "
                           "VALUES (%1, %2, %3, %4, %5, %6, %7)")
                .arg(w.Text(QStringLiteral("2024%1").arg(i, 5, 10, QLatin1Char('0'))),
                     customerRef(), w.Pick(kStates), w.Money(), w.Pick(kMonths), userRef(),
                     w.Date(15)));

    QSet<QString> pairs;
    for (int i = 0; i < 200; ++i) {
        const QString user = w.Variant(users[rng.Below(static_cast<int>(users.size()))]);
        const QString customer =
            w.Variant(customers[rng.Below(static_cast<int>(customers.size()))]);
        if (pairs.contains(Folded(user) + QLatin1Char('|') + Folded(customer)))
            continue;
        pairs.insert(Folded(user) + QLatin1Char('|') + Folded(customer));
        add(QStringLiteral("INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES (%1, %2)")
                .arg(w.Text(user), w.Text(customer)));
    }
    pairs.clear();
    static const std::vector<QString> powers = {QStringLiteral("XT"), QStringLiteral("CRM"),
                                                QStringLiteral("crm "), QStringLiteral("Hlp"),
                                                QStringLiteral("AppSetUp")};
    for (int i = 0; i < 60; ++i) {
        const QString user = users[rng.Below(static_cast<int>(users.size()))];
        const QString power = rng.Pick(powers);
        if (pairs.contains(Folded(user) + QLatin1Char('|') + Folded(power)))
            continue;
        pairs.insert(Folded(user) + QLatin1Char('|') + Folded(power));
        add(QStringLiteral("INSERT INTO BS_UserPower (cUserCode, cPowerCode) VALUES (%1, %2)")
                .arg(w.Text(w.Variant(user)), w.Text(power)));
    }

    for (int i = 0; i < 200; ++i)
        add(QStringLiteral("INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, "
                           "cCreatePsn, bFinished, cFinishPsn, dFinishDate, dCreateDate) VALUES "
                           "(%1, %2, %3, %4, %5, %6, %7, %8, %9)")
                .arg(w.Text(QStringLiteral("20240315%1").arg(i, 4, 10, QLatin1Char('0'))),
                     customerRef(), w.Date(15), w.Pick(kTitles), userRef(),
                     QString::number(rng.Below(2)), userRef(), w.Date(50), w.Date(0)));

    for (int i = 0; i < 300; ++i)
        add(QStringLiteral("INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, "
                           "cCreatePsn, dCreateDate, cPlanMemoAutoId) VALUES (%1, %2, %3, %4, %5, "
                           "%6)")
                .arg(customerRef(), w.Pick(kTitles), w.Pick(kNames), userRef(), w.Date(0),
                     rng.Chance(40) ? QStringLiteral("NULL")
                                    : w.Text(QString::number(1 + rng.Below(220)))));

    for (int i = 0; i < 150; ++i) {
        const QString code = rng.Chance(50)
                                 ? customers[rng.Below(static_cast<int>(customers.size()))]
                                 : users[rng.Below(static_cast<int>(users.size()))];
        add(QStringLiteral("INSERT INTO Chk_Code (cCode, cNote, iRank, dMark, cPlanId) VALUES "
                           "(%1, %2, %3, %4, %5)")
                .arg(rng.Chance(10) ? QStringLiteral("NULL") : w.Text(w.Variant(code, 10)),
                     w.Pick(kNames),
                     rng.Chance(15) ? QStringLiteral("NULL") : QString::number(rng.Below(4)),
                     w.Date(20),
                     rng.Chance(30) ? QStringLiteral("NULL")
                                    : w.Text(QString::number(1 + rng.Below(220)))));
    }
    flush();
    return batches;
}

} // namespace kelvo::checker
