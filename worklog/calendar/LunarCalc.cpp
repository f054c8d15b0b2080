#include "worklog/calendar/LunarCalc.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace Lunar {

namespace {

// One word per lunar year 1900..2100, the layout of the widely published lunar data table:
// bits 15..4 are months 1..12 (1 = 30 days, 0 = 29), bits 3..0 the leap month (0 = none, 15 = none
// and the previous year's leap month has 30 days). The rows come from that table as it circulates
// in the 16-bit form (1906 = 0x5554, 1907 = 0x56AF). Where copies disagree (1914, 2060, 2089,
// 2097) the row whose month starts match the new moons in Beijing time was taken, using local
// mean time for years before 1929 as the almanacs of the time did.
constexpr std::array<std::uint16_t, LastYear - FirstYear + 1> kInfo = {
    0x4BD8, 0x4AE0, 0xA570, 0x54D5, 0xD260, 0xD950, 0x5554, 0x56AF, 0x9AD0, 0x55D2, // 1900
    0x4AE0, 0xA5B6, 0xA4D0, 0xD250, 0xD255, 0xB54F, 0xD6A0, 0xADA2, 0x95B0, 0x4977, // 1910
    0x497F, 0xA4B0, 0xB4B5, 0x6A50, 0x6D40, 0xAB54, 0x2B6F, 0x9570, 0x52F2, 0x4970, // 1920
    0x6566, 0xD4A0, 0xEA50, 0x6A95, 0x5ADF, 0x2B60, 0x86E3, 0x92EF, 0xC8D7, 0xC95F, // 1930
    0xD4A0, 0xD8A6, 0xB55F, 0x56A0, 0xA5B4, 0x25DF, 0x92D0, 0xD2B2, 0xA950, 0xB557, // 1940
    0x6CA0, 0xB550, 0x5355, 0x4DAF, 0xA5B0, 0x4573, 0x52BF, 0xA9A8, 0xE950, 0x6AA0, // 1950
    0xAEA6, 0xAB50, 0x4B60, 0xAAE4, 0xA570, 0x5260, 0xF263, 0xD950, 0x5B57, 0x56A0, // 1960
    0x96D0, 0x4DD5, 0x4AD0, 0xA4D0, 0xD4D4, 0xD250, 0xD558, 0xB540, 0xB6A0, 0x95A6, // 1970
    0x95BF, 0x49B0, 0xA974, 0xA4B0, 0xB27A, 0x6A50, 0x6D40, 0xAF46, 0xAB60, 0x9570, // 1980
    0x4AF5, 0x4970, 0x64B0, 0x74A3, 0xEA50, 0x6B58, 0x5AC0, 0xAB60, 0x96D5, 0x92E0, // 1990
    0xC960, 0xD954, 0xD4A0, 0xDA50, 0x7552, 0x56A0, 0xABB7, 0x25D0, 0x92D0, 0xCAB5, // 2000
    0xA950, 0xB4A0, 0xBAA4, 0xAD50, 0x55D9, 0x4BA0, 0xA5B0, 0x5176, 0x52BF, 0xA930, // 2010
    0x7954, 0x6AA0, 0xAD50, 0x5B52, 0x4B60, 0xA6E6, 0xA4E0, 0xD260, 0xEA65, 0xD530, // 2020
    0x5AA0, 0x76A3, 0x96D0, 0x4AFB, 0x4AD0, 0xA4D0, 0xD0B6, 0xD25F, 0xD520, 0xDD45, // 2030
    0xB5A0, 0x56D0, 0x55B2, 0x49B0, 0xA577, 0xA4B0, 0xAA50, 0xB255, 0x6D2F, 0xADA0, // 2040
    0x4B63, 0x937F, 0x49F8, 0x4970, 0x64B0, 0x68A6, 0xEA5F, 0x6B20, 0xA6C4, 0xAAEF, // 2050
    0x92E0, 0xD2E3, 0xC960, 0xD557, 0xD4A0, 0xDA50, 0x5D55, 0x56A0, 0xA6D0, 0x55D4, // 2060
    0x52D0, 0xA9B8, 0xA950, 0xB4A0, 0xB6A6, 0xAD50, 0x55A0, 0xABA4, 0xA5B0, 0x52B0, // 2070
    0xB273, 0x6930, 0x7337, 0x6AA0, 0xAD50, 0x4B55, 0x4B6F, 0xA570, 0x54E4, 0xD160, // 2080
    0xE968, 0xD520, 0xDAA0, 0x6AA6, 0x56DF, 0x4AE0, 0xA9D4, 0xA2D0, 0xD150, 0xF252, // 2090
    0xD520,                                                                         // 2100
};

constexpr int InfoLeapMonth(std::uint16_t info) {
    const int low = info & 0xF;
    return low == 0xF ? 0 : low;
}

constexpr int InfoLeapDays(int index) {
    if (InfoLeapMonth(kInfo[index]) == 0)
        return 0;
    const bool nextMarksLong =
        index + 1 < static_cast<int>(kInfo.size()) && (kInfo[index + 1] & 0xF) == 0xF;
    return nextMarksLong ? 30 : 29;
}

constexpr int InfoMonthDays(int index, int month) {
    return (kInfo[index] & (0x10000 >> month)) ? 30 : 29;
}

constexpr int InfoYearDays(int index) {
    int days = 348;
    for (int month = 1; month <= 12; ++month)
        days += InfoMonthDays(index, month) - 29;
    return days + InfoLeapDays(index);
}

// Day number (from 31 January 1900) on which each lunar year starts; the last entry is the end.
constexpr auto kYearStart = [] {
    std::array<int, kInfo.size() + 1> starts{};
    for (std::size_t i = 0; i < kInfo.size(); ++i)
        starts[i + 1] = starts[i] + InfoYearDays(static_cast<int>(i));
    return starts;
}();

// Minutes from the first term of a year to each term, from the common solar-term table.
constexpr std::array<int, 24> kTermMinutes = {
    0,      21208,  42467,  63836,  85337,  107014, 128867, 150921, 173149, 195551, 218072, 240693,
    263343, 285989, 308563, 331033, 353350, 375494, 397447, 419210, 440795, 462224, 483532, 504758};

constexpr std::int64_t kMsecsPerDay = 86400000;

const QDate& Epoch() {
    static const QDate epoch(1900, 1, 1);
    return epoch;
}

int FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return static_cast<int>(q);
}

