// Lists a table in the order of its index, deleted records included, and checks the index: every
// record is in it once and the keys rise. One line a record: the record number, "*" when it is marked
// deleted (else "-"), then every field's stored bytes, separated by "|". Exit code 1 on a fault.
#include <cstdio>
#include <exception>
#include <set>
#include <string>

#include "store/key_order.h"
#include "store/work_area.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TABLE.DBF INDEX.NTX\n", argv[0]);
        return 2;
    }
    try {
        store::setDeletedHidden(false);
        store::WorkArea area;
        if (!area.open(argv[1], store::OpenMode::Shared)) {
            std::fprintf(stderr, "%s is in use\n", argv[1]);
            return 1;
        }
        area.setIndex({argv[2]});
        area.setOrder(1);
        std::set<store::RecNo> seen;
        std::string previous;
        bool ok = true;
        for (area.goTop(); !area.eof(); area.skip()) {
            const std::string key = area.currentKey();
            if (!seen.empty() && store::compareKeys(previous, key) > 0) {
                std::fprintf(stderr, "record %u: key out of order\n", area.recNo());
                ok = false;
            }
            if (!seen.insert(area.recNo()).second) {
                std::fprintf(stderr, "record %u: twice in the index\n", area.recNo());
                ok = false;
            }
            previous = key;
            std::string line = std::to_string(area.recNo()) + (area.deleted() ? "\t*" : "\t-");
            for (int i = 0; i < static_cast<int>(area.fields().size()); ++i) {
                line += (i == 0 ? "\t" : "|") + area.getRaw(i);
            }
            std::printf("%s\n", line.c_str());
        }
        if (seen.size() != area.recCount()) {
            std::fprintf(stderr, "%zu of %u records in the index\n", seen.size(), area.recCount());
            ok = false;
        }
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
