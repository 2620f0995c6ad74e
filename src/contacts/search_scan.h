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

// Finds every contact of `agenda` with text inside one of the fields of kind (case-sensitive, against
// the stored fixed-width text), reading the whole table at once on several threads, and then, in
// agenda's active order, runs onHit with each one's stored name and appends to `auxilia` a committed
// record with its name, telephones and record number. A contact counts once; deleted ones are left
// out as the table hides them. `auxilia` is not emptied here. onBlock runs on the calling thread after
// each block of contacts it reads. Gives the number of hits.
long scanContacts(store::WorkArea& agenda, store::WorkArea& auxilia, SearchKind kind, std::string_view text,
                  const std::function<void(const std::string& name)>& onHit = {},
                  const std::function<void()>& onBlock = {});

}  // namespace contacts
