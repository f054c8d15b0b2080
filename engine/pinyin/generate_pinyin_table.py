#!/usr/bin/env python3
"""Generates PinyinTable.cpp: the upper-case pinyin initial of every CJK ideograph that has a
Mandarin reading in the Unicode Han Database.

Usage: generate_pinyin_table.py [--unihan Unihan_Readings.txt(.bz2)]
                                [--unicode-data UnicodeData.txt] [--output PinyinTable.cpp]

The defaults are the files of Debian's unicode-data package. The reading of a character is the
first of kMandarin (the most customary reading; its first value is the one preferred in mainland
China), else the most frequent of kHanyuPinlu, else the first of kHanyuPinyin, else the first of
kXHC1983. Two refinements:
- GB 2312 files its 3755 level-1 hanzi in pinyin order, and pinyin searches written against SQL
  Server's Chinese_PRC collation use exactly that order; so a level-1 hanzi takes the letter of
  the section it is filed under (长 under C, 曾 under Z, 厦 under X), which keeps names searchable
  by the initials people type for them.
- A compatibility ideograph without a reading of its own takes the letter of the unified
  ideograph it decomposes to (UnicodeData.txt).
"""

import argparse
import bz2
import os
import re
import sys
import unicodedata

FIELD_ORDER = ("kMandarin", "kHanyuPinlu", "kHanyuPinyin", "kXHC1983")

# First GB 2312 code of each initial letter's section among the level-1 hanzi (B0A1..D7F9);
# no syllable starts with I, U or V.
GB2312_LEVEL1_SECTIONS = (
    (0xB0A1, "A"), (0xB0C5, "B"), (0xB2C1, "C"), (0xB4EE, "D"), (0xB6EA, "E"), (0xB7A2, "F"),
    (0xB8C1, "G"), (0xB9FE, "H"), (0xBBF7, "J"), (0xBFA6, "K"), (0xC0AC, "L"), (0xC2E8, "M"),
    (0xC4C3, "N"), (0xC5B6, "O"), (0xC5BE, "P"), (0xC6DA, "Q"), (0xC8BB, "R"), (0xC8F6, "S"),
    (0xCBFA, "T"), (0xCDDA, "W"), (0xCEF4, "X"), (0xD1B9, "Y"), (0xD4D1, "Z"),
)
GB2312_LEVEL1_LAST = 0xD7F9

# The sections follow the standard's own order; Unihan's preferred reading puts a few polyphones
# elsewhere (about twenty). Many more would mean a mistyped boundary above.
MAX_SECTION_DISAGREEMENTS = 40

# Code points of the Basic Multilingual Plane are stored one letter each in dense blocks (direct
# index); a gap longer than this starts a new block. The rest is a sorted list.
DENSE_GAP = 64
NO_LETTER = "."
LETTERS_PER_LINE = 64

UNICODE_LICENSE_V3 = """\
UNICODE LICENSE V3

COPYRIGHT AND PERMISSION NOTICE

Copyright © 1991-2022 Unicode, Inc.

NOTICE TO USER: Carefully read the following legal agreement. BY
DOWNLOADING, INSTALLING, COPYING OR OTHERWISE USING DATA FILES, AND/OR
SOFTWARE, YOU UNEQUIVOCALLY ACCEPT, AND AGREE TO BE BOUND BY, ALL OF THE
TERMS AND CONDITIONS OF THIS AGREEMENT. IF YOU DO NOT AGREE, DO NOT
DOWNLOAD, INSTALL, COPY, DISTRIBUTE OR USE THE DATA FILES OR SOFTWARE.

Permission is hereby granted, free of charge, to any person obtaining a
copy of data files and any associated documentation (the "Data Files") or
software and any associated documentation (the "Software") to deal in the
Data Files or Software without restriction, including without limitation
the rights to use, copy, modify, merge, publish, distribute, and/or sell
copies of the Data Files or Software, and to permit persons to whom the
Data Files or Software are furnished to do so, provided that either (a)
this copyright and permission notice appear with all copies of the Data
Files or Software, or (b) this copyright and permission notice appear in
associated Documentation.

THE DATA FILES AND SOFTWARE ARE PROVIDED "AS IS", WITHOUT WARRANTY OF ANY
KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT OF
THIRD PARTY RIGHTS.

IN NO EVENT SHALL THE COPYRIGHT HOLDER OR HOLDERS INCLUDED IN THIS NOTICE
BE LIABLE FOR ANY CLAIM, OR ANY SPECIAL INDIRECT OR CONSEQUENTIAL DAMAGES,
OR ANY DAMAGES WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS,
WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION,
ARISING OUT OF OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THE DATA
FILES OR SOFTWARE.

Except as contained in this notice, the name of a copyright holder shall
not be used in advertising or otherwise to promote the sale, use or other
dealings in these Data Files or Software without prior written
authorization of the copyright holder."""


