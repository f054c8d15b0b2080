#include "engine/tsql/TsqlCollation.h"

#include "engine/tsql/TsqlText.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

namespace kelvo::engine::tsql {
namespace {

QCollator MakeCollator() {
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Where each ASCII character sorts under the collator, case variants sharing a place; 0 for
// characters the collator ignores. Printable ASCII has one collation element each and no
// contractions, so two texts whose first difference is between two such characters compare as
// those characters do.
const std::array<unsigned char, 128>& AsciiRanks() {
    static const std::array<unsigned char, 128> ranks = [] {
        std::array<unsigned char, 128> table{};
        const QCollator collator = MakeCollator();
        std::vector<char16_t> characters;
        for (char16_t c = 0; c < 128; ++c) {
            if (collator.compare(QString(QChar(c)), QString()) != 0)
                characters.push_back(c);
        }
        std::stable_sort(characters.begin(), characters.end(), [&](char16_t x, char16_t y) {
            return collator.compare(QString(QChar(x)), QString(QChar(y))) < 0;
        });
        unsigned char rank = 0;
        for (size_t i = 0; i < characters.size(); ++i) {
            if (i == 0 || collator.compare(QString(QChar(characters[i - 1])),
                                           QString(QChar(characters[i]))) != 0)
                ++rank;
            table[characters[i]] = rank;
        }
        return table;
    }();
    return ranks;
}

void ToUtf16(std::string_view text, std::u16string& out) {
    out.clear();
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        const char32_t c = DecodeUtf8(p, end);
        if (c > 0xFFFF) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
}

int CompareWithCollator(std::string_view a, std::string_view b) {
    thread_local const QCollator collator = MakeCollator();
    thread_local std::u16string x, y;
    ToUtf16(a, x);
    ToUtf16(b, y);
    const int order = collator.compare(QStringView(x.data(), static_cast<qsizetype>(x.size())),
                                       QStringView(y.data(), static_cast<qsizetype>(y.size())));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// The first position from `from` on where a and b differ, or `end`; eight bytes at a time (the
// lowest differing byte of a little-endian word is the first).
static_assert(std::endian::native == std::endian::little);
size_t FirstDifference(std::string_view a, std::string_view b, size_t from, size_t end) {
    size_t i = from;
    for (; i + 8 <= end; i += 8) {
        quint64 x;
        quint64 y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y)
            return i + static_cast<size_t>(__builtin_ctzll(x ^ y) / 8);
    }
    while (i < end && a[i] == b[i])
        ++i;
    return i;
}

std::string_view TrimTrailingBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

int CompareText(std::string_view a, std::string_view b) {
    a = TrimTrailingBlanks(a);
    b = TrimTrailingBlanks(b);
    const std::array<unsigned char, 128>& ranks = AsciiRanks();
    const size_t common = std::min(a.size(), b.size());
    size_t i = 0;
    while (true) {
        i = FirstDifference(a, b, i, common);
        if (i == common)
            break;
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        ++i;
        if (x >= 0x80 || y >= 0x80 || ranks[x] == 0 || ranks[y] == 0)
            return CompareWithCollator(a, b);
        if (ranks[x] != ranks[y])
            return ranks[x] < ranks[y] ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // One is the other up to case, followed by more: more sorts after, unless the collator
    // ignores what follows.
    const std::string_view longer = a.size() > b.size() ? a : b;
    const auto next = static_cast<unsigned char>(longer[common]);
    if (next >= 0x80 || ranks[next] == 0)
        return CompareWithCollator(a, b);
    return a.size() > b.size() ? 1 : -1;
}

int TextOrderVersion() {
    // The revision of this order, and the Qt (and so ICU) it was built with.
    constexpr int kRevision = 1;
    return (kRevision << 24) | QT_VERSION;
}

} // namespace kelvo::engine::tsql
