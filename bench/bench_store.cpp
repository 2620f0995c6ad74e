// Table store timings on a contacts table of --contacts=N records (default 20000), built once in
// a temporary folder: index build (written, forced to disk, and by the one-thread builder), seek (exclusive
// and shared), one browse page of 40 skips, the search's full scan with deleted records hidden, and a shared
// append with its key and locks.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_tables.h"
#include "store/dbf_table.h"
#include "store/ntx_index.h"
#include "store/work_area.h"

namespace {

std::size_t g_contacts = 20000;
std::filesystem::path g_dir;
std::string g_table, g_index;
std::vector<std::string> g_probes;  // names present in the table

std::vector<store::FieldDef> agendaFields() {
    using store::FieldType;
    const FieldType C = FieldType::Character, N = FieldType::Numeric;
    return {{"un_nometel", C, 50, 0}, {"un_endetel", C, 50, 0}, {"un_numende", C, 8, 0},
            {"un_complem", C, 30, 0}, {"un_bairtel", C, 40, 0}, {"un_cepetel", C, 12, 0},
            {"un_cidatel", C, 50, 0}, {"un_estatel", C, 2, 0},  {"un_paistel", C, 20, 0},
            {"un_teletel", C, 17, 0}, {"un_ramatel", C, 5, 0},  {"un_resetel", C, 17, 0},
            {"operacel1", N, 2, 0},   {"un_celutel", C, 17, 0}, {"operacel2", N, 2, 0},
            {"celutel2", C, 17, 0},   {"operacel3", N, 2, 0},   {"celutel3", C, 17, 0},
            {"whatsapp", C, 17, 0},   {"un_numefax", C, 17, 0}, {"un_amaitel", C, 35, 0},
            {"un_homepag", C, 35, 0}, {"un_nasctel", C, 5, 0},  {"un_nivetel", C, 30, 0},
            {"un_observ1", C, 50, 0}, {"un_observ2", C, 50, 0}};
}

// Names in capitals as Windows-1252 bytes, accented letters included.
const char* const kFirst[] = {"JOS\xC9",
                              "JO\xC3O",
                              "MARIA",
                              "ANA",
                              "CONCEI\xC7\xC3O",
                              "\xC2NGELA",
                              "\xC9RICA",
                              "L\xDA"
                              "CIA",
                              "ANT\xD4NIO",
                              "F\xC1"
                              "BIO",
                              "B\xC1RBARA",
                              "C\xC9LIA",
                              "IN\xCAS",
                              "PAULO",
                              "S\xC9RGIO",
                              "VIT\xD3RIA",
                              "M\xD4NICA",
                              "\xC1LVARO",
                              "RAFAEL",
                              "BEATRIZ",
                              "CAIO",
                              "DANIEL",
                              "EDSON",
                              "GABRIEL",
                              "HELENA",
                              "IGOR",
                              "J\xDALIA",
                              "KARINA"};
const char* const kLast[] = {"SILVA",
                             "SANTOS",
                             "OLIVEIRA",
                             "SOUZA",
                             "ARA\xDAJO",
                             "GON\xC7"
                             "ALVES",
                             "LOUREN\xC7O",
                             "GUSM\xC3O",
                             "ROM\xC3O",
                             "ALC\xC2NTARA",
                             "PEREIRA",
                             "COSTA",
                             "RIBEIRO",
                             "ALMEIDA",
                             "CARVALHO",
                             "MAGALH\xC3"
                             "ES",
                             "SIM\xD5"
                             "ES",
                             "GUIMAR\xC3"
                             "ES",
                             "BARROS",
                             "LIMA",
                             "CORR\xCA"
                             "A",
                             "DAMI\xC3O",
                             "EST\xCAVES",
                             "NASCIMENTO",
                             "FERREIRA",
                             "RODRIGUES"};

std::string contactName(std::mt19937& rng) {
    std::string n = kFirst[rng() % std::size(kFirst)];
    const int parts = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < parts; ++i)
        n.append(" ").append(kLast[rng() % std::size(kLast)]);
    n.append(" ").append(std::to_string(rng() % 100000));
    return n;
}

void put(std::string& rec, const char* field, const std::string& v) {
    bench::put(rec, agendaFields(), field, v);
}

