#include "engine/tsql/TsqlDateTime.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace kelvo::engine::tsql {
namespace {

constexpr int kMsPerDay = 86400000;
// 1900-01-01 counted from 1970-01-01.
constexpr qint64 kDay1900FromEpoch = -25567;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[static_cast<size_t>(month - 1)];
}

// Reads 1..maxDigits digits at pos; returns -1 when there is none.
int ReadNumber(std::string_view text, size_t& pos, size_t maxDigits) {
    size_t start = pos;
    int value = 0;
    while (pos < text.size() && pos - start < maxDigits && IsDigit(text[pos]))
        value = value * 10 + (text[pos++] - '0');
    return pos == start ? -1 : value;
}

bool ValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

// Date part at the start of text; pos moves past it.
bool ParseDatePart(std::string_view text, size_t& pos, int style, int& year, int& month, int& day) {
    size_t digits = 0;
    while (pos + digits < text.size() && IsDigit(text[pos + digits]))
        ++digits;
    if (digits == 8) {
        year = ReadNumber(text, pos, 4);
        month = ReadNumber(text, pos, 2);
        day = ReadNumber(text, pos, 2);
        return true;
    }
    int first = ReadNumber(text, pos, 4);
    if (first < 0 || pos >= text.size())
        return false;
    const char separator = text[pos];
    if (separator != '-' && separator != '/' && separator != '.')
        return false;
    ++pos;
    const int second = ReadNumber(text, pos, 2);
    if (second < 0 || pos >= text.size() || text[pos] != separator)
        return false;
    ++pos;
    const size_t thirdStart = pos;
    const int third = ReadNumber(text, pos, 4);
    if (third < 0)
        return false;
    if (digits == 4) {
        year = first;
        month = second;
        day = third;
        if (pos - thirdStart > 2)
            return false;
    } else if (pos - thirdStart == 4 && (style == 101 || style == 103)) {
        year = third;
        month = style == 101 ? first : second;
        day = style == 101 ? second : first;
    } else {
        return false;
    }
    return true;
}

// Time part "H:MM[:SS[.fff]][ ][AM|PM]" at pos; fills milliseconds since midnight.
bool ParseTimePart(std::string_view text, size_t& pos, int& ms) {
    const int hour = ReadNumber(text, pos, 2);
    if (hour < 0 || pos >= text.size() || text[pos] != ':')
        return false;
    ++pos;
    const int minute = ReadNumber(text, pos, 2);
    if (minute < 0 || minute > 59)
        return false;
    int second = 0;
    int fraction = 0;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        second = ReadNumber(text, pos, 2);
        if (second < 0 || second > 59)
            return false;
        if (pos < text.size() && (text[pos] == '.' || text[pos] == ':')) {
            ++pos;
            const size_t start = pos;
            int scale = 100;
            while (pos < text.size() && IsDigit(text[pos])) {
                if (pos - start < 3) {
                    fraction += (text[pos] - '0') * scale;
                    scale /= 10;
                } else if (pos - start == 3 && text[pos] >= '5') {
                    ++fraction; // round the fourth digit; later digits only decide ties
                }
                ++pos;
            }
            if (pos == start)
                return false;
        }
    }
    size_t look = pos;
    while (look < text.size() && text[look] == ' ')
        ++look;
    int adjustedHour = hour;
    if (look + 2 <= text.size() &&
        (EqualsNoCase(text.substr(look, 2), "am") || EqualsNoCase(text.substr(look, 2), "pm"))) {
        if (hour < 1 || hour > 12)
            return false;
        const bool pm = Lower(text[look]) == 'p';
        adjustedHour = hour % 12 + (pm ? 12 : 0);
        pos = look + 2;
    } else if (hour > 23) {
        return false;
    }
    ms = ((adjustedHour * 60 + minute) * 60 + second) * 1000 + fraction;
    return true;
}

void AppendNumber(std::string& out, qint64 value, int width, char fill = '0') {
    char digits[24];
    int count = 0;
    const bool negative = value < 0;
    quint64 rest = negative ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (negative)
        digits[count++] = '-';
    for (int i = count; i < width; ++i)
        out.push_back(fill);
    while (count > 0)
        out.push_back(digits[--count]);
}

