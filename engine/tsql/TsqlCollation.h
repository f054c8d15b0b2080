#pragma once

#include <string_view>

// The database's text order, Chinese_PRC_CI_AS: Chinese by pinyin, letters without regard to
// case or width but with regard to accents, trailing blanks ignored. It is ICU's Chinese
// collation at secondary strength, the same QCollator the data grids sort with on the client.

namespace kelvo::engine::tsql {

// Negative, zero or positive as UTF-8 text a sorts before, with or after b.
int CompareText(std::string_view a, std::string_view b);

// Identifies the order; indexes built under another one must be rebuilt.
int TextOrderVersion();

} // namespace kelvo::engine::tsql