// Writes the table directly: header as the store creates it, then the records.
void generate() {
    g_dir = std::filesystem::temp_directory_path() / ("korvine-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_dir);
    g_table = (g_dir / "agenda.DBF").string();
    g_index = (g_dir / "agenda1.NTX").string();
    std::mt19937 rng(2024);
    bench::writeTable(g_table, agendaFields(), g_contacts, rng,
                      [](std::string& rec, std::mt19937& gen, std::size_t r) {
                          const std::string name = contactName(gen);
                          put(rec, "un_nometel", name);
                          put(rec, "un_endetel", "RUA DAS FLORES");
                          put(rec, "un_teletel", "(11) " + std::to_string(30000000 + gen() % 9000000));
                          put(rec, "un_resetel", "(11) " + std::to_string(30000000 + gen() % 9000000));
                          put(rec, "un_celutel", "(11) 9" + std::to_string(80000000 + gen() % 9000000));
                          put(rec, "un_amaitel", "contato" + std::to_string(r) + "@exemplo.com.br");
                          if (r % (g_contacts / 4096 + 1) == 0)
                              g_probes.push_back(name);
                      });
    std::shuffle(g_probes.begin(), g_probes.end(), rng);
    store::WorkArea a;
    a.open(g_table, store::OpenMode::Exclusive);
    a.createIndex(g_index, "un_nometel");
    a.close();
    ::sync();  // the table's own writing is not timed with the builds
}

void BM_CreateIndex(benchmark::State& state) {
    store::WorkArea a;
    a.open(g_table, store::OpenMode::Exclusive);
    for (auto _ : state)
        a.createIndex(g_index, "un_nometel");
    state.counters["contacts"] = static_cast<double>(g_contacts);
}

// The same build, forced to disk before it is put in place, as on a shared table.
void BM_CreateIndexDurable(benchmark::State& state) {
    store::WorkArea a;
    a.open(g_table, store::OpenMode::Shared);
    for (auto _ : state)
        a.createIndex(g_index, "un_nometel");
    state.counters["contacts"] = static_cast<double>(g_contacts);
}

// The one-thread builder that the parallel one must match byte for byte, for comparison.
void BM_CreateIndexOneThread(benchmark::State& state) {
    store::DbfTable t;
    t.open(g_table, store::OpenMode::Exclusive);
    for (auto _ : state)
        store::NtxIndex::build(g_index, t, "un_nometel", false);
    state.counters["contacts"] = static_cast<double>(g_contacts);
}

void seekBench(benchmark::State& state, store::OpenMode mode) {
    store::setDeletedHidden(true);
    store::WorkArea a;
    a.open(g_table, mode);
    a.setIndex({g_index});
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        if (a.seek(g_probes[i++ % g_probes.size()]))
            ++found;
        benchmark::DoNotOptimize(a.recNo());
    }
    state.counters["found"] =
        benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}

void BM_SeekExclusive(benchmark::State& state) {
    seekBench(state, store::OpenMode::Exclusive);
}
void BM_SeekShared(benchmark::State& state) {
    seekBench(state, store::OpenMode::Shared);
}

// One browse page: 40 records forward in name order, deleted ones hidden, from a random place.
void BM_SkipPage40Shared(benchmark::State& state) {
    store::setDeletedHidden(true);
    store::WorkArea a;
    a.open(g_table, store::OpenMode::Shared);
    a.setIndex({g_index});
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        a.seek(g_probes[i++ % g_probes.size()]);
        state.ResumeTiming();
        a.skip(40);
        benchmark::DoNotOptimize(a.recNo());
    }
}

// The search's scan: every contact in name order, deleted ones hidden, name, telephones and e-mail.
// Fields by number, as the contact search reads them.
void BM_ScanShared(benchmark::State& state) {
    store::setDeletedHidden(true);
    store::WorkArea a;
    a.open(g_table, store::OpenMode::Shared);
    a.setIndex({g_index});
    const int fields[] = {a.fieldIndex("un_nometel"), a.fieldIndex("un_teletel"), a.fieldIndex("un_resetel"),
                          a.fieldIndex("un_celutel"), a.fieldIndex("un_numefax"), a.fieldIndex("un_amaitel")};
    std::size_t seen = 0;
    for (auto _ : state) {
        for (a.goTop(); !a.eof(); a.skip()) {
            for (const int f : fields)
                benchmark::DoNotOptimize(a.fieldView(f));
            ++seen;
        }
    }
    state.counters["records"] = static_cast<double>(seen) / static_cast<double>(state.iterations());
}

// The same with every field looked up by name.
void BM_ScanSharedByName(benchmark::State& state) {
    store::setDeletedHidden(true);
    store::WorkArea a;
    a.open(g_table, store::OpenMode::Shared);
    a.setIndex({g_index});
    std::size_t seen = 0;
    for (auto _ : state) {
        for (a.goTop(); !a.eof(); a.skip()) {
            benchmark::DoNotOptimize(a.getC("un_nometel"));
            benchmark::DoNotOptimize(a.getC("un_teletel"));
            benchmark::DoNotOptimize(a.getC("un_resetel"));
            benchmark::DoNotOptimize(a.getC("un_celutel"));
            benchmark::DoNotOptimize(a.getC("un_numefax"));
            benchmark::DoNotOptimize(a.getC("un_amaitel"));
            ++seen;
        }
    }
    state.counters["records"] = static_cast<double>(seen) / static_cast<double>(state.iterations());
}

// A shared append with its record and append locks and its index key, written but not forced to
// disk: append (append lock, record lock, blank record and header count), two field writes, and the
// unlock that writes the record, inserts its key under the index write lock and releases the lock.
// The names are made beforehand, outside the timing.
void BM_AppendShared(benchmark::State& state) {
    store::WorkArea a;
    a.open(g_table, store::OpenMode::Shared);
    a.setIndex({g_index});
    std::mt19937 rng(99);
    std::vector<std::string> names(1u << 16);
    for (std::string& n : names)
        n = contactName(rng);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& name = names[i++ & (names.size() - 1)];
        a.append();
        a.putC("un_nometel", name);
        a.putC("un_teletel", "(11) 5555-0000");
        a.unlock();  // writes the record and its key, releases the lock
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--contacts=", 11) == 0)
            g_contacts = std::strtoull(argv[i] + 11, nullptr, 10);
        else
            args.push_back(argv[i]);
    }
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    generate();
    benchmark::RegisterBenchmark("CreateIndex", BM_CreateIndex)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("CreateIndexDurable", BM_CreateIndexDurable)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("CreateIndexOneThread", BM_CreateIndexOneThread)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("SeekExclusive", BM_SeekExclusive)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SeekShared", BM_SeekShared)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SkipPage40Shared", BM_SkipPage40Shared)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ScanShared", BM_ScanShared)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("ScanSharedByName", BM_ScanSharedByName)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("AppendShared", BM_AppendShared)->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
    return 0;
}