int Digits(std::string_view t, size_t from, size_t count) {
    int value = 0;
    for (size_t i = from; i < from + count; ++i)
        value = value * 10 + (t[i] - '0');
    return value;
}

struct Civil {
    int year, month, day, hour, minute, second, ms;
};

Civil ToCivil(const DateTimeValue& value) {
    Civil c{};
    CivilFromDay(value.day, c.year, c.month, c.day);
    c.hour = value.ms / 3600000;
    c.minute = value.ms / 60000 % 60;
    c.second = value.ms / 1000 % 60;
    c.ms = value.ms % 1000;
    return c;
}

void AppendDate(std::string& out, const Civil& c, const char* order, char separator,
                bool fullYear) {
    for (const char* p = order; *p != '\0'; ++p) {
        if (p != order && separator != '\0')
            out.push_back(separator);
        switch (*p) {
        case 'y':
            AppendNumber(out, fullYear ? c.year : c.year % 100, fullYear ? 4 : 2);
            break;
        case 'm':
            AppendNumber(out, c.month, 2);
            break;
        default:
            AppendNumber(out, c.day, 2);
            break;
        }
    }
}

void AppendTime(std::string& out, const Civil& c, bool withMs) {
    AppendNumber(out, c.hour, 2);
    out.push_back(':');
    AppendNumber(out, c.minute, 2);
    out.push_back(':');
    AppendNumber(out, c.second, 2);
    if (withMs) {
        out.push_back('.');
        AppendNumber(out, c.ms, 3);
    }
}

qint64 FloorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

std::optional<DatePart> DatePartFromName(std::string_view name) {
    struct Entry {
        const char* name;
        DatePart part;
    };
    static constexpr Entry entries[] = {
        {"year", DatePart::Year},       {"yy", DatePart::Year},
        {"yyyy", DatePart::Year},       {"quarter", DatePart::Quarter},
        {"qq", DatePart::Quarter},      {"q", DatePart::Quarter},
        {"month", DatePart::Month},     {"mm", DatePart::Month},
        {"m", DatePart::Month},         {"dayofyear", DatePart::DayOfYear},
        {"dy", DatePart::DayOfYear},    {"y", DatePart::DayOfYear},
        {"day", DatePart::Day},         {"dd", DatePart::Day},
        {"d", DatePart::Day},           {"week", DatePart::Week},
        {"wk", DatePart::Week},         {"ww", DatePart::Week},
        {"weekday", DatePart::Weekday}, {"dw", DatePart::Weekday},
        {"w", DatePart::Weekday},       {"hour", DatePart::Hour},
        {"hh", DatePart::Hour},         {"minute", DatePart::Minute},
        {"mi", DatePart::Minute},       {"n", DatePart::Minute},
        {"second", DatePart::Second},   {"ss", DatePart::Second},
        {"s", DatePart::Second},        {"millisecond", DatePart::Millisecond},
        {"ms", DatePart::Millisecond},
    };
    for (const Entry& entry : entries) {
        if (EqualsNoCase(name, entry.name))
            return entry.part;
    }
    return std::nullopt;
}

const char* DatePartName(DatePart part) {
    switch (part) {
    case DatePart::Year:
        return "year";
    case DatePart::Quarter:
        return "quarter";
    case DatePart::Month:
        return "month";
    case DatePart::DayOfYear:
        return "dayofyear";
    case DatePart::Day:
        return "day";
    case DatePart::Week:
        return "week";
    case DatePart::Weekday:
        return "weekday";
    case DatePart::Hour:
        return "hour";
    case DatePart::Minute:
        return "minute";
    case DatePart::Second:
        return "second";
    case DatePart::Millisecond:
        return "millisecond";
    }
    return "day";
}

// Howard Hinnant's days_from_civil, shifted to SQL Server's day 0 by the caller.
qint64 DayFromCivil(int year, int month, int day) {
    const qint64 y = year - (month <= 2 ? 1 : 0);
    const qint64 era = FloorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 - kDay1900FromEpoch;
}

