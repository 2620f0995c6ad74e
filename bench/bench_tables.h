#pragma once

// Large tables for the benchmarks, written directly: the store's header, then the records, in
// blocks, with about 2% of them marked deleted.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "store/types.h"

namespace bench {

inline std::size_t recordLength(const std::vector<store::FieldDef>& fields) {
    std::size_t n = 1;
    for (const auto& f : fields)
        n += static_cast<std::size_t>(f.width);
    return n;
}

// Puts v into field of the record, cut to the field's width.
inline void put(std::string& rec, const std::vector<store::FieldDef>& fields, const char* field,
                const std::string& v) {
    std::size_t at = 1;
    for (const store::FieldDef& f : fields) {
        const auto width = static_cast<std::size_t>(f.width);
        if (f.name == field) {
            std::memcpy(&rec[at], v.data(), std::min(width, v.size()));
            return;
        }
        at += width;
    }
}

// Writes a table of `count` records made by `fill(record, rng, index)`, drawing on rng.
template <class Fill>
void writeTable(const std::filesystem::path& path, const std::vector<store::FieldDef>& fields,
                std::size_t count, std::mt19937& rng, Fill fill) {
    store::createTable(path.string(), fields);
    std::string header(std::filesystem::file_size(path) - 1, '\0');  // without the end mark
    {
        std::ifstream in(path, std::ios::binary);
        in.read(header.data(), static_cast<std::streamsize>(header.size()));
    }
    for (int i = 0; i < 4; ++i)
        header[4 + static_cast<std::size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xFF);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    std::string block;
    const std::size_t rl = recordLength(fields);
    for (std::size_t r = 0; r < count; ++r) {
        std::string rec(rl, ' ');
        if (rng() % 50 == 0)
            rec[0] = '*';
        fill(rec, rng, r);
        block += rec;
        if (block.size() > (4u << 20)) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    }
    block.push_back(0x1A);
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

// The same with numbers of its own, the same for every table.
template <class Fill>
void writeTable(const std::filesystem::path& path, const std::vector<store::FieldDef>& fields,
                std::size_t count, Fill fill) {
    std::mt19937 rng(2024);
    writeTable(path, fields, count, rng, fill);
}

}  // namespace bench