int Mod(int a, int m) {
    const int r = a % m;
    return r < 0 ? r + m : r;
}

const QStringList& Stems() {
    static const QStringList names = QStringLiteral("甲 乙 丙 丁 戊 己 庚 辛 壬 癸").split(u' ');
    return names;
}

const QStringList& Branches() {
    static const QStringList names =
        QStringLiteral("子 丑 寅 卯 辰 巳 午 未 申 酉 戌 亥").split(u' ');
    return names;
}

const QStringList& Animals() {
    static const QStringList names =
        QStringLiteral("鼠 牛 虎 兔 龙 蛇 马 羊 猴 鸡 狗 猪").split(u' ');
    return names;
}

const QStringList& Numerals() {
    static const QStringList names = QStringLiteral("一 二 三 四 五 六 七 八 九 十").split(u' ');
    return names;
}

const QStringList& TermNames() {
    static const QStringList names =
        QStringLiteral("小寒 大寒 立春 雨水 惊蛰 春分 清明 谷雨 立夏 小满 芒种 夏至 "
                       "小暑 大暑 立秋 处暑 白露 秋分 寒露 霜降 立冬 小雪 大雪 冬至")
            .split(u' ');
    return names;
}

} // namespace

QDate FirstDate() {
    return QDate(FirstYear, 1, 31);
}
QDate LastDate() {
    return QDate(LastYear, 12, 31);
}

bool InRange(const QDate& date) {
    return date.isValid() && date >= FirstDate() && date <= LastDate();
}

std::uint16_t YearInfo(int year) {
    return kInfo[year - FirstYear];
}
int LeapMonth(int year) {
    return InfoLeapMonth(kInfo[year - FirstYear]);
}
int LeapMonthDays(int year) {
    return InfoLeapDays(year - FirstYear);
}
int MonthDays(int year, int month) {
    return InfoMonthDays(year - FirstYear, month);
}
int YearDays(int year) {
    return InfoYearDays(year - FirstYear);
}