void CivilFromDay(qint64 day, int& year, int& month, int& dayOfMonth) {
    const qint64 z = day + kDay1900FromEpoch + 719468;
    const qint64 era = FloorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    dayOfMonth = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

bool IsCanonicalDateTime(std::string_view t) {
    if (t.size() != 23 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' ||
        t[16] != ':' || t[19] != '.')
        return false;
    static constexpr int digits[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 22};
    for (const int i : digits) {
        if (!IsDigit(t[static_cast<size_t>(i)]))
            return false;
    }
    return true;
}

std::optional<DateTimeValue> ParseDateTime(std::string_view text, int style, bool* outOfRange) {
    const auto invalid = [outOfRange] {
        if (outOfRange != nullptr)
            *outOfRange = true;
        return std::nullopt;
    };
    if (IsCanonicalDateTime(text)) {
        const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
        const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2);
        const int second = Digits(text, 17, 2), ms = Digits(text, 20, 3);
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
        if (!ValidDate(year, month, day))
            return invalid();
        const DateTimeValue value = RoundDateTime(
            {DayFromCivil(year, month, day), ((hour * 60 + minute) * 60 + second) * 1000 + ms});
        if (!InDateTimeRange(value))
            return invalid();
        return value;
    }
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // An empty text is day 0, 1900-01-01, as SQL Server reads it.
    if (text.empty())
        return DateTimeValue{};
    size_t pos = 0;
    int year = 1900, month = 1, day = 1, ms = 0;
    size_t colon = text.find(':');
    bool timeOnly = colon != std::string_view::npos && colon <= 2;
    if (!timeOnly) {
        if (!ParseDatePart(text, pos, style, year, month, day))
            return std::nullopt;
        if (pos < text.size()) {
            if (text[pos] != ' ' && text[pos] != 'T')
                return std::nullopt;
            while (pos < text.size() && (text[pos] == ' ' || text[pos] == 'T'))
                ++pos;
            if (!ParseTimePart(text, pos, ms))
                return std::nullopt;
        }
    } else if (!ParseTimePart(text, pos, ms)) {
        return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;
    if (!ValidDate(year, month, day))
        return invalid();
    DateTimeValue value = RoundDateTime({DayFromCivil(year, month, day), ms});
    if (!InDateTimeRange(value))
        return invalid();
    return value;
}

DateTimeValue DateTimeFromDays(double days) {
    qint64 whole = static_cast<qint64>(days);
    if (static_cast<double>(whole) > days)
        --whole;
    const double fraction = days - static_cast<double>(whole);
    // The time of day in SQL Server's 1/300 s ticks, rounded once.
    const qint64 ticks = std::llround(fraction * (kMsPerDay * 3 / 10));
    return RoundDateTime({whole, static_cast<int>((ticks * 10 + 1) / 3)});
}

DateTimeValue RoundDateTime(DateTimeValue value, bool smallDateTime) {
    qint64 ms = value.ms;
    if (smallDateTime) {
        // To the minute from 30 s up, on the datetime's ticks: 29.998 s is 29.997 and rounds
        // down, 29.999 s is 30.000 and rounds up.
        const DateTimeValue ticks = RoundDateTime(value);
        value.day = ticks.day;
        ms = (ticks.ms + 30000) / 60000 * 60000;
    } else {
        const qint64 ticks = (ms * 3 + 5) / 10;
        ms = (ticks * 10 + 1) / 3;
    }
    value.day += FloorDiv(ms, kMsPerDay);
    value.ms = static_cast<int>(ms - FloorDiv(ms, kMsPerDay) * kMsPerDay);
    return value;
}

bool InDateTimeRange(const DateTimeValue& value, bool smallDateTime) {
    static const qint64 smallLast = DayFromCivil(2079, 6, 6);
    static const qint64 first = DayFromCivil(1753, 1, 1);
    static const qint64 last = DayFromCivil(9999, 12, 31);
    if (smallDateTime)
        return value.day >= 0 && value.day <= smallLast;
    return value.day >= first && value.day <= last;
}

std::string FormatCanonical(const DateTimeValue& value) {
    const Civil c = ToCivil(value);
    std::string out;
    out.reserve(23);
    AppendDate(out, c, "ymd", '-', true);
    out.push_back(' ');
    AppendTime(out, c, true);
    return out;
}

std::optional<std::string> FormatDateTimeStyle(const DateTimeValue& value, int style) {
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const Civil c = ToCivil(value);
    std::string out;
    const bool fullYear = style >= 100;
    // The numeric date styles: the order of the parts and their separator.
    static constexpr struct {
        int style;
        const char* order;
        char separator;
    } numericDates[] = {{1, "mdy", '/'}, {2, "ymd", '.'},  {3, "dmy", '/'},  {4, "dmy", '.'},
                        {5, "dmy", '-'}, {10, "mdy", '-'}, {11, "ymd", '/'}, {12, "ymd", '\0'}};
    for (const auto& numeric : numericDates)
        if (style == numeric.style || style == numeric.style + 100) {
            AppendDate(out, c, numeric.order, numeric.separator, fullYear);
            return out;
        }
    switch (style) {
    case 0:
    case 100: // Mon dd yyyy hh:miAM
    case 9:
    case 109: // Mon dd yyyy hh:mi:ss:mmmAM
        out.append(months[c.month - 1]);
        out.push_back(' ');
        AppendNumber(out, c.day, 2, ' ');
        out.push_back(' ');
        AppendNumber(out, c.year, 4);
        out.push_back(' ');
        AppendNumber(out, c.hour % 12 == 0 ? 12 : c.hour % 12, 2, ' ');
        out.push_back(':');
        AppendNumber(out, c.minute, 2);
        if (style == 9 || style == 109) {
            out.push_back(':');
            AppendNumber(out, c.second, 2);
            out.push_back(':');
            AppendNumber(out, c.ms, 3);
        }
        out.append(c.hour < 12 ? "AM" : "PM");
        return out;
    case 6:
    case 106: // dd Mon yy[yy]
    case 13:
    case 113: // dd Mon yyyy hh:mi:ss:mmm
        AppendNumber(out, c.day, 2);
        out.push_back(' ');
        out.append(months[c.month - 1]);
        out.push_back(' ');
        AppendNumber(out, style == 6 ? c.year % 100 : c.year, style == 6 ? 2 : 4);
        if (style == 13 || style == 113) {
            out.push_back(' ');
            AppendTime(out, c, false);
            out.push_back(':');
            AppendNumber(out, c.ms, 3);
        }
        return out;
    case 7:
    case 107: // Mon dd, yy[yy]
        out.append(months[c.month - 1]);
        out.push_back(' ');
        AppendNumber(out, c.day, 2);
        out.append(", ");
        AppendNumber(out, fullYear ? c.year : c.year % 100, fullYear ? 4 : 2);
        return out;
    case 14:
    case 114: // hh:mi:ss:mmm
        AppendTime(out, c, false);
        out.push_back(':');
        AppendNumber(out, c.ms, 3);
        return out;
    case 8:
    case 108:
        AppendTime(out, c, false);
        return out;
    case 20:
    case 120:
    case 21:
    case 121:
    case 25:
        AppendDate(out, c, "ymd", '-', true);
        out.push_back(' ');
        AppendTime(out, c, style != 20 && style != 120);
        return out;
    case 23:
        AppendDate(out, c, "ymd", '-', true);
        return out;
    case 126:
        AppendDate(out, c, "ymd", '-', true);
        out.push_back('T');
        AppendTime(out, c, c.ms != 0);
        return out;
    default:
        break;
    }
    return std::nullopt;
}

qint64 DateDiff(DatePart part, const DateTimeValue& from, const DateTimeValue& to) {
    int y1, m1, d1, y2, m2, d2;
    CivilFromDay(from.day, y1, m1, d1);
    CivilFromDay(to.day, y2, m2, d2);
    switch (part) {
    case DatePart::Year:
        return y2 - y1;
    case DatePart::Quarter:
        return (y2 * 4 + (m2 - 1) / 3) - (y1 * 4 + (m1 - 1) / 3);
    case DatePart::Month:
        return (y2 * 12 + m2) - (y1 * 12 + m1);
    case DatePart::DayOfYear:
    case DatePart::Day:
    case DatePart::Weekday:
        return to.day - from.day;
    case DatePart::Week:
        // Weeks start on Sunday; day 0 (1900-01-01) was a Monday.
        return FloorDiv(to.day + 1, 7) - FloorDiv(from.day + 1, 7);
    case DatePart::Hour:
        return (to.day * 24 + to.ms / 3600000) - (from.day * 24 + from.ms / 3600000);
    case DatePart::Minute:
        return (to.day * 1440 + to.ms / 60000) - (from.day * 1440 + from.ms / 60000);
    case DatePart::Second:
        return (to.day * 86400 + to.ms / 1000) - (from.day * 86400 + from.ms / 1000);
    case DatePart::Millisecond:
        return (to.day - from.day) * kMsPerDay + (to.ms - from.ms);
    }
    return 0;
}

std::optional<DateTimeValue> DateAdd(DatePart part, qint64 amount, const DateTimeValue& value) {
    DateTimeValue result = value;
    switch (part) {
    case DatePart::Year:
    case DatePart::Quarter:
    case DatePart::Month: {
        int y, m, d;
        CivilFromDay(value.day, y, m, d);
        const qint64 months = amount * (part == DatePart::Year      ? 12
                                        : part == DatePart::Quarter ? 3
                                                                    : 1);
        const qint64 index = static_cast<qint64>(y) * 12 + (m - 1) + months;
        const qint64 newYear = FloorDiv(index, 12);
        if (newYear < 1753 || newYear > 9999)
            return std::nullopt;
        const int newMonth = static_cast<int>(index - newYear * 12) + 1;
        const int newDay = std::min(d, DaysInMonth(static_cast<int>(newYear), newMonth));
        result.day = DayFromCivil(static_cast<int>(newYear), newMonth, newDay);
        break;
    }
    case DatePart::DayOfYear:
    case DatePart::Day:
    case DatePart::Weekday:
        result.day += amount;
        break;
    case DatePart::Week:
        result.day += amount * 7;
        break;
    case DatePart::Hour:
    case DatePart::Minute:
    case DatePart::Second:
    case DatePart::Millisecond: {
        const qint64 unit = part == DatePart::Hour     ? 3600000
                            : part == DatePart::Minute ? 60000
                            : part == DatePart::Second ? 1000
                                                       : 1;
        const qint64 total = value.ms + amount * unit;
        result.day += FloorDiv(total, kMsPerDay);
        result.ms = static_cast<int>(total - FloorDiv(total, kMsPerDay) * kMsPerDay);
        result = RoundDateTime(result);
        break;
    }
    }
    if (!InDateTimeRange(result))
        return std::nullopt;
    return result;
}

int DatePartOf(DatePart part, const DateTimeValue& value) {
    const Civil c = ToCivil(value);
    switch (part) {
    case DatePart::Year:
        return c.year;
    case DatePart::Quarter:
        return (c.month - 1) / 3 + 1;
    case DatePart::Month:
        return c.month;
    case DatePart::DayOfYear:
        return static_cast<int>(value.day - DayFromCivil(c.year, 1, 1)) + 1;
    case DatePart::Day:
        return c.day;
    case DatePart::Week: {
        const qint64 jan1 = DayFromCivil(c.year, 1, 1);
        return static_cast<int>(FloorDiv(value.day + 1, 7) - FloorDiv(jan1 + 1, 7)) + 1;
    }
    case DatePart::Weekday:
        // Sunday is 1 (SET DATEFIRST 7, SQL Server's default for us_english and Chinese).
        return static_cast<int>(value.day + 1 - FloorDiv(value.day + 1, 7) * 7) + 1;
    case DatePart::Hour:
        return c.hour;
    case DatePart::Minute:
        return c.minute;
    case DatePart::Second:
        return c.second;
    case DatePart::Millisecond:
        return c.ms;
    }
    return 0;
}

} // namespace kelvo::engine::tsql
