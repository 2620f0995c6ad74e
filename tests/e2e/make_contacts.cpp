// Writes a contacts table of N contacts, about one in fifty marked deleted, with its name index, as
// another xBase program would leave them: agenda.DBF and agenda1.NTX in FOLDER. Prints the number of
// live contacts.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "environment/table_layouts.h"
#include "store/work_area.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER N\n", argv[0]);
        return 2;
    }
    try {
        const std::string folder = argv[1];
        const long count = std::atol(argv[2]);
        const environment::SharedTable& layout = environment::sharedTable("agenda");
        const std::string table = folder + "/agenda.DBF";
        store::createTable(table, layout.fields);
        store::WorkArea area;
        if (!area.open(table, store::OpenMode::Exclusive)) {
            std::fprintf(stderr, "%s is in use\n", table.c_str());
            return 1;
        }
        long live = 0;
        for (long i = 0; i < count; ++i) {
            const std::string n = std::to_string(1000000 + i).substr(1);
            area.append();
            area.putC("un_nometel", "CONTATO " + n);
            area.putC("un_celutel", "(11) 9" + n);
            area.putC("un_teletel", "(11) 3" + n);
            area.putC("un_amaitel", "c" + n + "@exemplo.com.br");
            if (i % 50 == 7) {
                area.markDeleted();
            } else {
                ++live;
            }
        }
        area.commit();
        area.createIndex(folder + "/" + std::string(layout.indexes.front().file), layout.indexes.front().key);
        area.close();
        std::printf("%ld\n", live);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
