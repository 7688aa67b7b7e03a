// A tiny TrueType font made on the fly, for the tests of the shipped font: the engine takes a
// font's face name from its file name, so each test wants a face name of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace qz::testing_support {
namespace tiny_font {

inline void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}
inline void Put32(std::string& out, uint32_t v) {
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}

inline uint32_t Checksum(const std::string& data) {
    std::string padded = data;
    padded.resize((padded.size() + 3) & ~size_t{3}, '\0');
    uint32_t sum = 0;
    for (size_t i = 0; i < padded.size(); i += 4)
        sum += (static_cast<uint32_t>(static_cast<uint8_t>(padded[i])) << 24) |
               (static_cast<uint32_t>(static_cast<uint8_t>(padded[i + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<uint8_t>(padded[i + 2])) << 8) |
               static_cast<uint32_t>(static_cast<uint8_t>(padded[i + 3]));
    return sum;
}

inline std::string NameTable(const std::wstring& family) {
    const std::wstring names[] = {family, L"Regular", family, family};  // ids 1, 2, 4, 6
    const uint16_t ids[] = {1, 2, 4, 6};
    std::string strings, table;
    Put16(table, 0);
    Put16(table, 4);
    Put16(table, 6 + 4 * 12);
    for (int i = 0; i < 4; ++i) {
        std::string utf16;
        for (wchar_t c : names[i]) Put16(utf16, c);
        Put16(table, 3);       // Windows
        Put16(table, 1);       // Unicode BMP
        Put16(table, 0x0409);  // English (United States)
        Put16(table, ids[i]);
        Put16(table, static_cast<uint32_t>(utf16.size()));
        Put16(table, static_cast<uint32_t>(strings.size()));
        strings += utf16;
    }
    return table + strings;
}

}  // namespace tiny_font

// A valid TrueType font with one square glyph for "A" whose family, full and PostScript names
// are `family`.
inline std::string TinyFont(const std::wstring& family) {
    using namespace tiny_font;
    std::map<std::string, std::string> tables;  // sorted by tag, as the directory must be

    std::string& head = tables["head"];
    Put32(head, 0x00010000);  // version
    Put32(head, 0x00010000);  // font revision
    Put32(head, 0);           // checksum adjustment, set below
    Put32(head, 0x5F0F3CF5);  // magic
    Put16(head, 0x000B);      // flags
    Put16(head, 1000);        // units per em
    head.append(16, '\0');    // created, modified
    Put16(head, 0);
    Put16(head, 0);
    Put16(head, 500);
    Put16(head, 700);         // bounding box
    Put16(head, 0);           // mac style
    Put16(head, 8);           // lowest readable size
    Put16(head, 2);           // direction hint
    Put16(head, 0);           // short loca offsets
    Put16(head, 0);           // glyph data format

    std::string& hhea = tables["hhea"];
    Put32(hhea, 0x00010000);
    Put16(hhea, 800);
    Put16(hhea, static_cast<uint16_t>(-200));
    Put16(hhea, 0);
    Put16(hhea, 500);  // advance width max
    Put16(hhea, 0);
    Put16(hhea, 0);
    Put16(hhea, 500);
    Put16(hhea, 1);    // caret slope rise
    Put16(hhea, 0);
    Put16(hhea, 0);
    hhea.append(8, '\0');
    Put16(hhea, 0);    // metric data format
    Put16(hhea, 2);    // horizontal metrics

    std::string& maxp = tables["maxp"];
    Put32(maxp, 0x00010000);
    Put16(maxp, 2);  // glyphs
    Put16(maxp, 4);  // points
    Put16(maxp, 1);  // contours
    for (int i = 0; i < 4; ++i) Put16(maxp, 0);
    Put16(maxp, 2);  // zones
    for (int i = 0; i < 8; ++i) Put16(maxp, 0);

    std::string& os2 = tables["OS/2"];
    Put16(os2, 1);    // version
    Put16(os2, 500);  // average width
    Put16(os2, 400);  // weight
    Put16(os2, 5);    // width class
    Put16(os2, 0);    // embedding
    for (int v : {650, 700, 0, 140, 650, 700, 0, 480, 50, 250}) Put16(os2, static_cast<uint16_t>(v));
    Put16(os2, 0);        // family class
    os2.append(10, '\0');  // panose
    Put32(os2, 1);        // Basic Latin
    Put32(os2, 0);
    Put32(os2, 0);
    Put32(os2, 0);
    os2 += "QZQZ";
    Put16(os2, 0x0040);  // regular
    Put16(os2, 0x41);
    Put16(os2, 0x41);
    Put16(os2, 800);
    Put16(os2, static_cast<uint16_t>(-200));
    Put16(os2, 0);
    Put16(os2, 800);
    Put16(os2, 200);
    Put32(os2, 1);  // Latin 1
    Put32(os2, 0);

    std::string& hmtx = tables["hmtx"];
    for (int i = 0; i < 2; ++i) {
        Put16(hmtx, 500);
        Put16(hmtx, 0);
    }

    std::string& cmap = tables["cmap"];
    Put16(cmap, 0);
    Put16(cmap, 1);
    Put16(cmap, 3);
    Put16(cmap, 1);
    Put32(cmap, 12);
    Put16(cmap, 4);   // format 4: 'A' -> glyph 1
    Put16(cmap, 32);  // length
    Put16(cmap, 0);
    Put16(cmap, 4);   // two segments
    Put16(cmap, 4);
    Put16(cmap, 1);
    Put16(cmap, 0);
    Put16(cmap, 0x41);
    Put16(cmap, 0xFFFF);  // end codes
    Put16(cmap, 0);
    Put16(cmap, 0x41);
    Put16(cmap, 0xFFFF);  // start codes
    Put16(cmap, static_cast<uint16_t>(1 - 0x41));
    Put16(cmap, 1);  // deltas
    Put16(cmap, 0);
    Put16(cmap, 0);  // range offsets

    std::string& glyf = tables["glyf"];
    Put16(glyf, 1);  // one contour
    Put16(glyf, 0);
    Put16(glyf, 0);
    Put16(glyf, 500);
    Put16(glyf, 700);
    Put16(glyf, 3);  // last point
    Put16(glyf, 0);  // no instructions
    glyf.append(4, '\x01');  // on-curve points, 16-bit coordinates
    for (int dx : {0, 0, 500, 0}) Put16(glyf, static_cast<uint16_t>(dx));
    for (int dy : {0, 700, 0, -700}) Put16(glyf, static_cast<uint16_t>(dy));
    glyf.resize(36, '\0');

    std::string& loca = tables["loca"];
    Put16(loca, 0);
    Put16(loca, 0);
    Put16(loca, 36 / 2);

    std::string& post = tables["post"];
    Put32(post, 0x00030000);
    Put32(post, 0);
    Put16(post, static_cast<uint16_t>(-100));
    Put16(post, 50);
    for (int i = 0; i < 5; ++i) Put32(post, 0);

    tables["name"] = NameTable(family);

    const uint32_t count = static_cast<uint32_t>(tables.size());
    std::string font;
    Put32(font, 0x00010000);
    Put16(font, count);
    Put16(font, 128);  // search range for 10 tables
    Put16(font, 3);
    Put16(font, count * 16 - 128);
    uint32_t offset = 12 + 16 * count;
    std::string body;
    size_t headOffset = 0;
    for (const auto& [tag, data] : tables) {
        font += tag;
        Put32(font, Checksum(data));
        Put32(font, offset + static_cast<uint32_t>(body.size()));
        Put32(font, static_cast<uint32_t>(data.size()));
        if (tag == "head") headOffset = offset + body.size();
        body += data;
        body.resize((body.size() + 3) & ~size_t{3}, '\0');
    }
    font += body;
    const uint32_t adjustment = 0xB1B0AFBA - Checksum(font);
    for (int i = 0; i < 4; ++i) font[headOffset + 8 + i] = static_cast<char>((adjustment >> (24 - 8 * i)) & 0xFF);
    return font;
}

}  // namespace qz::testing_support
