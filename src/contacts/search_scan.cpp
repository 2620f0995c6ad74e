#include "contacts/search_scan.h"

#include <algorithm>
#include <array>
#include <vector>

#include "store/dbf_table.h"
#include "store/key_order.h"
#include "store/work_area.h"

namespace contacts {

namespace {

// Fields tested for each kind, in their order.
const std::vector<std::string_view>& fieldsOf(SearchKind kind) {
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

// Where a tested field lies in a record.
struct Slice {
    int index;  // in the table's field list
    std::size_t offset = 0;  // set by the bulk pass, from the file's own layout
    std::size_t width = 0;
};

// Records read per block in the bulk pass.
constexpr store::RecNo kBlock = 2048;

// The record numbers of the contacts whose tested fields hold text, in record order, read from the
// table file in large blocks (records marked deleted are left out while hidden). False when the
// file cannot be opened for reading beside the work area.
bool bulkCandidates(const store::WorkArea& agenda, std::vector<Slice> slices, std::string_view text,
                    std::vector<store::RecNo>& out) {
    store::DbfTable table;
    if (!table.open(agenda.path(), store::OpenMode::Shared)) {
        return false;
    }
    for (Slice& s : slices) {
        const auto i = static_cast<std::size_t>(s.index);
        if (i >= table.offsets().size()) {
            return false;
        }
        s.offset = static_cast<std::size_t>(table.offsets()[i]);
        s.width = static_cast<std::size_t>(table.fields()[i].width);
    }
    const std::uint32_t length = table.recordLength();
    const store::RecNo count = table.refreshCount();
    const bool skipDeleted = store::deletedHidden();
    std::vector<char> block(std::size_t{length} * kBlock);
    for (store::RecNo first = 1; first <= count; first += kBlock) {
        const store::RecNo n = std::min<store::RecNo>(kBlock, count - first + 1);
        table.file().readExact(table.headerLength() + std::uint64_t{first - 1} * length, block.data(),
                               std::size_t{n} * length);
        for (store::RecNo k = 0; k < n; ++k) {
            const char* record = block.data() + std::size_t{k} * length;
            if (skipDeleted && record[0] == '*') {
                continue;
            }
            for (const Slice& s : slices) {
                if (std::string_view(record + s.offset, s.width).find(text) != std::string_view::npos) {
                    out.push_back(first + k);
                    break;
                }
            }
        }
    }
    table.close();
    return true;
}

bool matches(const store::WorkArea& agenda, const std::vector<Slice>& slices, std::string_view text) {
    for (const Slice& s : slices) {
        if (agenda.getRaw(s.index).find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Record-by-record scan through the work area, in its active order.
std::vector<store::RecNo> scanInOrder(store::WorkArea& agenda, const std::vector<Slice>& slices,
                                      std::string_view text) {
    std::vector<store::RecNo> hits;
    for (agenda.goTop(); !agenda.eof(); agenda.skip()) {
        if (matches(agenda, slices, text)) {
            hits.push_back(agenda.recNo());
        }
    }
    return hits;
}

// The candidates in the work area's active order: by their keys, equal keys by record number.
void putInOrder(store::WorkArea& agenda, std::vector<store::RecNo>& recnos) {
    if (agenda.order() == 0 || recnos.size() < 2) {
        return;
    }
    struct Keyed {
        std::string key;
        store::RecNo recno;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(recnos.size());
    for (const store::RecNo r : recnos) {
        agenda.goTo(r);
        keyed.push_back({agenda.currentKey(), r});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const int c = store::compareKeys(a.key, b.key);
        return c < 0 || (c == 0 && a.recno < b.recno);
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        recnos[i] = keyed[i].recno;
    }
}

}  // namespace

long scanContacts(store::WorkArea& agenda, store::WorkArea& auxilia, SearchKind kind, std::string_view text,
                  const std::function<void(const std::string& name)>& onHit) {
    std::vector<Slice> slices;
    for (std::string_view field : fieldsOf(kind)) {
        const int index = agenda.fieldIndex(field);
        if (index >= 0) {
            slices.push_back({index});
        }
    }

    // Every contact is read, so the file is read in large blocks; only the hits are then visited
    // through the work area, in its order.
    std::vector<store::RecNo> hits;
    if (bulkCandidates(agenda, slices, text, hits)) {
        putInOrder(agenda, hits);
    } else {
        hits = scanInOrder(agenda, slices, text);
    }

    const int nameIndex = agenda.fieldIndex("un_nometel");
    long count = 0;
    for (const store::RecNo recno : hits) {
        agenda.goTo(recno);
        // Changed or deleted by another workstation since it was read.
        if (agenda.eof() || (store::deletedHidden() && agenda.deleted()) || !matches(agenda, slices, text)) {
            continue;
        }
        ++count;
        if (onHit) {
            onHit(nameIndex >= 0 ? agenda.getRaw(nameIndex) : std::string());
            // The handler lets window messages run; whatever they do, the copy is of this contact.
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
        auxilia.putN("registro", static_cast<long long>(recno));
        auxilia.commit();
    }
    return count;
}

}  // namespace contacts