def open_text(path):
    if path.endswith(".bz2"):
        return bz2.open(path, "rt", encoding="utf-8")
    return open(path, "rt", encoding="utf-8")


def first_reading(field, value):
    """The preferred reading of one Unihan field value."""
    if field == "kMandarin":
        return value.split()[0]
    if field == "kHanyuPinlu":
        # "xíng(2943) háng(218)": readings with their frequency in a corpus.
        best = max(value.split(), key=lambda item: int(item[item.index("(") + 1:-1]))
        return best[:best.index("(")]
    # kHanyuPinyin / kXHC1983: "20811.060:háng,xìng 0460.010:xìng", locations then readings.
    return value.split()[0].split(":", 1)[1].split(",")[0]


def initial_of(reading):
    letter = unicodedata.normalize("NFD", reading)[0].upper()
    if not ("A" <= letter <= "Z"):
        raise ValueError(f"reading {reading!r} does not start with a Latin letter")
    return letter


def read_unihan(path):
    """Returns ({code point: letter}, Unicode version, file date)."""
    version = date = None
    values = {}
    with open_text(path) as lines:
        for line in lines:
            if line.startswith("#"):
                match = re.match(r"#\s*Unicode version:\s*(\S+)", line)
                if match:
                    version = match.group(1)
                match = re.match(r"#\s*Date:\s*(\d{4}-\d{2}-\d{2})", line)
                if match:
                    date = match.group(1)
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 3 or parts[1] not in FIELD_ORDER:
                continue
            values.setdefault(int(parts[0][2:], 16), {})[parts[1]] = parts[2]
    if version is None:
        raise ValueError(f"{path}: no 'Unicode version' line in the header")
    letters = {}
    for code_point, fields in values.items():
        field = next(f for f in FIELD_ORDER if f in fields)
        letters[code_point] = initial_of(first_reading(field, fields[field]))
    return letters, version, date


def read_compatibility_decompositions(path):
    """{compatibility ideograph: unified ideograph} from UnicodeData.txt, and its version."""
    mapping = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            fields = line.split(";")
            if fields[1].startswith("CJK COMPATIBILITY IDEOGRAPH-") and fields[5]:
                target = fields[5].split()
                if len(target) == 1:
                    mapping[int(fields[0], 16)] = int(target[0], 16)
    return mapping


def gb2312_level1_letters():
    """{code point: letter of its GB 2312 section} for the level-1 hanzi."""
    letters = {}
    for lead in range(0xB0, 0xD8):
        for trail in range(0xA1, 0xFF):
            code = lead << 8 | trail
            if code > GB2312_LEVEL1_LAST:
                break
            character = bytes((lead, trail)).decode("gb2312")
            section = max(start for start, _ in GB2312_LEVEL1_SECTIONS if start <= code)
            letters[ord(character)] = dict(GB2312_LEVEL1_SECTIONS)[section]
    if len(letters) != 3755:
        raise ValueError(f"expected 3755 level-1 hanzi, decoded {len(letters)}")
    return letters


def build_table(unihan_letters, decompositions):
    table = dict(unihan_letters)
    for compat, unified in decompositions.items():
        if compat not in table and unified in table:
            table[compat] = table[unified]
    level1 = gb2312_level1_letters()
    disagreements = [cp for cp, letter in level1.items() if table.get(cp) != letter]
    if len(disagreements) > MAX_SECTION_DISAGREEMENTS:
        raise ValueError(f"{len(disagreements)} level-1 hanzi disagree with their GB 2312 section")
    table.update(level1)
    return table, len(disagreements)


