#pragma once

// The byte layout of an NTX file's pages, shared by the index, its bulk builder and its repair.
// Internal to the store.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace store::ntx {

constexpr std::uint32_t kPageSize = 1024;

inline std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}
inline void put16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

// The most keys a page holds for keys of keySize bytes (an even number).
inline int maxKeysFor(int keySize) {
    int m = 1022 / (keySize + 10) - 1;
    return m & ~1;
}

// Where entry i of a page's slot table lies: after the page's 16-bit key count.
constexpr std::ptrdiff_t slotOffset(int i) {
    return 2 + 2 * static_cast<std::ptrdiff_t>(i);
}

// Where a page's items start: after the key count and maxKeys + 1 slots.
constexpr int firstItem(int maxKeys) {
    return 2 + 2 * (maxKeys + 1);
}

// Points slot i of an empty page at item i, the items laid one after another from firstItem.
inline void writeSlots(unsigned char* page, int maxKeys, int itemSize) {
    const int base = firstItem(maxKeys);
    for (int i = 0; i <= maxKeys; ++i)
        put16(page + slotOffset(i), static_cast<std::uint32_t>(base + i * itemSize));
}

// The header page of a freshly built index, the expression ending in a zero byte.
inline void writeHeader(unsigned char* h, std::uint32_t root, int keySize, int maxKeys,
                        const std::string& expression) {
    std::memset(h, 0, kPageSize);
    put16(h, 0x0006);
    put16(h + 2, 1);
    put32(h + 4, root);
    put32(h + 8, 0);
    put16(h + 12, static_cast<std::uint32_t>(keySize + 8));
    put16(h + 14, static_cast<std::uint32_t>(keySize));
    put16(h + 16, 0);
    put16(h + 18, static_cast<std::uint32_t>(maxKeys));
    put16(h + 20, static_cast<std::uint32_t>(maxKeys / 2));
    // h is zeroed, so the expression ends in a zero byte.
    std::memcpy(h + 22, expression.data(), expression.size());  // NOLINT(bugprone-not-null-terminated-result)
}

}  // namespace store::ntx
