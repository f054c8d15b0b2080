#pragma once

// The letter table that generate_pinyin_table.py writes into PinyinTable.cpp.

#include <cstddef>
#include <cstdint>

namespace kelvo::engine::pinyin_table {

// One letter per code point from first to last; '.' where a code point has no reading.
struct DenseBlock {
    char32_t first;
    char32_t last;
    const char* letters;
};

extern const DenseBlock kDenseBlocks[];
extern const std::size_t kDenseBlockCount;

// Code points beyond the dense blocks, ascending, each packed as (code point << 8) | letter.
extern const std::uint32_t kSupplementary[];
extern const std::size_t kSupplementaryCount;

} // namespace kelvo::engine::pinyin_table
