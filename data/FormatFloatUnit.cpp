#include "data/FormatFloatUnit.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

// Splits at ";" outside quotes.
QStringList Sections(const QString& format) {
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    sections.append(current);
    return sections;
}

bool IsPlaceholder(QChar c) {
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') ||
           c == QLatin1Char('.');
}

// Literal text with its quotes removed.
QString Literal(const QString& text) {
    QString result;
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                result += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else {
            result += c;
        }
    }
    return result;
}

QString FormatSection(const QString& section, double magnitude, bool negative) {
    // The number part runs from the first to the last placeholder outside quotes.
    qsizetype first = -1;
    qsizetype last = -1;
    QChar quote;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (IsPlaceholder(c)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return Literal(section);

    const QString pattern = section.mid(first, last - first + 1);
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString integerPattern = point < 0 ? pattern : pattern.left(point);
    const QString fractionPattern = point < 0 ? QString() : pattern.mid(point + 1);
    const bool grouping = integerPattern.contains(QLatin1Char(','));
    const qsizetype minInteger = integerPattern.count(QLatin1Char('0'));
    const qsizetype minFraction = fractionPattern.count(QLatin1Char('0'));
    const qsizetype maxFraction = minFraction + fractionPattern.count(QLatin1Char('#'));

    const QString fixed = QString::number(magnitude, 'f', static_cast<int>(maxFraction));
    const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
    QString integer = dot < 0 ? fixed : fixed.left(dot);
    QString fraction = dot < 0 ? QString() : fixed.mid(dot + 1);
    while (fraction.size() > minFraction && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    const bool zero = integer.count(QLatin1Char('0')) == integer.size() &&
                      fraction.count(QLatin1Char('0')) == fraction.size();
    if (integer == QLatin1String("0") && minInteger == 0)
        integer.clear();
    while (integer.size() < minInteger)
        integer.prepend(QLatin1Char('0'));
    if (grouping) {
        for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
            integer.insert(i, QLatin1Char(','));
    }
    QString number = integer;
    if (!fraction.isEmpty())
        number += QLatin1Char('.') + fraction;
    if (negative && !zero)
        number.prepend(QLatin1Char('-'));
    return Literal(section.left(first)) + number + Literal(section.mid(last + 1));
}

} // namespace

QString FormatFloat(const QString& format, double value) {
    if (!std::isfinite(value))
        return QString::number(value);
    if (format.isEmpty()) {
        const double magnitude = std::fabs(value);
        if (magnitude != 0 && (magnitude >= 1e15 || magnitude < 1e-4))
            return QString::number(value, 'g', QLocale::FloatingPointShortest);
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    }
    const QStringList sections = Sections(format);
    if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        return FormatSection(sections[2], 0, false);
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return FormatSection(sections[1], -value, false);
    return FormatSection(sections[0], std::fabs(value), value < 0);
}
