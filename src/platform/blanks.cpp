/*
 * Finds the part of a text left after blanks are cut off its ends, with one search shared by
 * QString and byte strings.
 */
#include "platform/blanks.h"

#include <utility>

namespace platform {

namespace {

// Gives the span as first and one past last; at reads one character, so the same loops serve both
// text types. "  ab " gives 2 and 4, or 0 and 4 when left is false. In a text of blanks alone the
// two ends meet, and the span is empty rather than reversed.
template <typename Text, typename At>
std::pair<qsizetype, qsizetype> blankFreeSpan(const Text& text, qsizetype size, At at, bool left) {
    qsizetype first = 0;
    qsizetype last = size;
    while (left && first < last && at(text, first) == ' ') {
        ++first;
    }
    while (last > first && at(text, last - 1) == ' ') {
        --last;
    }
    return {first, last};
}

char16_t qAt(const QString& text, qsizetype i) {
    return text.at(i).unicode();
}

char sAt(std::string_view text, qsizetype i) {
    return text[static_cast<std::size_t>(i)];
}

QString cut(const QString& text, bool left) {
    const auto [first, last] = blankFreeSpan(text, text.size(), qAt, left);
    return text.mid(first, last - first);
}

std::string cut(std::string_view text, bool left) {
    const auto [first, last] = blankFreeSpan(text, static_cast<qsizetype>(text.size()), sAt, left);
    return std::string(text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first)));
}

}  // namespace

QString trimBlanks(const QString& text) {
    return cut(text, true);
}

std::string trimBlanks(std::string_view text) {
    return cut(text, true);
}

QString trimRightBlanks(const QString& text) {
    return cut(text, false);
}

std::string trimRightBlanks(std::string_view text) {
    return cut(text, false);
}

bool isAllBlanks(const QString& text) {
    return trimRightBlanks(text).isEmpty();
}

}  // namespace platform
