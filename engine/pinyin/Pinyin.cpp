#include "engine/pinyin/Pinyin.h"

#include "engine/pinyin/PinyinTable.h"

#include <algorithm>

namespace kelvo::engine {

namespace {

// The ideographs start at U+3400; everything below passes through without a lookup.
constexpr char32_t kFirstIdeograph = 0x3400;

char LetterOf(char32_t codePoint) {
    using namespace pinyin_table;
    if (codePoint < kFirstIdeograph) {
        return 0;
    }
    for (std::size_t i = 0; i < kDenseBlockCount; ++i) {
        const DenseBlock& block = kDenseBlocks[i];
        if (codePoint >= block.first && codePoint <= block.last) {
            const char letter = block.letters[codePoint - block.first];
            return letter == '.' ? 0 : letter;
        }
    }
    const std::uint32_t* end = kSupplementary + kSupplementaryCount;
    const std::uint32_t* found =
        std::lower_bound(kSupplementary, end, codePoint,
                         [](std::uint32_t entry, char32_t cp) { return (entry >> 8) < cp; });
    if (found != end && (*found >> 8) == codePoint) {
        return static_cast<char>(*found & 0xFF);
    }
    return 0;
}

} // namespace

QString PinyinInitials(QStringView text) {
    QString result;
    result.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar unit = text[i];
        if (unit.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
            const QChar low = text[i + 1];
            ++i;
            if (const char letter = LetterOf(QChar::surrogateToUcs4(unit, low))) {
                result.append(QLatin1Char(letter));
            } else {
                result.append(unit);
                result.append(low);
            }
            continue;
        }
        if (const char letter = LetterOf(unit.unicode())) {
            result.append(QLatin1Char(letter));
        } else {
            result.append(unit);
        }
    }
    return result;
}

} // namespace kelvo::engine
