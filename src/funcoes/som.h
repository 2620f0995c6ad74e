#pragma once

#include <optional>

namespace funcoes {

// Plays "sons/som<n>.WAV" under C_GERAL once, without waiting, when n is 1 to 9 and the file exists;
// no number, 0 or less, above 9 (no such one-digit file) or a missing file: nothing.
void TOCASOM(std::optional<int> number = std::nullopt);

}  // namespace funcoes
