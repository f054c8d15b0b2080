#include "dbattach/DateLine.h"

#include <array>

namespace {

// One entry per lunar year from 1921. Below 4095: twelve months, bit 11 the first month down to
// bit 0 the twelfth. Otherwise thirteen months, bit 12 the first down to bit 0, and the value
// divided by 65536 is the month followed by the leap month. A set bit is a 30-day month.
constexpr int kFirstYear = 1921;
constexpr std::array<int, 180> kLunarYears = {
    2635,   333387, 1701,   1748,   267701, 694,    2391,   133423, 1175,   396438, // 1921-1930
    3402,   3749,   331177, 1453,   694,    201326, 2350,   465197, 3221,   3402,   // 1931-1940
    400202, 2901,   1386,   267611, 605,    2349,   137515, 2709,   464533, 1738,   // 1941-1950
    2901,   330421, 1242,   2651,   199255, 1323,   529706, 3733,   1706,   398762, // 1951-1960
    2741,   1206,   267438, 2647,   1318,   204070, 3477,   461653, 1386,   2413,   // 1961-1970
    330077, 1197,   2637,   268877, 3365,   531109, 2900,   2922,   398042, 2395,   // 1971-1980
    1179,   267415, 2635,   661067, 1701,   1748,   398772, 2742,   2391,   330031, // 1981-1990
    1175,   1611,   200010, 3749,   527717, 1452,   2742,   332397, 2350,   3222,   // 1991-2000
    268949, 3402,   3493,   133973, 1386,   464219, 605,    2349,   334123, 2709,   // 2001-2010
    2890,   267946, 2773,   592565, 1210,   2651,   395863, 1323,   2707,   265877, // 2011-2020
    1706,   2773,   133557, 1206,   398510, 2638,   3366,   335142, 3411,   1450,   // 2021-2030
    200042, 2413,   723293, 1197,   2637,   399947, 3365,   3410,   334676, 2906,   // 2031-2040
    1389,   133467, 1179,   464023, 2635,   2725,   333477, 1746,   2778,   199350, // 2041-2050
    2359,   526639, 1175,   1611,   396618, 3749,   1714,   267628, 2734,   2350,   // 2051-2060
    203054, 3222,   465557, 3402,   3493,   330581, 1386,   2669,   264797, 1325,   // 2061-2070
    529707, 2709,   2890,   399018, 2773,   1370,   267450, 2651,   1323,   202023, // 2071-2080
    1683,   462419, 1706,   2773,   330165, 1206,   2647,   264782, 3350,   531750, // 2081-2090
    3410,   3498,   396650, 1389,   1198,   267421, 2605,   3349,   138021, 3410,   // 2091-2100
};

const char16_t* const kWeekdays[] = {u"星期日", u"星期一", u"星期二", u"星期三",
                                     u"星期四", u"星期五", u"星期六"};
const char16_t* const kStems[] = {u"甲", u"乙", u"丙", u"丁", u"戊",
                                  u"己", u"庚", u"辛", u"壬", u"癸"};
const char16_t* const kBranches[] = {u"子", u"丑", u"寅", u"卯", u"辰", u"巳",
                                     u"午", u"未", u"申", u"酉", u"戌", u"亥"};
const char16_t* const kAnimals[] = {u"鼠", u"牛", u"虎", u"兔", u"龙", u"蛇",
                                    u"马", u"羊", u"猴", u"鸡", u"狗", u"猪"};
const char16_t* const kDays[] = {
    u"初一", u"初二", u"初三", u"初四", u"初五", u"初六", u"初七", u"初八", u"初九", u"初十",
    u"十一", u"十二", u"十三", u"十四", u"十五", u"十六", u"十七", u"十八", u"十九", u"二十",
    u"廿一", u"廿二", u"廿三", u"廿四", u"廿五", u"廿六", u"廿七", u"廿八", u"廿九", u"三十"};
const char16_t* const kMonths[] = {u"正", u"二", u"三", u"四", u"五",   u"六",
                                   u"七", u"八", u"九", u"十", u"十一", u"腊"};

QString Text(const char16_t* s) {
    return QString::fromUtf16(s);
}

struct LunarDate {
    int year;
    int month; // 1..12
    bool leap;
    int day; // 1..30
};

// Walks the month lengths from the first day of lunar year 1921 (8 February 1921). The day
// count comes from the Julian day, so that 2100, which is not a Gregorian leap year, counts
// right. Returns false outside the table.
bool ToLunar(const QDate& date, LunarDate& out) {
    static const qint64 kFirstDay = QDate(kFirstYear, 2, 8).toJulianDay();
    qint64 t = date.toJulianDay() - kFirstDay + 1;
    if (t < 1)
        return false;
    for (std::size_t i = 0; i < kLunarYears.size(); ++i) {
        const int e = kLunarYears[i];
        const int k = e < 4095 ? 11 : 12;
        for (int n = k; n >= 0; --n) {
            const int length = 29 + ((e >> n) & 1);
            if (t <= length) {
                int m = k - n + 1;
                bool leap = false;
                if (k == 12) {
                    const int l = e / 65536;
                    if (m == l + 1) {
                        m = l;
                        leap = true;
                    } else if (m > l + 1) {
                        --m;
                    }
                }
                out = {kFirstYear + static_cast<int>(i), m, leap, static_cast<int>(t)};
                return true;
            }
            t -= length;
        }
    }
    return false;
}

} // namespace

QString DateLine(const QDate& date) {
    QString line = QStringLiteral("%1年%2月%3日  %4")
                       .arg(date.year())
                       .arg(date.month())
                       .arg(date.day())
                       .arg(Text(kWeekdays[date.dayOfWeek() % 7]));
    LunarDate lunar{};
    if (!ToLunar(date, lunar))
        return line;
    const int s = ((lunar.year - 4) % 60 + 60) % 60;
    line += QStringLiteral("  农历") + Text(kStems[s % 10]) + Text(kBranches[s % 12]) +
            QStringLiteral("年(") + Text(kAnimals[s % 12]) + QStringLiteral(")");
    if (lunar.leap)
        line += QStringLiteral("闰");
    line += Text(kMonths[lunar.month - 1]) + QStringLiteral("月") + Text(kDays[lunar.day - 1]);
    return line;
}
