/*
 * Measures and cuts UTF-8 text in the units SQL Server uses: UTF-16 code units for the unicode
 * types and GB18030 bytes for the others. DecodeUtf8 steps through a text one code point at a time
 * and CodePageBytes prices each one. TextLength sums those prices over the whole text, and
 * CutOffset sums them until a limit is passed. Which BMP characters take four code-page bytes is
 * learned once, on first use, from Qt's GB18030 encoder.
 */
#include "engine/tsql/TsqlText.h"

#include <QStringEncoder>

#include <bitset>
#include <memory>

namespace kelvo::engine::tsql {
namespace {

// Which code points of the Basic Multilingual Plane take four bytes; read once from the
// encoder, by encoding them all and reading the lengths off the GB18030 byte structure.
const std::bitset<0x10000>& FourByteCharacters() {
    // The table is built on first use; C++ runs this initialization once even with concurrent
    // callers.
    static const std::unique_ptr<std::bitset<0x10000>> table = [] {
        auto four = std::make_unique<std::bitset<0x10000>>();
        QString all;
        all.reserve(0x10000);
        // Starting at 0x80 keeps single-byte ASCII out of the string, so each character takes
        // exactly two or four bytes and at stays on a character boundary. Surrogate halves are
        // left out, and their bits stay false.
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (c < 0xD800 || c > 0xDFFF)
                all.append(QChar(static_cast<char16_t>(c)));
        }
        QStringEncoder encoder("GB18030");
        const QByteArray bytes = encoder.encode(all);
        qsizetype at = 0;
        for (const QChar c : std::as_const(all)) {
            if (at >= bytes.size())
                break;
            const auto second =
                static_cast<unsigned char>(bytes.at(at + 1 < bytes.size() ? at + 1 : at));
            // In GB18030 the second byte of a four-byte code is a digit, 0x30 to 0x39, while that
            // of a two-byte code is 0x40 or above.
            const bool isFour = second >= 0x30 && second <= 0x39;
            (*four)[c.unicode()] = isFour;
            at += isFour ? 4 : 2;
        }
        return four;
    }();
    return *table;
}

} // namespace

int CodePageBytes(char32_t c) {
    if (c < 0x80)
        return 1;
    if (c >= 0x4E00 && c <= 0x9FA5) // the unified ideographs of GBK
        return 2;
    // Code points beyond the BMP always take four bytes in GB18030.
    if (c > 0xFFFF)
        return 4;
    return FourByteCharacters()[c] ? 4 : 2;
}

char32_t DecodeUtf8(const unsigned char*& p, const unsigned char* end) {
    const unsigned c = *p++;
    if (c < 0x80)
        return c;
    int more;
    char32_t code;
    if ((c & 0xE0) == 0xC0) {
        more = 1;
        code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        more = 2;
        code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        more = 3;
        code = c & 0x07;
    } else {
        // A continuation byte or a byte of 0xF8 or more in lead position yields U+FFFD, having
        // consumed only that byte.
        return 0xFFFD;
    }
    // Stops early at the end or at a byte that is not a continuation, returning the bits gathered
    // so far and leaving p on that byte.
    while (more-- > 0 && p < end && (*p & 0xC0) == 0x80)
        code = (code << 6) | (*p++ & 0x3F);
    return code;
}

qint64 TextLength(std::string_view utf8, bool unicode) {
    auto p = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* end = p + utf8.size();
    qint64 length = 0;
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            ++length;
            continue;
        }
        const char32_t c = DecodeUtf8(p, end);
        // "a中😀" counts 1+1+2 = 4 as unicode and 1+2+4 = 7 in the code page.
        length += unicode ? (c > 0xFFFF ? 2 : 1) : CodePageBytes(c);
    }
    return length;
}

int TextLength(const QString& text, bool unicode) {
    if (unicode)
        return static_cast<int>(text.size());
    int length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is one supplementary character and so four code-page bytes; an unpaired
        // surrogate is priced by its own unit.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            length += 4;
            ++i;
        } else {
            length += CodePageBytes(c.unicode());
        }
    }
    return length;
}

size_t CutOffset(std::string_view utf8, qint64 limit, bool unicode) {
    auto begin = reinterpret_cast<const unsigned char*>(utf8.data());
    auto p = begin;
    const unsigned char* end = p + utf8.size();
    qint64 length = 0;
    while (p < end) {
        const unsigned char* start = p;
        const char32_t c = *p < 0x80 ? *p++ : DecodeUtf8(p, end);
        length += c < 0x80 ? 1 : unicode ? (c > 0xFFFF ? 2 : 1) : CodePageBytes(c);
        // Returns the start of the character that crosses the limit. "a中b" with limit 2 in the
        // code page reaches 3 at 中, so the cut is at byte 1 and only "a" stays.
        if (length > limit)
            return static_cast<size_t>(start - begin);
    }
    return utf8.size();
}

} // namespace kelvo::engine::tsql