def dense_blocks(code_points):
    blocks = []
    for cp in code_points:
        if blocks and cp - blocks[-1][-1] <= DENSE_GAP:
            blocks[-1].append(cp)
        else:
            blocks.append([cp])
    return [(block[0], block[-1]) for block in blocks]


def render(table, version, date, overrides):
    bmp = sorted(cp for cp in table if cp <= 0xFFFF)
    supplementary = sorted(cp for cp in table if cp > 0xFFFF)
    blocks = dense_blocks(bmp)

    out = []
    out.append("// Generated by engine/pinyin/generate_pinyin_table.py; do not edit.")
    out.append("//")
    out.append("// The upper-case pinyin initial of every CJK ideograph with a Mandarin reading.")
    out.append(f"// Source: the Unicode Han Database (Unihan), Unihan_Readings.txt of Unicode {version}"
               + (f" ({date})" if date else "") + ",")
    out.append("// fields kMandarin, kHanyuPinlu, kHanyuPinyin and kXHC1983 in that order of preference;")
    out.append(f"// compatibility ideographs through their decomposition in UnicodeData.txt of Unicode {version};")
    out.append("// the 3755 level-1 hanzi of GB 2312 by the pinyin section the standard files them under")
    out.append(f"// ({overrides} of them differ from Unihan's preferred reading).")
    out.append(f"// {len(table)} code points: {len(bmp)} in the BMP, {len(supplementary)} beyond it.")
    out.append("// The data were modified: only the first letter of one reading per character is kept.")
    out.append("//")
    out.append("// Licence of the Unicode data (Unicode License v3, SPDX Unicode-3.0, under the Unicode")
    out.append("// Terms of Use, https://www.unicode.org/terms_of_use.html):")
    out.append("//")
    for line in UNICODE_LICENSE_V3.splitlines():
        out.append(("// " + line).rstrip())
    out.append("")
    out.append('#include "engine/pinyin/PinyinTable.h"')
    out.append("")
    out.append("namespace kelvo::engine::pinyin_table {")
    out.append("")
    out.append("// clang-format off")
    names = []
    for first, last in blocks:
        name = f"kLetters{first:04X}"
        names.append((first, last, name))
        letters = "".join(table.get(cp, NO_LETTER) for cp in range(first, last + 1))
        out.append(f"static const char {name}[] =")
        for start in range(0, len(letters), LETTERS_PER_LINE):
            end = ";" if start + LETTERS_PER_LINE >= len(letters) else ""
            out.append(f'    "{letters[start:start + LETTERS_PER_LINE]}"{end}')
        out.append("")
    out.append("const DenseBlock kDenseBlocks[] = {")
    for first, last, name in names:
        out.append(f"    {{0x{first:04X}, 0x{last:04X}, {name}}},")
    out.append("};")
    out.append("const std::size_t kDenseBlockCount = sizeof(kDenseBlocks) / sizeof(kDenseBlocks[0]);")
    out.append("")
    out.append("const std::uint32_t kSupplementary[] = {")
    entries = [f"0x{cp << 8 | ord(table[cp]):08X}," for cp in supplementary]
    for start in range(0, len(entries), 8):
        out.append("    " + " ".join(entries[start:start + 8]))
    out.append("};")
    out.append("const std::size_t kSupplementaryCount = sizeof(kSupplementary) / sizeof(kSupplementary[0]);")
    out.append("// clang-format on")
    out.append("")
    out.append("} // namespace kelvo::engine::pinyin_table")
    return "\n".join(out) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--unihan", default="/usr/share/unicode/Unihan_Readings.txt.bz2")
    parser.add_argument("--unicode-data", default="/usr/share/unicode/UnicodeData.txt")
    parser.add_argument("--output", default=os.path.join(here, "PinyinTable.cpp"))
    args = parser.parse_args()

    unihan_letters, version, date = read_unihan(args.unihan)
    decompositions = read_compatibility_decompositions(args.unicode_data)
    table, overrides = build_table(unihan_letters, decompositions)
    with open(args.output, "w", encoding="utf-8", newline="\n") as output:
        output.write(render(table, version, date, overrides))
    print(f"{args.output}: {len(table)} code points from Unicode {version}", file=sys.stderr)


if __name__ == "__main__":
    main()