std::optional<TLunarDate> SolarToLunar(const QDate& date) {
    if (!InRange(date))
        return std::nullopt;
    int n = static_cast<int>(FirstDate().daysTo(date));
    // The year whose span holds day n; the table of year starts replaces walking year by year.
    const auto next = std::upper_bound(kYearStart.begin(), kYearStart.end(), n);
    const int index = static_cast<int>(next - kYearStart.begin()) - 1;
    n -= kYearStart[index];

    const int leap = InfoLeapMonth(kInfo[index]);
    for (int month = 1; month <= 12; ++month) {
        const int days = InfoMonthDays(index, month);
        if (n < days)
            return TLunarDate{FirstYear + index, month, false, n + 1};
        n -= days;
        if (month == leap) {
            const int leapDays = InfoLeapDays(index);
            if (n < leapDays)
                return TLunarDate{FirstYear + index, month, true, n + 1};
            n -= leapDays;
        }
    }
    return std::nullopt; // unreachable: the year's span holds n
}

std::int64_t SolarTermMsecs(int year, int term) {
    // 6 January 1900 02:05, the 小寒 of 1900, and the mean tropical year in milliseconds.
    constexpr std::int64_t base = 5 * kMsecsPerDay + (2 * 60 + 5) * 60000;
    const double offset = (year - 1900) * 31556925974.7 + kTermMinutes[term] * 60000.0;
    return base + std::llround(offset);
}

QDate SolarTermDate(int year, int term) {
    return Epoch().addDays(FloorDiv(SolarTermMsecs(year, term), kMsecsPerDay));
}

int SolarTermOfDay(const QDate& date) {
    const int first = 2 * date.month() - 2;
    for (int term = first; term <= first + 1; ++term) {
        if (SolarTermDate(date.year(), term) == date)
            return term;
    }
    return -1;
}

int YearStemBranch(const QDate& date) {
    // A date counts as its midnight: the day of 立春 belongs to the old year unless the term
    // falls exactly at midnight.
    const std::int64_t midnight = Epoch().daysTo(date) * kMsecsPerDay;
    const int index = date.year() - 1900 + 36;
    return midnight < SolarTermMsecs(date.year(), 2) ? index - 1 : index;
}

int MonthStemBranch(const QDate& date) {
    const int month = date.month();
    const int index = (date.year() - 1900) * 12 + month + 11;
    return date < SolarTermDate(date.year(), 2 * month - 2) ? index : index + 1;
}

int DayStemBranch(const QDate& date) {
    return static_cast<int>(Epoch().daysTo(date)) + 10;
}

QString StemBranchName(int index) {
    return Stems()[Mod(index, 10)] + Branches()[Mod(index, 12)];
}

QString AnimalName(int yearIndex) {
    return Animals()[Mod(yearIndex, 12)];
}

QString NumeralName(int n) {
    return Numerals()[n - 1];
}

QString LunarDayName(int day) {
    if (day <= 10)
        return QStringLiteral("初") + NumeralName(day);
    if (day < 20)
        return QStringLiteral("十") + NumeralName(day - 10);
    if (day == 20)
        return QStringLiteral("二十");
    if (day < 30)
        return QStringLiteral("廿") + NumeralName(day - 20);
    return QStringLiteral("三十");
}

QString LunarMonthName(int month, bool leap) {
    const QString number =
        month <= 10 ? NumeralName(month) : QStringLiteral("十") + NumeralName(month - 10);
    return (leap ? QStringLiteral("闰") : QString()) + number + QStringLiteral("月");
}

QString SolarTermName(int term) {
    return TermNames()[term];
}

QString CellText(const QDate& date, bool chineseEar) {
    if (!InRange(date))
        return {};
    if (const int term = SolarTermOfDay(date); term >= 0)
        return SolarTermName(term);
    if (chineseEar)
        return StemBranchName(DayStemBranch(date));
    const TLunarDate lunar = *SolarToLunar(date);
    return lunar.Day == 1 ? LunarMonthName(lunar.Month, lunar.IsLeap) : LunarDayName(lunar.Day);
}

QString TitleText(const QDate& date, bool chineseEar) {
    if (!chineseEar || date.year() < 1900)
        return QStringLiteral("%1年%2月").arg(date.year()).arg(date.month());
    const int year = YearStemBranch(date);
    return StemBranchName(year) + u'(' + AnimalName(year) + QStringLiteral(")年") +
           StemBranchName(MonthStemBranch(date)) + u'月';
}

} // namespace Lunar
