/*
 * Describes the tables as data: for each one its file, work area alias, fields, and index files
 * with their key expressions. Three short helpers shape the field entries, and sharedTable()
 * searches the list that sharedTables() holds. The lists are built at the first call and returned
 * by reference, so a reference stays good for the rest of the run. reorganizeTable() takes its
 * file names and its index key from here.
 */
#include "environment/table_layouts.h"

#include <stdexcept>

namespace environment {

namespace {

using store::FieldDef;
using store::FieldType;

// The last value, the decimals, is 0 in all three helpers, so numeric fields hold whole numbers.
FieldDef c(const char* name, int width) {
    return {name, FieldType::Character, width, 0};
}
FieldDef n(const char* name, int width) {
    return {name, FieldType::Numeric, width, 0};
}
FieldDef d(const char* name) {
    return {name, FieldType::Date, 8, 0};
}

std::vector<FieldDef> contactFields() {
    return {c("un_nometel", 50), c("un_endetel", 50), c("un_numende", 8),  c("un_complem", 30),
            c("un_bairtel", 40), c("un_cepetel", 12), c("un_cidatel", 50), c("un_estatel", 2),
            c("un_paistel", 20), c("un_teletel", 17), c("un_ramatel", 5),  c("un_resetel", 17),
            n("operacel1", 2),   c("un_celutel", 17), n("operacel2", 2),   c("celutel2", 17),
            n("operacel3", 2),   c("celutel3", 17),   c("whatsapp", 17),   c("un_numefax", 17),
            c("un_amaitel", 35), c("un_homepag", 35), c("un_nasctel", 5),  c("un_nivetel", 30),
            c("un_observ1", 50), c("un_observ2", 50)};
}

// Serves recado and recadoen alike: a change here changes the layout of both.
std::vector<FieldDef> messageFields() {
    return {d("data"),        c("hora", 5),      c("nomeorig", 50), c("nomedest", 50),
            c("recado", 150), c("recebido", 40), d("dataent"),      c("horaent", 5)};
}

// The index keys of agendar take codigo with 6 places and tipo with 1, the widths given here;
// widen a field and its STR() must follow.
std::vector<FieldDef> appointmentFields() {
    return {d("data"),          c("hora", 5),       n("codigo", 6),    c("cliente", 50),   n("tipo", 1),
            c("assunto", 400),  n("codifunc", 6),   c("nomefunc", 50), n("situacao", 1),   d("dataliga"),
            c("horaliga", 5),   c("usuinclui", 20), c("dhinclui", 16), c("usualtera", 20), c("dhaltera", 16),
            c("usuexclui", 20), c("dhexclui", 16)};
}

}  // namespace

const std::vector<SharedTable>& sharedTables() {
    // DTOS writes a date as yyyymmdd, so the text order of a key is the order in time: 5 March
    // 2024 at 09:30 gives "2024030509:30". STR pads a number on the left, which keeps code 42
    // before code 100.
    static const std::vector<SharedTable> tables{
        {"agenda.DBF", "agenda", contactFields(), {{"agenda1.NTX", "un_nometel"}}},
        {"recado.DBF", "recado", messageFields(), {{"recado1.NTX", "DTOS(data) + hora"}}},
        {"recadoen.DBF", "recadoen", messageFields(), {{"recadoe1.NTX", "DTOS(data) + hora"}}},
        {"agencli.DBF",
         "agendar",
         appointmentFields(),
         {{"agencli1.NTX", "DTOS(data)+hora+STR(codigo,6)+STR(tipo,1)"},
          {"agencli2.NTX", "DTOS(dataliga)+horaliga+STR(codigo,6)+STR(tipo,1)"}}},
    };
    return tables;
}

const SharedTable& sharedTable(const std::string& alias) {
    for (const SharedTable& t : sharedTables()) {
        if (alias == t.alias) {
            return t;
        }
    }
    // A reference cannot stand for "not found", so an unknown alias throws.
    throw std::out_of_range("no shared table " + alias);
}

const std::vector<store::FieldDef>& auxiliaFields() {
    static const std::vector<FieldDef> fields{c("un_nometel", 50), c("un_teletel", 17), c("un_ramatel", 5),
                                              c("un_resetel", 17), c("un_celutel", 17), c("un_numefax", 17),
                                              n("registro", 10)};
    return fields;
}

}  // namespace environment
