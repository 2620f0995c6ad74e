// The contact search's scan over a large contacts table: a text found in few contacts, for each kind,
// with window messages let through as the search window does; the same through plain reads (as on a
// network share) and as the first search after opening the table; and, for scale, `cat` reading the
// table file. Times are wall-clock.
// Sizes: --contacts=N[,N...] (default 100000,1000000).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "contacts/search_scan.h"
#include "environment/table_layouts.h"
#include "forms/message_pump.h"
#include "store/os_file.h"
#include "store/types.h"
#include "store/work_area.h"

namespace {

namespace fs = std::filesystem;

// The few contacts that hold the searched texts.
constexpr long kPlanted = 3;

// Pads with zeros on the left and never cuts: digits(42, 8) gives "00000042", while digits(12345,
// 4) stays "12345".
std::string digits(unsigned long value, int width) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < width) {
        s.insert(0, static_cast<std::size_t>(width - static_cast<int>(s.size())), '0');
    }
    return s;
}

// How the contacts are read: the table open since the start (its pages mapped by earlier searches),
// with plain reads (as on a network share), or opened just before the search.
enum class Reads { Kept, Plain, FirstAfterOpening };

// A data folder with agenda.DBF of n contacts (names in scrambled order), its name index and a search
// table; removed at exit.
class Tables {
  public:
    // Builds the table and its index through an exclusive work area, then opens the table twice
    // for the searches, mapped and plain, and makes the results table they share.
    explicit Tables(long n) {
        // mkdtemp() writes the folder's final name over the X's, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/korvine_bench_search_XXXXXX";
        m_dir = mkdtemp(pattern);
        const auto& layout = environment::sharedTable("agenda");
        const std::string table = m_dir + "/agenda.DBF";
        store::createTable(table, layout.fields);
        {
            // The inner block ends the exclusive work area before openAgenda() opens the same file
            // shared.
            store::WorkArea area;
            area.open(table, store::OpenMode::Exclusive);
            for (long i = 0; i < n; ++i) {
                // 7919 is prime, so unless n is a multiple of it each number from 0 to n - 1 comes
                // up exactly once. With n = 100000, rows 0, 1 and 2 get 13, 7932 and 15851.
                const auto scrambled = static_cast<unsigned long>((i * 7919L + 13) % n);
                area.append();
                area.putC("un_nometel", "CONTATO " + digits(scrambled, 8) + " DA SILVA");
                // Number 7932 gives "(11) 3932-7932". The ordinary rows use only the codes 11 and
                // 21, which leaves 99 to the planted ones.
                area.putC("un_teletel",
                          "(11) 3" + digits(scrambled % 1000, 3) + "-" + digits(scrambled % 10000, 4));
                area.putC("un_resetel",
                          "(11) 2" + digits(scrambled % 1000, 3) + "-" + digits(scrambled % 7000, 4));
                area.putC("un_celutel",
                          "(11) 9" + digits(scrambled % 10000, 4) + "-" + digits(scrambled % 9000, 4));
                area.putC("celutel2",
                          "(21) 9" + digits(scrambled % 8000, 4) + "-" + digits(scrambled % 10000, 4));
                area.putC("un_numefax", "(11) 3" + digits(scrambled % 900, 3) + "-0000");
                area.putC("un_amaitel", "contato" + digits(scrambled, 8) + "@exemplo.com.br");
                // Spreads the planted contacts evenly: n = 100000 has a step of 33333 and a start
                // of 16666, so rows 16666, 49999 and 83332. A small n can get one more, as n = 8
                // does with rows 1, 3, 5 and 7.
                if (i % (n / kPlanted) == n / (2 * kPlanted)) {
                    area.putC("un_nometel", "ZACARIAS PLANTADO " + digits(scrambled, 8));
                    area.putC("celutel3", "(99) 97777-1234");
                    area.putC("un_amaitel", "plantado" + digits(scrambled, 8) + "@achado.org");
                }
            }
            area.commit();
            // The index is made after the last row, so it holds the planted names, which replace
            // the first ones given to those rows.
            area.createIndex(m_dir + "/agenda1.NTX", "un_nometel");
        }
        m_agenda = openAgenda(Reads::Kept);
        m_plain = openAgenda(Reads::Plain);
        const std::string aux = m_dir + "/ag000001.TMP";
        store::createTable(aux, environment::auxiliaFields(), true);
        // Opened once and locked for as long as the object lives; search() empties it before every
        // scan.
        m_auxilia.open(aux, store::OpenMode::Exclusive, "auxilia");
        m_auxilia.lockFile();
    }
    // The work areas let go of their files before the folder is removed. The error code keeps a
    // failed removal from throwing out of the destructor.
    ~Tables() {
        m_agenda.reset();
        m_plain.reset();
        m_auxilia.close();
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    Tables(const Tables&) = delete;
    Tables& operator=(const Tables&) = delete;

    // The contacts open since the start, through plain reads or opened anew.
    store::WorkArea& agenda(Reads reads) { return reads == Reads::Plain ? *m_plain : *m_agenda; }
    // The mapping mode is a static setting, not one of the work area, so it is switched before the
    // table and index are opened and put back afterwards for whatever opens next.
    // FirstAfterOpening takes the same path as Kept; what differs is that search() asks for a new
    // work area each time.
    std::unique_ptr<store::WorkArea> openAgenda(Reads reads) const {
        if (reads == Reads::Plain) {
            store::OsFile::setMapping(store::OsFile::Mapping::Never);
        }
        auto area = std::make_unique<store::WorkArea>();
        area->open(table(), store::OpenMode::Shared, "agenda");
        area->setIndex({m_dir + "/agenda1.NTX"});
        area->setOrder(1);
        store::OsFile::setMapping(store::OsFile::Mapping::AfterManyReads);
        return area;
    }
    store::WorkArea& auxilia() { return m_auxilia; }
    std::string table() const { return m_dir + "/agenda.DBF"; }

  private:
    std::string m_dir;
    std::unique_ptr<store::WorkArea> m_agenda;
    std::unique_ptr<store::WorkArea> m_plain;
    store::WorkArea m_auxilia;
};

// Builds the tables of a size on first use and keeps them until the program exits, since the
// library may call a benchmark several times and several benchmarks share a size. Callers fetch
// them before their timed loop, so building is not measured.
Tables& tables(long n) {
    static std::map<long, std::unique_ptr<Tables>> built;
    auto& t = built[n];
    if (!t) {
        t = std::make_unique<Tables>(n);
    }
    return *t;
}

// Times one whole search per iteration: emptying the results, starting the message pump and
// scanning. The hits reported are those of the last iteration.
void search(benchmark::State& state, contacts::SearchKind kind, const std::string& text, Reads reads) {
    const long n = state.range(0);
    Tables& t = tables(n);
    store::setDeletedHidden(true);
    long hits = 0;
    for (auto _ : state) {
        std::unique_ptr<store::WorkArea> opened;
        // Opening is left out of the timing, but what the first reads cost afterwards is in it.
        // Nothing here empties the system's file cache, so this is not a measure of a cold disk.
        if (reads == Reads::FirstAfterOpening) {
            state.PauseTiming();
            opened = t.openAgenda(reads);
            state.ResumeTiming();
        }
        t.auxilia().zap();
        t.auxilia().commit();
        forms::MessagePump pump;
        pump.run();
        // Both callbacks tick the pump, so the time spent letting messages through during the scan
        // is counted too.
        hits = contacts::scanContacts(
            opened ? *opened : t.agenda(reads), t.auxilia(), kind, text,
            [&pump](const std::string& name) {
                benchmark::DoNotOptimize(name.data());
                pump.tick();
            },
            [&pump] { pump.tick(); });
        // Closed here, untimed; otherwise the destructor at the end of the iteration would do it
        // while the clock runs.
        if (opened) {
            state.PauseTiming();
            opened.reset();
            state.ResumeTiming();
        }
    }
    state.counters["contacts"] = static_cast<double>(n);
    state.counters["hits"] = static_cast<double>(hits);
    // The planted rows should always be found, so a scan without hits marks the result as an error
    // instead of reporting a time for it.
    if (hits == 0) {
        state.SkipWithError("unexpected number of hits");
    }
}

// `cat` reading the table file to nothing.
void catTable(benchmark::State& state) {
    // The time covers starting the process and waiting for it as well as the reading.
    Tables& t = tables(state.range(0));
    const std::string path = t.table();
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 1 is the child's standard output; this process keeps its own.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // posix_spawnp() takes pointers to non-const characters, hence the local copies of the
        // name and the path.
        char cat[] = "cat";
        std::string file = path;
        char* argv[] = {cat, file.data(), nullptr};
        pid_t pid = 0;
        int status = 0;
        // Failing to start, a failed wait, an end by signal and a nonzero exit code all count as
        // failure; the file actions are still destroyed below.
        if (posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("cat failed");
        }
        posix_spawn_file_actions_destroy(&actions);
    }
}

