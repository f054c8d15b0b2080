#include "engine/tsql/TsqlLike.h"

#include "engine/tsql/TsqlRuntimeSupport.h"
#include "engine/tsql/TsqlText.h"

#include <memory>
#include <string>
#include <vector>

namespace kelvo::engine::runtime {
namespace {

using tsql::DecodeUtf8;

// A compiled SQL Server LIKE pattern: %, _, [set], [^set], an optional escape character;
// letters folded so that matching ignores case.
struct LikePattern {
    enum class Kind { Literal, Any, Many, Set };
    struct Item {
        Kind kind = Kind::Literal;
        char32_t c = 0;
        std::vector<std::pair<char32_t, char32_t>> ranges;
        bool negated = false;
    };
    std::string source;
    std::string escape;
    std::vector<Item> items;
};

// The text's characters, folded for matching unless `folded` is false.
std::u32string Decode(std::string_view text, bool folded = true) {
    std::u32string out;
    out.reserve(text.size());
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        const char32_t c = DecodeUtf8(p, end);
        out.push_back(folded ? Fold(c) : c);
    }
    return out;
}

LikePattern* CompileLike(std::string_view source, std::string_view escapeText) {
    auto* pattern = new LikePattern;
    pattern->source.assign(source);
    pattern->escape.assign(escapeText);
    const std::u32string p = Decode(source);
    // The escape character is found by its exact code, whatever the collation folds.
    const std::u32string exact = Decode(source, false);
    const std::u32string escape = Decode(escapeText, false);
    const char32_t esc = escape.empty() ? 0 : escape[0];
    for (size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        LikePattern::Item item;
        if (esc != 0 && exact[i] == esc && i + 1 < p.size()) {
            item.c = p[++i];
        } else if (c == U'%') {
            if (!pattern->items.empty() && pattern->items.back().kind == LikePattern::Kind::Many)
                continue;
            item.kind = LikePattern::Kind::Many;
        } else if (c == U'_') {
            item.kind = LikePattern::Kind::Any;
        } else if (c == U'[' && p.find(U']', i + 1) != std::u32string::npos) {
            const size_t close = p.find(U']', i + 1);
            size_t j = i + 1;
            item.kind = LikePattern::Kind::Set;
            if (j < close && p[j] == U'^' && close - j > 1) {
                item.negated = true;
                ++j;
            }
            for (; j < close; ++j) {
                if (j + 2 < close && p[j + 1] == U'-')
                    item.ranges.emplace_back(p[j], p[j + 2]), j += 2;
                else
                    item.ranges.emplace_back(p[j], p[j]);
            }
            i = close;
        } else {
            item.c = c;
        }
        pattern->items.push_back(std::move(item));
    }
    return pattern;
}

bool MatchesOne(const LikePattern::Item& item, char32_t c) {
    switch (item.kind) {
    case LikePattern::Kind::Literal:
        return item.c == c;
    case LikePattern::Kind::Any:
        return true;
    case LikePattern::Kind::Set: {
        bool inside = false;
        for (const auto& [low, high] : item.ranges) {
            if (c >= low && c <= high) {
                inside = true;
                break;
            }
        }
        return inside != item.negated;
    }
    case LikePattern::Kind::Many:
        break;
    }
    return false;
}

bool MatchLike(const LikePattern& pattern, const std::u32string& text) {
    const auto& items = pattern.items;
    size_t t = 0, p = 0;
    size_t starItem = std::string::npos, starText = 0;
    while (t < text.size()) {
        if (p < items.size() && items[p].kind == LikePattern::Kind::Many) {
            starItem = p++;
            starText = t;
        } else if (p < items.size() && MatchesOne(items[p], text[t])) {
            ++p;
            ++t;
        } else if (starItem != std::string::npos) {
            p = starItem + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < items.size() && items[p].kind == LikePattern::Kind::Many)
        ++p;
    return p == items.size();
}

// Matches value against pattern (argument `patternAt` of the call) with an optional escape.
// Code-page texts match with or without their trailing blanks, Unicode texts only with them, as
// SQL Server's ASCII and Unicode pattern matching do.
void MatchPattern(sqlite3_context* ctx, sqlite3_value* value, int patternAt, sqlite3_value* pattern,
                  sqlite3_value* escapeValue, bool unicode) {
    if (sqlite3_value_type(value) == SQLITE_NULL || sqlite3_value_type(pattern) == SQLITE_NULL ||
        (escapeValue != nullptr && sqlite3_value_type(escapeValue) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string_view source = Text(pattern);
    const std::string_view escape = escapeValue != nullptr ? Text(escapeValue) : std::string_view();
    if (escapeValue != nullptr && Utf8Length(escape) != 1) {
        Fail(ctx, 506,
             QStringLiteral("The invalid escape character \"%1\" was specified in a LIKE "
                            "predicate.")
                 .arg(FromUtf8(escape)));
        return;
    }
    thread_local std::u32string text;
    const std::string_view raw = Text(value);
    text = Decode(raw);
    // A code-page text also matches without its trailing blanks.
    const size_t blanks = unicode ? 0 : raw.size() - TrimTrailingBlanks(raw).size();
    const auto matches = [blanks](const LikePattern& pattern, std::u32string& subject) {
        if (MatchLike(pattern, subject))
            return true;
        if (blanks == 0)
            return false;
        subject.resize(subject.size() - blanks);
        return MatchLike(pattern, subject);
    };
    const auto* cached = static_cast<const LikePattern*>(sqlite3_get_auxdata(ctx, patternAt));
    if (cached != nullptr && cached->source == source && cached->escape == escape) {
        sqlite3_result_int(ctx, matches(*cached, text));
        return;
    }
    // SQLite keeps the compiled pattern while the pattern argument stays the same; it may also
    // drop it at once, so the match is done before handing it over.
    std::unique_ptr<LikePattern> compiled(CompileLike(source, escape));
    const bool matched = matches(*compiled, text);
    sqlite3_set_auxdata(ctx, patternAt, compiled.release(),
                        [](void* p) { delete static_cast<LikePattern*>(p); });
    sqlite3_result_int(ctx, matched);
}

// The LIKE operator: like(pattern, value[, escape]), code-page rules.
void Like(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    MatchPattern(ctx, argv[1], 0, argv[0], argc > 2 ? argv[2] : nullptr, false);
}

// tsql_like(value, pattern[, escape], unicode).
void TsqlLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    MatchPattern(ctx, argv[0], 1, argv[1], argc > 3 ? argv[2] : nullptr,
                 sqlite3_value_int(argv[argc - 1]) != 0);
}

} // namespace

void RegisterLike(sqlite3* db) {
    static const Registration functions[] = {
        {"like", 2, Like},
        {"like", 3, Like},
        {"tsql_like", 3, TsqlLike},
        {"tsql_like", 4, TsqlLike},
    };
    Register(db, functions, std::size(functions));
}

} // namespace kelvo::engine::runtime
