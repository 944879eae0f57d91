// Hand-made terminal description files for the loader and resolver tests: a parameter block of the
// smallest size with every string offset negative (the line-drawing map is an empty string), and
// a resolver part from the two tables as raw bytes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <string>

struct DescriptionBuilder {
    std::string name = "tiny";
    std::string block = EmptyBlock();
    std::string table1;
    std::string table2;
    std::uint16_t headerSize = 8;
    std::uint32_t magic = 0xABCDEFAF;
    std::uint16_t firstTable = 4;
    std::string raw; // when set, the whole file

    static std::string EmptyBlock()
    {
        std::string block(0x26 + 2 * 53, '\xff');
        block.replace(0, 0x0E, std::string(0x0E, '\0'));
        block[0x0A] = 8;                                 // tab width
        block[0x24] = char(block.size() & 0xFF);         // the map: the NUL appended below
        block[0x25] = char(block.size() >> 8);
        return block + '\0';
    }
    // Stores `text` (NUL added) at the end of the block and its offset at `field`.
    void SetString(size_t field, const std::string& text)
    {
        block[field] = char(block.size() & 0xFF);
        block[field + 1] = char(block.size() >> 8);
        block += text + '\0';
    }
    std::string Resolver() const
    {
        const size_t second = 4 + table1.size();
        return std::string{char(firstTable), char(firstTable >> 8), char(second & 0xFF), char(second >> 8)} + table1 + table2;
    }
    std::string Bytes() const
    {
        if (!raw.empty())
            return raw;
        const size_t p = 8 + block.size();
        std::string out = name + '\0';
        for (int i = 0; i < 4; ++i)
            out += char(magic >> (8 * i));
        out += {char(headerSize & 0xFF), char(headerSize >> 8), char(p & 0xFF), char(p >> 8)};
        return out + block + Resolver();
    }
    void Write(const std::string& path) const { std::ofstream(path, std::ios::binary) << Bytes(); }
};
