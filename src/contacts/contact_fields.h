#pragma once

#include <array>
#include <string>
#include <string_view>

namespace contacts {

// One box of the contact form and the "agenda" field it shows and stores.
struct ContactBox {
    std::string_view box;    // objectName of the editor's box and of the view's value label
    std::string_view field;  // field of "agenda"
};

// The boxes of the form in the order of the table's fields (the order in which a record is loaded).
inline constexpr std::array<ContactBox, 23> kTableOrder{{
    {"txnome", "un_nometel"},        {"txendereco", "un_endetel"},   {"txnumero", "un_numende"},
    {"txcomplemento", "un_complem"}, {"txbairro", "un_bairtel"},     {"txcep", "un_cepetel"},
    {"txcidade", "un_cidatel"},      {"txestado", "un_estatel"},     {"txpais", "un_paistel"},
    {"txescritorio", "un_teletel"},  {"txramal", "un_ramatel"},      {"txresidencia", "un_resetel"},
    {"txcelular", "un_celutel"},     {"txcelular2", "celutel2"},     {"txcelular3", "celutel3"},
    {"txwhatsapp", "whatsapp"},      {"txfax", "un_numefax"},        {"txemail", "un_amaitel"},
    {"txoutros", "un_homepag"},      {"txnascimento", "un_nasctel"}, {"txrefere", "un_nivetel"},
    {"txobserva1", "un_observ1"},    {"txobserva2", "un_observ2"},
}};

// Alias of the contacts work area.
inline constexpr std::string_view kAgenda = "agenda";

}  // namespace contacts