// Takes each "--contacts=" option out of argv and returns its sizes, or the two defaults when
// there is none. A later option replaces the sizes of an earlier one.
std::vector<long> sizesFrom(int& argc, char** argv) {
    std::vector<long> sizes{100000, 1000000};
    for (int i = 1; i < argc; ++i) {
        const char* prefix = "--contacts=";
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) != 0) {
            continue;
        }
        sizes.clear();
        for (const char* p = argv[i] + std::strlen(prefix); *p != '\0';) {
            char* end = nullptr;
            const long v = std::strtol(p, &end, 10);
            // No digits were read, so the rest of the list is dropped: "200000,x,300000" yields
            // only 200000.
            if (end == p) {
                break;
            }
            // Below 6 the planting rule in Tables breaks down: 3 to 5 give a step of 1, which
            // plants every row, and less than 3 divides by zero.
            if (v >= kPlanted * 2) {
                sizes.push_back(v);
            }
            p = *end == ',' ? end + 1 : end;
        }
        // Closes the gap and steps back one, so that the argument moved into this place is looked
        // at as well.
        for (int j = i; j + 1 < argc; ++j) {
            argv[j] = argv[j + 1];
        }
        --argc;
        --i;
    }
    return sizes;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Has to come before Initialize(), so that the library never sees the size option.
    const std::vector<long> sizes = sizesFrom(argc, argv);
    // Each text occurs in the field that the planted rows fill for that kind: the name, celutel3
    // and the e-mail address.
    const struct {
        const char* name;
        contacts::SearchKind kind;
        const char* text;
    } kinds[] = {
        {"BM_SearchContato", contacts::SearchKind::Contato, "PLANTADO"},
        {"BM_SearchTelefone", contacts::SearchKind::Telefone, "(99) 977"},
        {"BM_SearchEMail", contacts::SearchKind::EMail, "@achado"},
    };
    const auto withSizes = [&sizes](benchmark::internal::Benchmark* b) {
        for (const long n : sizes) {
            b->Arg(n);
        }
        // Wall-clock time matters most for `cat`, whose work is done in another process and would
        // hardly show in this one's CPU time.
        b->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
    };
    const struct {
        Reads reads;
        const char* suffix;
    } ways[] = {
        {Reads::Kept, ""}, {Reads::Plain, "_PlainReads"}, {Reads::FirstAfterOpening, "_FirstAfterOpening"}};
    for (const auto& way : ways) {
        for (const auto& k : kinds) {
            const std::string name = std::string(k.name) + way.suffix;
            // k and way are captured by value because the benchmarks run only after these loops
            // have ended.
            withSizes(benchmark::RegisterBenchmark(name.c_str(), [k, way](benchmark::State& state) {
                search(state, k.kind, k.text, way.reads);
            }));
        }
    }
    withSizes(benchmark::RegisterBenchmark("BM_CatTable", catTable));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
