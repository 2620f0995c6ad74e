#pragma once

#include <array>
#include <string_view>

namespace messages {

// Aliases of the received and the delivered messages.
inline constexpr std::string_view kRecado = "recado";
inline constexpr std::string_view kRecadoEn = "recadoen";

// One input of the messages windows and the field it shows.
struct MessageInput {
    std::string_view box;
    std::string_view field;
};

// The six inputs in the order of the window, which is also the order of the table's fields.
inline constexpr std::array<MessageInput, 6> kInputs{{
    {"txdata", "data"},
    {"txhora", "hora"},
    {"txnomeorig", "nomeorig"},
    {"txnomedest", "nomedest"},
    {"txrecado", "recado"},
    {"txrecebido", "recebido"},
}};

}  // namespace messages
