#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace store {
class WorkArea;
}

namespace contacts {

// Kinds of the contact search, as the values of `lbnomepe`.
enum class SearchKind { Contato = 1, Telefone = 2, EMail = 3 };

// Scans `agenda` from its top in its active order and, for every contact with text inside one of the
// fields of kind (case-sensitive, against the stored fixed-width text), runs onHit with the stored name
// and appends to `auxilia` a committed record with the contact's name, telephones and record number.
// A contact counts once. `auxilia` is not emptied here. onEachRecord runs for every contact read.
// Gives the number of hits.
long scanContacts(store::WorkArea& agenda, store::WorkArea& auxilia, SearchKind kind, std::string_view text,
                  const std::function<void(const std::string& name)>& onHit = {},
                  const std::function<void()>& onEachRecord = {});

}  // namespace contacts
