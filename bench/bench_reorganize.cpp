// The whole reorganisation with packing, as "Reorganiza" runs it, on a data folder of
// --contacts=N contacts (default 100000) and --messages=M messages (default 100000, half received
// and half delivered), about 2% of each marked deleted: every table opened exclusively, packed and
// given its index anew. The folder is laid anew (untimed) before each run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QString>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_tables.h"
#include "environment/reorganize_tables.h"
#include "environment/table_layouts.h"
#include "globals/globals.h"
#include "store/workspace.h"

namespace {

// Both sizes may be replaced in main() before generate() reads them, and the counters report them
// as asked for.
std::size_t g_contacts = 100000;
std::size_t g_messages = 100000;
// g_dir holds the folders this process writes and goes at the end of main(); g_pristine lies
// inside it and is only read once generate() has filled it.
std::filesystem::path g_dir;
std::filesystem::path g_pristine;

using bench::put;
using bench::writeTable;

// Writes the three tables once, so that layFolder() need only copy files before a run instead of
// making the records again. The process number in the folder name keeps runs going on at the same
// time apart.
void generate() {
    g_dir = std::filesystem::temp_directory_path() / ("korvine-reorg-bench-" + std::to_string(::getpid()));
    g_pristine = g_dir / "pristine";
    std::filesystem::create_directories(g_pristine);
    const auto& contacts = environment::sharedTable("agenda").fields;
    const char* const first[] = {"JOS\xC9",   "MARIA", "ANA",   "CONCEI\xC7\xC3O",
                                 "\xC2NGELA", "PAULO", "RAFAEL"};
    // "GON\xC7" and "ALVES" are separate literals because a hex escape takes every hex digit after
    // it: joined, the A would be read as part of the escape.
    const char* const last[] = {"SILVA",
                                "SANTOS",
                                "ARA\xDAJO",
                                "GON\xC7"
                                "ALVES",
                                "LIMA",
                                "ROM\xC3O",
                                "COSTA"};
    writeTable(g_pristine / "agenda.DBF", contacts, g_contacts,
               [&](std::string& rec, std::mt19937& rng, std::size_t r) {
                   // One first name, two last names and a number below 100000, such as "MARIA LIMA
                   // COSTA 4821".
                   std::string name = first[rng() % std::size(first)];
                   for (int i = 0; i < 2; ++i)
                       name.append(" ").append(last[rng() % std::size(last)]);
                   name.append(" ").append(std::to_string(rng() % 100000));
                   put(rec, contacts, "un_nometel", name);
                   put(rec, contacts, "un_teletel", "(11) " + std::to_string(30000000 + rng() % 9000000));
                   put(rec, contacts, "un_amaitel", "contato" + std::to_string(r) + "@exemplo.com.br");
               });
    const auto& messages = environment::sharedTable("recado").fields;
    for (const char* file : {"recado.DBF", "recadoen.DBF"}) {
        // Each file gets half the messages, rounded down: 100000 makes 50000 in each, 5 would make
        // 2.
        writeTable(g_pristine / file, messages, g_messages / 2,
                   [&](std::string& rec, std::mt19937& rng, std::size_t) {
                       // Room for eight digits and for "hh:mm", each with its closing null. Years
                       // run from 2015 to 2025, and days stop at 28 so that the date exists in
                       // every month.
                       char date[9], time[6];
                       std::snprintf(
                           date, sizeof date, "20%02u%02u%02u", static_cast<unsigned>(15 + rng() % 11),
                           static_cast<unsigned>(1 + rng() % 12), static_cast<unsigned>(1 + rng() % 28));
                       std::snprintf(time, sizeof time, "%02u:%02u", static_cast<unsigned>(rng() % 24),
                                     static_cast<unsigned>(rng() % 60));
                       put(rec, messages, "data", date);
                       put(rec, messages, "hora", time);
                       put(rec, messages, "nomeorig", "CLIENTE " + std::to_string(rng() % 5000));
                       put(rec, messages, "recado",
                           "RETORNAR A LIGACAO SOBRE O PEDIDO " + std::to_string(rng() % 90000));
                   });
    }
}

// A fresh data folder from the pristine tables, written to disk before the timing starts.
void layFolder() {
    const std::filesystem::path data = g_dir / "ARQUIVO";
    // The run before has already packed these tables, so a run on them again would have no deleted
    // records to take out; copy_file() would also throw on a file that is still there.
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    for (const auto& e : std::filesystem::directory_iterator(g_pristine))
        std::filesystem::copy_file(e.path(), data / e.path().filename());
    ::sync();
    environment::C_DADOS = QString::fromStdString(data.string());
}

void BM_ReorganizeWithPack(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        layFolder();
        state.ResumeTiming();
        // Both closeAll() calls fall inside the timing, so the cost of closing the tables is part
        // of the result.
        store::workspace().closeAll();
        environment::C_BASE = environment::C_DADOS;
        // SkipWithError() does not leave the function: the remaining tables are still gone
        // through, and the outer loop ends at its next check.
        for (const environment::ReorganizedTable& t : environment::reorganizedTables())
            if (environment::reorganizeTable(t.alias, true) != environment::ReorganizeOutcome::Done)
                state.SkipWithError("a table was not reorganised");
        store::workspace().closeAll();
    }
    state.counters["contacts"] = static_cast<double>(g_contacts);
    state.counters["messages"] = static_cast<double>(g_messages);
}

}  // namespace

int main(int argc, char** argv) {
    // The two size options are kept back and the rest, program name included, goes to the
    // benchmark library in its old order.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--contacts=", 11) == 0)
            g_contacts = std::strtoull(argv[i] + 11, nullptr, 10);
        else if (std::strncmp(argv[i], "--messages=", 11) == 0)
            g_messages = std::strtoull(argv[i] + 11, nullptr, 10);
        else
            args.push_back(argv[i]);
    }
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    // Must follow the option loop, which sets the sizes, and comes before the run, since
    // layFolder() copies what it writes.
    generate();
    // The count is fixed at three, so the library does not repeat the run to find one of its own;
    // each repeat would lay the whole folder again.
    benchmark::RegisterBenchmark("ReorganizeWithPack", BM_ReorganizeWithPack)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // With an error code given, a folder that cannot be removed does not end the program with an
    // exception.
    std::filesystem::remove_all(g_dir, ec);
    return 0;
}
