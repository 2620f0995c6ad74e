/*
 * Copies the contacts that contain a text into a second table, from which the results are shown.
 * The kind of search selects the fields to test, findContaining gives the matching record numbers,
 * and each is visited again to copy a short set of fields along with its number. Callbacks report
 * progress and may let other code run, so the position in "agenda" is checked before the copy.
 */
#include "contacts/search_scan.h"

#include <array>
#include <vector>

#include "store/work_area.h"

namespace contacts {

namespace {

// Fields tested for each kind, in their order.
const std::vector<std::string_view>& fieldsOf(SearchKind kind) {
    // Static, because the function returns a reference that has to stay valid after the call.
    static const std::vector<std::string_view> name{"un_nometel"};
    static const std::vector<std::string_view> phones{"un_teletel", "un_resetel", "un_celutel",
                                                      "celutel2",   "celutel3",   "un_numefax"};
    static const std::vector<std::string_view> email{"un_amaitel"};
    switch (kind) {
        case SearchKind::Telefone:
            return phones;
        case SearchKind::EMail:
            return email;
        case SearchKind::Contato:
            break;
    }
    return name;
}

// Fields copied into the search table.
constexpr std::array<std::string_view, 6> kCopied{"un_nometel", "un_teletel", "un_ramatel",
                                                  "un_resetel", "un_celutel", "un_numefax"};

}  // namespace

long scanContacts(store::WorkArea& agenda, store::WorkArea& auxilia, SearchKind kind, std::string_view text,
                  const std::function<void(const std::string& name)>& onHit,
                  const std::function<void()>& onBlock) {
    std::vector<int> tested;
    for (std::string_view field : fieldsOf(kind)) {
        const int index = agenda.fieldIndex(field);
        // A field the table does not have is left out of the test.
        if (index >= 0) {
            tested.push_back(index);
        }
    }
    const int nameIndex = agenda.fieldIndex("un_nometel");
    long count = 0;
    for (const store::RecNo recno : agenda.findContaining(tested, text, onBlock)) {
        agenda.goTo(recno);
        if (agenda.eof()) {
            continue;  // cut from the table since it was read
        }
        // Counted before the append, so the result is the number of contacts found, even if one
        // could not be copied.
        ++count;
        if (onHit) {
            onHit(nameIndex >= 0 ? agenda.getRaw(nameIndex) : std::string());
            // The handler lets window messages run; whatever they do, the hit is copied from here.
            if (agenda.recNo() != recno) {
                agenda.goTo(recno);
            }
        }
        if (!auxilia.append()) {
            continue;
        }
        for (std::string_view field : kCopied) {
            auxilia.putC(field, agenda.getC(field));
        }
        // The link back to the contact: closing the result window uses this number to position
        // "agenda".
        auxilia.putN("registro", static_cast<long long>(recno));
        auxilia.commit();
    }
    return count;
}

}  // namespace contacts
