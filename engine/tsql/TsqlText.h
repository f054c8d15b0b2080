#pragma once

#include <QString>

#include <string_view>

// Texts measured as SQL Server measures them: char and varchar count bytes of the database's
// Chinese code page (GB18030, of which GBK and GB2312 are parts), nchar and nvarchar count UTF-16
// units. The engine keeps every text as UTF-8.

namespace kelvo::engine::tsql {

// Bytes one code point takes in the code page.
int CodePageBytes(char32_t c);

// Decodes one code point of UTF-8 and moves past it.
char32_t DecodeUtf8(const unsigned char*& p, const unsigned char* end);

qint64 TextLength(std::string_view utf8, bool unicode);
int TextLength(const QString& text, bool unicode);

// The byte offset at which to cut a UTF-8 text so that at most `limit` units remain, never
// splitting a character.
size_t CutOffset(std::string_view utf8, qint64 limit, bool unicode);

} // namespace kelvo::engine::tsql
