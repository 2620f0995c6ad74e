#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace store {

// Weight of each byte in the order of text keys (a permutation of 0..255).
const std::uint8_t* keyWeights();

// Compares len bytes of two keys by their weights: negative, zero or positive.
inline int compareKeys(const char* a, const char* b, std::size_t len) {
    const std::uint8_t* w = keyWeights();
    for (std::size_t i = 0; i < len; ++i) {
        if (a[i] != b[i]) {
            return static_cast<int>(w[static_cast<unsigned char>(a[i])]) -
                   static_cast<int>(w[static_cast<unsigned char>(b[i])]);
        }
    }
    return 0;
}

// Whole texts: a proper prefix sorts first.
int compareKeys(std::string_view a, std::string_view b);

}  // namespace store
